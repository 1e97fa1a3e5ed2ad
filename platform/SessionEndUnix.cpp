// SIGTERM and SIGHUP through a self-pipe: the handler only writes a byte, which a socket
// notifier reads on the GUI thread, where the close may do anything.
#include <QtGlobal>
#ifndef Q_OS_WIN

#include "platform/SessionEnd.h"

#include "app/Log.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Lock-free, so the handler may read it whatever thread the signal lands on.
std::atomic<int> g_writeEnd{-1};

void OnSignal(int number)
{
    const int saved = errno;
    const char byte = static_cast<char>(number);
    const int fd = g_writeEnd.load();
    if (fd >= 0 && ::write(fd, &byte, 1) < 0) {
        // A full pipe already holds an unread request to end.
    }
    errno = saved;
}

void Handle(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

} // namespace

SessionEnd::SessionEnd(QObject* parent) : QObject(parent)
{
    if (g_writeEnd >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipe_) != 0)
        return;
    g_writeEnd = pipe_[0];
    auto* notifier = new QSocketNotifier(pipe_[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        while (::read(pipe_[1], &byte, 1) == 1)
            qCInfo(Log::Platform, "signal %d: ending", int(byte));
        emit Ending();
    });
    Handle(&OnSignal);
}

SessionEnd::~SessionEnd()
{
    if (pipe_[0] < 0)
        return;
    Handle(SIG_DFL);
    g_writeEnd = -1;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

bool SessionEnd::NativeEvent(const QByteArray&, void*, long*)
{
    return false;
}

#endif
