/*
 * Passes the sleep requests to Win32, whose calls take effect before they return.
 */
#include "platform/Power.h"

#include "platform/win/Win32.h"

namespace Platform {

void KeepAwake(bool display)
{
    Win32::KeepAwake(display);
}

void AllowSleep()
{
    Win32::AllowSleep();
}

void Release()
{
    Win32::AllowSleep(); // synchronous already
}

} // namespace Platform
