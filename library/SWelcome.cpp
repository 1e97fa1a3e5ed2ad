#include "library/SWelcome.h"

#include "course/BButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

SWelcome::SWelcome(QWidget* parent) : WPane(parent)
{
    title_->setText(tr("Courses List"));
    back_->hide();
    downloads_ = new BButton(QStringLiteral("download"), tr("Scheduled Downloads"), 18, 30, 0, 0, titleRow_);
    settings_ = new BButton(QStringLiteral("setting"), tr("Settings"), 18, 30, 0, 0, titleRow_);
    titleLayout_->addWidget(downloads_);
    titleLayout_->addWidget(settings_);

    auto* layout = new QVBoxLayout(content_);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(15);

    auto* heading = new QLabel(tr("Welcome."), content_);
    heading->setObjectName(QStringLiteral("sect"));
    heading->setWordWrap(true);
    auto* help = new QLabel(tr("Welcome Help."), content_);
    help->setObjectName(QStringLiteral("desc"));
    help->setWordWrap(true);

    code_ = new QLineEdit(content_);
    code_->setPlaceholderText(tr("Activation Code"));
    code_->setMaxLength(300); // room for a pasted link; the code itself is at most 64 characters
    add_ = new QPushButton(tr("Add Course"), content_);
    add_->setObjectName(QStringLiteral("submit"));
    add_->setCursor(Qt::PointingHandCursor);
    add_->setMinimumHeight(30);
    message_ = new QLabel(content_);
    message_->setObjectName(QStringLiteral("desc"));
    message_->setWordWrap(true);
    message_->hide();

    layout->addWidget(heading);
    layout->addWidget(help);
    layout->addWidget(code_);
    layout->addWidget(add_);
    layout->addWidget(message_);
    layout->addStretch(1);

    connect(add_, &QPushButton::clicked, this, &SWelcome::Send);
    connect(code_, &QLineEdit::returnPressed, this, &SWelcome::Send);
}

QString SWelcome::Code(const QString& input)
{
    const QString text = input.trimmed();
    if (text.startsWith(QLatin1String("varnio:"), Qt::CaseInsensitive)) {
        const QUrl url(text);
        return QUrlQuery(url).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded).trimmed();
    }
    return text;
}

void SWelcome::Send()
{
    if (!add_->isEnabled())
        return;
    const QString code = Code(code_->text());
    if (code.isEmpty())
        return;
    emit Activate(code);
}

void SWelcome::SetMessage(const QString& text)
{
    message_->setText(text);
    message_->setVisible(!text.isEmpty());
}

void SWelcome::SetBusy(bool busy)
{
    code_->setEnabled(!busy);
    add_->setEnabled(!busy);
}
