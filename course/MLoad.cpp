/*
 * Shows loading progress in an overlay: Progress updates the spinner, the text and the help button
 * together, and a value of 1 or more ends in Hide. The hidden_ flag holds the overlay's own state,
 * while isVisible also depends on its parents.
 */
#include "course/MLoad.h"

#include "app/Shell.h"
#include "course/OverlayBox.h"
#include "player/WLoad.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

MLoad::MLoad(QWidget* parent) : QFrame(parent)
{
    auto* box = new OverlayBox(this);
    spinner_ = new WLoad(box, 80, 9, 14, QColor(Theme::Accent));
    box->Add(spinner_, Qt::AlignCenter);
    label_ = new QLabel(box);
    label_->setAlignment(Qt::AlignCenter);
    label_->setStyleSheet(QStringLiteral("font-size: 14px"));
    label_->setTextFormat(Qt::PlainText);
    label_->hide();
    box->Add(label_);
    help_ = new QPushButton(tr("Network Help"), box);
    help_->setCursor(Qt::PointingHandCursor);
    help_->hide();
    box->Add(help_);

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
    // Worked out before setText and show change what it compares: a text is announced when it is
    // new or the overlay was not visible, and not again for each progress step.
    const bool news = !text.isEmpty() && (label_->text() != text || !isVisible());
    label_->setText(text);
    label_->setVisible(!text.isEmpty());
    help_->setVisible(!text.isEmpty());
    show();
    if (news)
        OverlayBox::Announce(this, text);
}

void MLoad::Hide()
{
    // The flag starts true, so a call before the first Progress does nothing.
    if (hidden_)
        return;
    hidden_ = true;
    spinner_->SetProgress(1);
    hide();
}
