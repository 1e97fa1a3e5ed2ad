/*
 * Draws one download as a row and turns its raw numbers into text; the transfer itself is left to
 * the pane, which is told when the learner removes the row or wants it now. SetProgress() drives
 * the spinner, while Sample() updates the figures and the bar and works out the speed from a short
 * list of time marks. A failure goes through SetError(), which creates the error icon on first
 * use; SetSpace() and SetShort() then replace its tool tip with a fuller one, so they belong after
 * it.
 */
#include "library/WDownload.h"

#include "course/BButton.h"
#include "course/RowPointer.h"
#include "course/WAction.h"
#include "library/SDownloads.h"
#include "player/CacheFile.h"
#include "player/LElide.h"
#include "player/WLoad.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

WDownload::WDownload(SDownloads* pane, int id, const QByteArray& lid, const QByteArray& cid,
                     const QByteArray& mid, int low, qint64 size, const QString& name, QWidget* parent)
    : QWidget(parent), id(id), size(size), low(low), lid(lid), cid(cid), mid(mid), pane_(pane)
{
    grabGesture(Qt::TapAndHoldGesture);
    // Two lines, so that the row fits a narrow pane: the title (shortened to its room) with the
    // row's marks, then the figures beside a bar of the part already here.
    auto* lines = new QVBoxLayout(this);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    layout_ = new QHBoxLayout();
    layout_->setContentsMargins(0, 0, 0, 0);
    lines->addLayout(layout_);
    auto* remove = new BButton(QStringLiteral("close"), tr("Delete"), 10, 14, 14, 0, this);
    connect(remove, &QPushButton::clicked, this, [this] { pane_->Remove(this); });
    layout_->addWidget(remove);
    title_ = new LElide(this);
    title_->setText(name);
    title_->setToolTip(name);
    layout_->addWidget(title_, 1);
    if (low == 1) {
        lowLabel_ = new QLabel(tr("Low File."), this);
        lowLabel_->setObjectName(QStringLiteral("desc"));
        layout_->addWidget(lowLabel_);
    }
    auto* figures = new QHBoxLayout();
    figures->setContentsMargins(0, 0, 0, 0);
    lines->addLayout(figures);
    status_ = new LElide(this);
    figures->addWidget(status_, 1);
    bar_ = new QProgressBar(this);
    // The bar counts in thousandths: a fraction of 0.2537 sets it to 253.
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    bar_->setFixedSize(60, 4);
    // Stays hidden until Sample() reports a fraction below 1.
    bar_->hide();
    figures->addWidget(bar_);
}

void WDownload::SetProgress(double fraction)
{
    // Only the icon of an earlier error is hidden; code keeps its value until SetError() or
    // ClearError() changes it.
    if (errorIcon_)
        errorIcon_->hide();
    if (!spinner_) {
        spinner_ = new WLoad(this, 14, 3, 0, QColor(QStringLiteral("#FFF")));
        layout_->addWidget(spinner_);
    }
    spinner_->SetProgress(fraction);
    if (fraction >= 1)
        bar_->hide();
}

