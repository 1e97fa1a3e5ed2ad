// The end of the Windows session: the window's WM_QUERYENDSESSION is agreed to and its
// WM_ENDSESSION closes the program before it is answered.
#include "platform/SessionEnd.h"

#include "platform/win/Win32.h"

SessionEnd::SessionEnd(QObject* parent) : QObject(parent) {}

SessionEnd::~SessionEnd() = default;

bool SessionEnd::NativeEvent(const QByteArray& eventType, void* message, long* result)
{
    if (eventType != "windows_generic_MSG")
        return false;
    switch (Win32::SessionMessage(message)) {
    case Win32::Session::Query:
        if (result)
            *result = 1; // TRUE: the session may end
        return true;
    case Win32::Session::Ends:
        emit Ending();
        if (result)
            *result = 0;
        return true;
    case Win32::Session::None:
        break;
    }
    return false;
}
