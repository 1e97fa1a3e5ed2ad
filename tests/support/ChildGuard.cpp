#include "ChildGuard.h"

#include <QProcess>

#include <atomic>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr int kSlots = 32;
std::atomic<pid_t> g_children[kSlots];

void KillChildren(int signal)
{
    for (auto& child : g_children) {
        const pid_t pid = child.exchange(0);
        if (pid > 0)
            ::kill(pid, SIGKILL);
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

void Forget(pid_t pid)
{
    for (auto& child : g_children) {
        pid_t expected = pid;
        if (child.compare_exchange_strong(expected, 0))
            return;
    }
}

} // namespace

namespace ChildGuard {

void Watch(QProcess& process)
{
    const auto pid = static_cast<pid_t>(process.processId());
    if (pid <= 0)
        return;
    Install();
    for (auto& child : g_children) {
        pid_t expected = 0;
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
