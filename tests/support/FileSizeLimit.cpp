#include "FileSizeLimit.h"

#ifndef Q_OS_WIN
#include <csignal>

#include <sys/resource.h>
#endif

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
#ifdef Q_OS_WIN
    (void)bytes;
#else
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    old_ = limit.rlim_cur;
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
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

bool FileSizeLimit::Supported()
{
#ifdef Q_OS_WIN
    return false;
#else
    return true;
#endif
}
