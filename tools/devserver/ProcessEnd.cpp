/*
 * Turns outside reasons to end into a quit of the Qt event loop, and kills other processes by id.
 * On POSIX a signal handler writes one byte to a socket pair whose other end a notifier watches,
 * and the parent's end arrives as SIGTERM on that same path. On Windows a console handler posts
 * the quit, and a notifier waits on a handle to the parent. The notifiers belong to the
 * application object, so that must exist first.
 */
#include "tools/devserver/ProcessEnd.h"

#include <QCoreApplication>
#include <QMetaObject>

#ifdef Q_OS_WIN
#include <QWinEventNotifier>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>
#else
#include <QSocketNotifier>

#include <csignal>

#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_WIN

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI OnConsoleEvent(DWORD)
{
    // This thread is not the application's, so the quit is queued to run in the event loop.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    return TRUE;
}

// Searches a snapshot of the running processes for this one's entry. Gives 0 when the snapshot
// fails or has no such entry, which the caller takes as no parent.
DWORD ParentId()
{
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    DWORD parent = 0;
    const DWORD self = ::GetCurrentProcessId();
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == self) {
            parent = entry.th32ParentProcessID;
            break;
        }
    }
    ::CloseHandle(snapshot);
    return parent;
}

// Joins the two 32-bit halves of the creation time into one number that can be compared; 0 on
// failure.
ULONGLONG StartTime(HANDLE process)
{
    FILETIME created = {}, exited = {}, kernel = {}, user = {};
    if (!::GetProcessTimes(process, &created, &exited, &kernel, &user))
        return 0;
    return (ULONGLONG(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

#else

int g_signalPipe[2] = {-1, -1};

// Only async-signal-safe calls are allowed here, so it writes a byte and leaves the quitting to
// the notifier.
void OnSignal(int)
{
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &b, 1);
}

#endif

} // namespace

namespace ProcessEnd {

void QuitOnSignals(QCoreApplication& app)
{
#ifdef Q_OS_WIN
    (void)app;
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
#endif
}

bool QuitWhenParentEnds(QCoreApplication& app)
{
#ifdef Q_OS_WIN
    const DWORD parent = ParentId();
    HANDLE process =
        parent ? ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parent) : nullptr;
    if (!process)
        return false;
    // A process id is reused once its process has ended: a "parent" younger than this process
    // is someone else.
    const ULONGLONG self = StartTime(::GetCurrentProcess());
    if (::WaitForSingleObject(process, 0) == WAIT_OBJECT_0 || StartTime(process) > self) {
        ::CloseHandle(process);
        return false;
    }
    auto* notifier = new QWinEventNotifier(process, &app);
    QObject::connect(notifier, &QWinEventNotifier::activated, &app, [] { QCoreApplication::quit(); });
    QObject::connect(notifier, &QObject::destroyed, [process] { ::CloseHandle(process); });
    return true;
#else
    (void)app;
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent ended before prctl took effect, no signal will come, but the parent id has
    // changed by now and this gives false.
    return ::getppid() == parent;
#endif
}

void Kill(qint64 pid)
{
#ifdef Q_OS_WIN
    HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
    if (process) {
        ::TerminateProcess(process, 1);
        ::CloseHandle(process);
    }
#else
    ::kill(static_cast<pid_t>(pid), SIGKILL);
#endif
}

} // namespace ProcessEnd
