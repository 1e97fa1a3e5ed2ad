/*
 * Wraps a one-byte peek and a close of a raw descriptor so that callers see the same results on
 * POSIX sockets and Winsock.
 */
#include "tools/devserver/RawSocket.h"

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace RawSocket {

Peek PeekByte(qintptr fd, unsigned char* byte)
{
#ifdef Q_OS_WIN
    // Accepted sockets inherit the listener's non-blocking mode, so this does not wait.
    const int n = ::recv(static_cast<SOCKET>(fd), reinterpret_cast<char*>(byte), 1, MSG_PEEK);
    if (n == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK)
        return Peek::WouldBlock;
#else
    // MSG_DONTWAIT keeps this call from waiting, whatever mode the descriptor is in.
    const ssize_t n = ::recv(static_cast<int>(fd), byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return Peek::WouldBlock;
#endif
    // 0 means the peer has shut down its side; errors other than those above count as closed too.
    return n > 0 ? Peek::Byte : Peek::Closed;
}

void Close(qintptr fd)
{
#ifdef Q_OS_WIN
    ::closesocket(static_cast<SOCKET>(fd));
#else
    ::close(static_cast<int>(fd));
#endif
}

} // namespace RawSocket
