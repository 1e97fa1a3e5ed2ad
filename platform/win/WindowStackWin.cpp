#include "platform/WindowStack.h"

#include "platform/win/Win32.h"

#include <QWidget>

namespace Platform {

void SetOnTop(QWidget* window, bool onTop)
{
    if (!window)
        return;
    window = window->window();
    // Keep Qt's idea of the flags in step without letting it re-create the window.
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    window->overrideWindowFlags(flags);
    Win32::SetOnTop(reinterpret_cast<void*>(window->winId()), onTop);
}

} // namespace Platform
