// Always-on-top through the window manager: Qt turns the hint into _NET_WM_STATE_ABOVE.
#include <QtGlobal>
#ifndef Q_OS_WIN

#include "platform/WindowStack.h"

#include <QWidget>
#include <QWindow>

namespace Platform {

void SetOnTop(QWidget* window, bool onTop)
{
    if (!window)
        return;
    window = window->window();
    QWindow* handle = window->windowHandle();
    if (!handle) {
        // Not created yet: the hint is applied when the window first shows.
        window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        return;
    }
    // QWidget::setWindowFlags would re-create and hide a shown window; the platform window
    // takes the changed hint in place, so geometry and stacking state survive.
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    window->overrideWindowFlags(flags);
    handle->setFlags(flags);
}

} // namespace Platform

#endif
