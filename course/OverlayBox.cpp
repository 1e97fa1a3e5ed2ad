#include "course/OverlayBox.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

OverlayBox::OverlayBox(QWidget* overlay) : QWidget(overlay)
{
    auto* layout = new QHBoxLayout(overlay);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // 350 wide and centred as designed, but never shorter than its content: a long message
    // (the download-limit notice, a volume name) must not be cut off or run into the icon.
    setMaximumWidth(350);
    layout->addWidget(this);

    column_ = new QVBoxLayout(this);
    column_->setSpacing(15);
    column_->setContentsMargins(8, 8, 8, 8);
    column_->addStretch();
    column_->addStretch();
}

void OverlayBox::Announce(QWidget* overlay, const QString& message)
{
    overlay->setAccessibleName(QTextDocumentFragment::fromHtml(message).toPlainText());
    QAccessibleEvent event(overlay, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

void OverlayBox::Add(QWidget* widget, Qt::Alignment alignment)
{
    column_->insertWidget(column_->count() - 1, widget, 0, alignment);
}
