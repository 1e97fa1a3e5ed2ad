/*
 * Thin wrappers that turn Win32 results into a bool or a Session and keep no state: Windows holds
 * the sleep request per thread, so AllowSleep must run on the thread that called KeepAwake.
 */
#include "platform/win/Win32.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

const int kPlayPauseId = 0;

} // namespace

namespace Win32 {

bool KeepAwake(bool display)
{
    // ES_CONTINUOUS makes the flags last until the next such call, which replaces them: going from
    // true to false drops the display request.
    const EXECUTION_STATE state = display ? ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED
                                          : ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_AWAYMODE_REQUIRED;
    // The call returns the previous state; 0 means it failed.
    return SetThreadExecutionState(state) != 0;
}

bool AllowSleep()
{
    return SetThreadExecutionState(ES_CONTINUOUS) != 0;
}

bool SetOnTop(void* window, bool onTop)
{
    return SetWindowPos(static_cast<HWND>(window), onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE) != FALSE;
}

bool ClaimPlayPause(void* window)
{
    return RegisterHotKey(static_cast<HWND>(window), kPlayPauseId, 0, VK_MEDIA_PLAY_PAUSE) != FALSE;
}

void ReleasePlayPause(void* window)
{
    UnregisterHotKey(static_cast<HWND>(window), kPlayPauseId);
}

bool IsPlayPause(const void* message)
{
    const MSG* msg = static_cast<const MSG*>(message);
    return msg && msg->message == WM_HOTKEY && msg->wParam == static_cast<WPARAM>(kPlayPauseId);
}

Session SessionMessage(const void* message)
{
    const MSG* msg = static_cast<const MSG*>(message);
    if (!msg)
        return Session::None;
    if (msg->message == WM_QUERYENDSESSION)
        return Session::Query;
    // A zero wParam means the session goes on after all, so that message yields None.
    if (msg->message == WM_ENDSESSION && msg->wParam)
        return Session::Ends;
    return Session::None;
}

} // namespace Win32
