#include "library/WDownload.h"

#include "course/BButton.h"
#include "library/SDownloads.h"
#include "player/WLoad.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>

WDownload::WDownload(SDownloads* pane, int id, const QByteArray& lid, const QByteArray& cid,
                     const QByteArray& mid, int low, qint64 size, const QString& name, QWidget* parent)
    : QWidget(parent), id(id), size(size), low(low), lid(lid), cid(cid), mid(mid), pane_(pane)
{
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    auto* remove = new BButton(QStringLiteral("close"), tr("Delete"), 10, 14, 14, 0, this);
    connect(remove, &QPushButton::clicked, this, [this] { pane_->Remove(this); });
    layout_->addWidget(remove);
    auto* title = new QLabel(this);
    title->setText(title->fontMetrics().elidedText(name, Qt::ElideRight, 200));
    title->setToolTip(name);
    layout_->addWidget(title);
    layout_->addStretch();
    status_ = new QLabel(this);
    layout_->addWidget(status_);
}

void WDownload::SetProgress(double fraction)
{
    if (errorIcon_)
        errorIcon_->hide();
    if (!spinner_) {
        spinner_ = new WLoad(this, 14, 3, 0, QColor(QStringLiteral("#FFF")));
        layout_->addWidget(spinner_);
    }
    spinner_->SetProgress(fraction);
}

void WDownload::SetError(int code, int fileError)
{
    SetProgress(1.0);
    this->code = code;
    if (code <= 0)
        return;
    if (!errorIcon_) {
        errorIcon_ = new QLabel(this);
        errorIcon_->setPixmap(QIcon(QStringLiteral(":/img/error.svg")).pixmap(16, 16));
        errorIcon_->setContentsMargins(0, 0, 0, 2);
        layout_->addWidget(errorIcon_);
    }
    errorIcon_->show();
    switch (code) {
    case 1:
        errorIcon_->setToolTip(tr("File Space."));
        break;
    case 2:
        errorIcon_->setToolTip(tr("File Open %1.").arg(fileError));
        break;
    case 3:
        errorIcon_->setToolTip(tr("File Write %1.").arg(fileError));
        break;
    case SDownloads::CodeMissing:
        errorIcon_->setToolTip(tr("DL Missing."));
        break;
    case SDownloads::CodeVersion:
        errorIcon_->setToolTip(tr("File Version."));
        break;
    case 498:
        errorIcon_->setToolTip(tr("DL Expired."));
        break;
    case 499:
        errorIcon_->setToolTip(tr("DL Limited."));
        break;
    default:
        break;
    }
}

void WDownload::ClearError()
{
    code = 0;
    if (errorIcon_)
        errorIcon_->hide();
}

void WDownload::SetStatus(const QString& text)
{
    status_->setText(text);
}
