#include "ChildGuard.h"

#include "tools/devserver/ProcessEnd.h"

#include <QProcess>

#include <atomic>
#include <csignal>

#ifdef Q_OS_WIN
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace {

constexpr int kSlots = 32;
std::atomic<qint64> g_children[kSlots];

void KillChildren(int signal)
{
    for (auto& child : g_children) {
        const qint64 pid = child.exchange(0);
        if (pid > 0)
            ProcessEnd::Kill(pid);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void Install()
{
    static const bool installed = [] {
        std::signal(SIGABRT, KillChildren);
        std::signal(SIGTERM, KillChildren);
        return true;
    }();
    (void)installed;
}

void Forget(qint64 pid)
{
    for (auto& child : g_children) {
        qint64 expected = pid;
        if (child.compare_exchange_strong(expected, 0))
            return;
    }
}

#ifdef Q_OS_WIN
// Windows ends a job's processes when the last handle to the job closes, which the system does
// however this process ends: a crash too, which no signal handler sees.
void JoinJob(qint64 pid)
{
    static const HANDLE job = [] {
        HANDLE made = ::CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (made &&
            !::SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof(limits))) {
            ::CloseHandle(made);
            made = nullptr;
        }
        return made;
    }();
    if (!job)
        return;
    if (HANDLE child = ::OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid))) {
        ::AssignProcessToJobObject(job, child);
        ::CloseHandle(child);
    }
}
#endif

} // namespace

namespace ChildGuard {

void Watch(QProcess& process)
{
    const qint64 pid = process.processId();
    if (pid <= 0)
        return;
#ifdef Q_OS_WIN
    JoinJob(pid);
#endif
    Install();
    for (auto& child : g_children) {
        qint64 expected = 0;
        if (child.compare_exchange_strong(expected, pid))
            break;
    }
    // Forget it as soon as it has ended, so its number is never signalled after reuse.
    QObject::connect(&process, &QProcess::stateChanged, [pid](QProcess::ProcessState state) {
        if (state == QProcess::NotRunning)
            Forget(pid);
    });
    QObject::connect(&process, &QObject::destroyed, [pid] { Forget(pid); });
}

} // namespace ChildGuard
