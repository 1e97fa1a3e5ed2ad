#pragma once

#include <QtGlobal>

// The listener's own steps on an accepted descriptor before a Qt socket takes it over, on
// POSIX sockets and on Winsock alike.
namespace RawSocket {

enum class Peek { Byte, WouldBlock, Closed };

// Looks at the first byte without taking it from the stream, never waiting.
Peek PeekByte(qintptr fd, unsigned char* byte);
void Close(qintptr fd);

} // namespace RawSocket
