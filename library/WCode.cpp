/*
 * Takes an activation code from a field and emits it on a click or on Return, both by way of Send.
 * Code first reduces the input to the bare code; judging it is left to whoever receives Activate.
 */
#include "library/WCode.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

WCode::WCode(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(15);

    code_ = new QLineEdit(this);
    code_->setPlaceholderText(tr("Activation Code"));
    code_->setMaxLength(300); // room for a pasted link; the code itself is at most 64 characters
    add_ = new QPushButton(tr("Add Course"), this);
    add_->setObjectName(QStringLiteral("submit"));
    add_->setCursor(Qt::PointingHandCursor);
    add_->setMinimumHeight(30);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("desc"));
    message_->setWordWrap(true);
    message_->hide();

    layout->addWidget(code_);
    layout->addWidget(add_);
    layout->addWidget(message_);

    connect(add_, &QPushButton::clicked, this, &WCode::Send);
    connect(code_, &QLineEdit::returnPressed, this, &WCode::Send);
}

QString WCode::Code(const QString& input)
{
    const QString text = input.trimmed();
    // The scheme is matched in any case and percent escapes are decoded, so
    // "varnio:add?code=AB%2D1" gives "AB-1". A link without a code gives an empty text, which Send
    // drops.
    if (text.startsWith(QLatin1String("varnio:"), Qt::CaseInsensitive)) {
        const QUrl url(text);
        return QUrlQuery(url).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded).trimmed();
    }
    return text;
}

void WCode::Send()
{
    // Return comes from the field and bypasses the button, so the button's state is checked here.
    if (!add_->isEnabled())
        return;
    const QString code = Code(code_->text());
    if (code.isEmpty())
        return;
    emit Activate(code);
}

void WCode::SetMessage(const QString& text)
{
    message_->setText(text);
    // Hidden when empty, as a visible label would still take up space.
    message_->setVisible(!text.isEmpty());
}

void WCode::SetBusy(bool busy)
{
    code_->setEnabled(!busy);
    add_->setEnabled(!busy);
}

void WCode::Clear()
{
    code_->clear();
    SetMessage(QString());
}
