#include "course/RowPointer.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QTapAndHoldGesture>

bool RowPointer(QEvent* event, const std::function<void()>& open,
                const std::function<void(const QPoint& globalPos)>& menu)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            open();
            return true;
        }
        if (mouse->button() == Qt::RightButton) {
            menu(mouse->globalPos());
            return true;
        }
    } else if (event->type() == QEvent::Gesture) {
        auto* gesture = static_cast<QGestureEvent*>(event);
        if (QGesture* hold = gesture->gesture(Qt::TapAndHoldGesture)) {
            if (hold->state() == Qt::GestureStarted)
                menu(static_cast<QTapAndHoldGesture*>(hold)->position().toPoint());
        }
        return true;
    }
    return false;
}
