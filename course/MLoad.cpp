#include "course/MLoad.h"

#include "app/Shell.h"
#include "player/WLoad.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

MLoad::MLoad(QWidget* parent) : QFrame(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* box = new QWidget(this);
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    box->setMaximumSize(350, 210);
    layout->addWidget(box);

    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setSpacing(15);
    boxLayout->setContentsMargins(8, 8, 8, 8);
    boxLayout->addStretch();
    spinner_ = new WLoad(box, 80, 9, 14, QColor(Theme::Accent));
    boxLayout->addWidget(spinner_, 0, Qt::AlignCenter);
    label_ = new QLabel(box);
    label_->setAlignment(Qt::AlignCenter);
    label_->setStyleSheet(QStringLiteral("font-size: 14px"));
    label_->setTextFormat(Qt::PlainText);
    label_->hide();
    boxLayout->addWidget(label_);
    help_ = new QPushButton(tr("Network Help"), box);
    help_->setCursor(Qt::PointingHandCursor);
    help_->hide();
    boxLayout->addWidget(help_);
    boxLayout->addStretch();

    connect(help_, &QPushButton::clicked, this, [] {
        QDesktopServices::openUrl(
            QUrl(QStringLiteral("https://") + Shell::HelpBase() + QStringLiteral("/player/")));
    });
    hide();
}

void MLoad::Progress(double progress, const QString& text)
{
    if (progress >= 1) {
        Hide();
        return;
    }
    hidden_ = false;
    spinner_->SetProgress(progress);
    label_->setText(text);
    label_->setVisible(!text.isEmpty());
    help_->setVisible(!text.isEmpty());
    show();
}

void MLoad::Hide()
{
    if (hidden_)
        return;
    hidden_ = true;
    spinner_->SetProgress(1);
    hide();
}
