#include "player/LElide.h"

#include <QPainter>
#include <QStyle>

LElide::LElide(QWidget* parent) : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setTextFormat(Qt::PlainText);
}

QString LElide::Shown() const
{
    // Right is the end of the text in either direction: the ellipsis follows the last letter
    // that fits, on the left of a right-to-left title.
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize LElide::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    return QSize(fontMetrics().horizontalAdvance(QChar(0x2026)) + margins.left() + margins.right(),
                 QLabel::minimumSizeHint().height());
}

void LElide::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e); // the style sheet's frame and background
    QPainter painter(this);
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    style()->drawItemText(&painter, contentsRect(), int(align), palette(), isEnabled(), Shown(),
                          foregroundRole());
}
