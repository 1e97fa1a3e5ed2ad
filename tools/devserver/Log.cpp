/*
 * Writes lines to stderr, one kind always and the other behind a switch, which is atomic so that
 * one thread may set it while others log.
 */
#include "tools/devserver/Log.h"

#include <QByteArray>

#include <atomic>
#include <cstdio>

namespace {
std::atomic<bool> g_verbose{false};
}

namespace Log {

void SetVerbose(bool verbose)
{
    g_verbose = verbose;
}
bool Verbose()
{
    return g_verbose;
}

void Info(const QString& line)
{
    if (g_verbose)
        std::fprintf(stderr, "devserver: %s\n", line.toLocal8Bit().constData());
}

void Bad(const QString& line)
{
    std::fprintf(stderr, "devserver: refused: %s\n", line.toLocal8Bit().constData());
}

} // namespace Log
