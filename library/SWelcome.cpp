/*
 * Lays out a header with two buttons above a greeting, a help text and the code field. The page
 * keeps no state about the code: it passes WCode's Activate signal on as its own, and what comes
 * back through SetMessage and SetBusy goes straight to WCode.
 */
#include "library/SWelcome.h"

#include "course/BButton.h"
#include "library/WCode.h"

#include <QLabel>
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

    code_ = new WCode(content_);
    connect(code_, &WCode::Activate, this, &SWelcome::Activate);

    layout->addWidget(heading);
    layout->addWidget(help);
    layout->addWidget(code_);
    // Takes the spare height, so the field stays right under the help text.
    layout->addStretch(1);
}

// The widget belongs to WCode and lives as long as this page does.
QLineEdit* SWelcome::CodeField() const
{
    return code_->Field();
}

QPushButton* SWelcome::AddButton() const
{
    return code_->AddButton();
}

QLabel* SWelcome::Message() const
{
    return code_->Message();
}

void SWelcome::SetMessage(const QString& text)
{
    code_->SetMessage(text);
}

void SWelcome::SetBusy(bool busy)
{
    code_->SetBusy(busy);
}
