#pragma once

// The few Win32 calls of the platform layer, kept free of Qt so that a MinGW cross-compiler
// can check this pair on its own. Window handles travel as void*.
namespace Win32 {

// display true: ES_DISPLAY_REQUIRED as well as ES_SYSTEM_REQUIRED; false: the system only.
bool KeepAwake(bool display);
// Withdraws every request of this thread (ES_CONTINUOUS alone).
bool AllowSleep();

// HWND_TOPMOST or HWND_NOTOPMOST, keeping position and size.
bool SetOnTop(void* window, bool onTop);

// Hot key id 0: the media play/pause key without modifiers.
bool ClaimPlayPause(void* window);
void ReleasePlayPause(void* window);
// True for the WM_HOTKEY message of that hot key; message is a MSG*.
bool IsPlayPause(const void* message);

// What a MSG* says of the session's end: WM_QUERYENDSESSION, WM_ENDSESSION with the session
// really ending, or anything else.
enum class Session { None, Query, Ends };
Session SessionMessage(const void* message);

} // namespace Win32