void WDownload::SetError(int code, int fileError)
{
    // This has to come first: SetProgress() hides the error icon and would undo the show() below.
    SetProgress(1.0);
    this->code = code;
    // Zero or a negative code is stored but gets no icon.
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

// Negative counts read as 0. Below 10 MB there is one decimal, from there on the fraction is cut
// off: 5767168 bytes read 5.5, and 15.9 MB read 15.
QString WDownload::Megabytes(qint64 bytes)
{
    const double mb = static_cast<double>(std::max<qint64>(0, bytes)) / (1024.0 * 1024.0);
    return mb < 10 ? QString::number(mb, 'f', 1) : QString::number(static_cast<qint64>(mb));
}

QString WDownload::Text(qint64 done, qint64 total, double speed)
{
    QStringList parts{tr("Size %1 %2.").arg(Megabytes(done), Megabytes(total))};
    // Zero or a negative speed means it is not known; speed and time left are then omitted, which
    // also avoids dividing by zero.
    if (speed > 0) {
        const double kb = speed / 1024.0;
        // From 100 KB a second on, the speed is given in MB: 524288 bytes are 512 KB and read 0.5.
        parts << (kb < 100 ? tr("Speed KB %1.").arg(static_cast<qint64>(kb + 0.5))
                           : tr("Speed MB %1.").arg(kb / 1024.0, 0, 'f', 1));
        // Adding 0.5 rounds to the nearest second. 60 MB left at 524288 bytes a second take 120 s,
        // shown as (120 + 30) / 60 = 2 minutes; 5400 s read 1 hour 30.
        const qint64 seconds =
            static_cast<qint64>(static_cast<double>(std::max<qint64>(0, total - done)) / speed + 0.5);
        if (seconds < 60)
            parts << tr("Left S %1.").arg(seconds);
        else if (seconds < 3600)
            parts << tr("Left M %1.").arg((seconds + 30) / 60);
        else
            parts << tr("Left H %1 %2.").arg(seconds / 3600).arg(seconds % 3600 / 60);
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

// Without this the next sample would be measured against marks taken before the restart.
void WDownload::Restart()
{
    marks_.clear();
}

void WDownload::Sample(double fraction, qint64 msecs)
{
    // The header is a few hundred bytes: at the precision shown its version does not matter.
    const qint64 total = static_cast<qint64>(size) + CacheFile::HeaderSize(3);
    const qint64 done = static_cast<qint64>(fraction * static_cast<double>(total));
    marks_.append({msecs, done});
    // The speed of the last five seconds follows a change soon and does not jump with each chunk.
    while (marks_.size() > 2 && msecs - marks_.at(1).msecs >= 5000)
        marks_.removeFirst();
    double speed = -1;
    // The append above guarantees a first mark. With marks at 0, 2000, 4000, 6000 and 9000 ms the
    // loop drops the first two, and the speed covers 4000 to 9000.
    const Mark& first = marks_.first();
    // Less than half a second, or no bytes gained, gives no usable speed, so it stays at -1. 5 MB
    // gained in 5000 ms make 1 MB a second.
    if (msecs - first.msecs >= 500 && done > first.bytes)
        speed = static_cast<double>(done - first.bytes) * 1000.0 / static_cast<double>(msecs - first.msecs);
    progress_ = Text(done, total, speed);
    // The sizes alone, without a speed or time that would be wrong once the transfer stands still.
    figures_ = Text(done, total, -1);
    status_->setText(progress_);
    bar_->setValue(static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 1000));
    bar_->setVisible(fraction < 1);
}

void WDownload::SetSpace(const QString& volume, qint64 more)
{
    // A few bytes short would read as 0.0 MB.
    constexpr qint64 least = (1024 * 1024 + 9) / 10;
    // least is 104858 bytes, a tenth of a megabyte rounded up, so the smallest figure shown is
    // 0.1.
    if (errorIcon_)
        errorIcon_->setToolTip(tr("File Space %1 %2.").arg(volume, Megabytes(std::max(more, least))));
}

void WDownload::SetShort(double fraction)
{
    const qint64 total = size + CacheFile::HeaderSize(3);
    const QString text =
        tr("DL Short %1 %2.")
            .arg(Megabytes(static_cast<qint64>(fraction * static_cast<double>(total))), Megabytes(total));
    if (errorIcon_)
        errorIcon_->setToolTip(text);
    // The text replaces the progress line even when there is no icon to carry it. A quarter of a
    // 100 MB file reads 25 and 100.
    progress_ = text;
    status_->setText(text);
}

bool WDownload::event(QEvent* e)
{
    // The open action is empty: this row has nothing to open, only a menu.
    if (RowPointer(
            e, [] {}, [this](const QPoint& at) { Menu(at); }))
        return true;
    return QWidget::event(e);
}

void WDownload::Menu(const QPoint& globalPos)
{
    // The pane is asked at this moment; a row it does not report as waiting gets no menu.
    if (!pane_->Waits(this))
        return;
    QMenu menu(this);
    auto* now = new WAction(tr("Download Now"), &menu);
    // exec() below runs an event loop in which the row can be removed, so the action checks that
    // it still exists.
    QPointer<WDownload> self(this);
    connect(now, &QAction::triggered, this, [self] {
        if (self)
            self->pane_->DownloadNow(self);
    });
    menu.addAction(now);
    menu.exec(globalPos);
}
