#include "FileSizeLimit.h"

#include <csignal>

#ifndef Q_OS_WIN
#include <sys/resource.h>
#endif

#include <atomic>

namespace {

// Set by the handler on whichever thread made the refused write; a lock-free atomic is safe
// in a signal handler and orders the flag for the test's thread.
std::atomic<bool> g_refused{false};

#ifndef Q_OS_WIN
// In place of ignoring the signal: the write still fails, and the test can tell when.
void Refuse(int)
{
    g_refused = true;
}
#endif

} // namespace

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
#ifdef Q_OS_WIN
    (void)bytes;
#else
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    old_ = limit.rlim_cur;
    g_refused = false;
    oldHandler_ = std::signal(SIGXFSZ, Refuse);
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (!active_)
        std::signal(SIGXFSZ, oldHandler_);
#endif
}

FileSizeLimit::~FileSizeLimit()
{
    Lift();
}

void FileSizeLimit::Lift()
{
#ifndef Q_OS_WIN
    if (!active_)
        return;
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(old_);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler_);
    active_ = false;
#endif
}

bool FileSizeLimit::Refused()
{
    return g_refused;
}

bool FileSizeLimit::Supported()
{
#ifdef Q_OS_WIN
    return false;
#else
    return true;
#endif
}
