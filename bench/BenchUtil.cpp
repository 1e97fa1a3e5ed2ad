/*
 * Takes CPU time from getrusage and memory and per-thread figures from Linux's /proc, reduces
 * lists of timings to one number, and prints results as text lines. The /proc thread reader goes
 * through ReadAll, so a file that cannot be opened looks like an empty one. Nothing is kept
 * between calls; CPU figures are running totals, so a caller measures a stretch by subtracting two
 * readings.
 */
#include "bench/BenchUtil.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace Bench {

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ThreadCpuSeconds(const QByteArray& name)
{
    // Lists live threads only: the time of an ended thread drops out of the total.
    QDir tasks(QStringLiteral("/proc/self/task"));
    if (!tasks.exists())
        return -1;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    double total = 0;
    const QStringList ids = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& id : ids) {
        const QByteArray stat = ReadAll(tasks.filePath(id + QStringLiteral("/stat")));
        const int open = stat.indexOf('(');
        // The name may itself hold spaces or parentheses, so it ends at the last ')'.
        const int close = stat.lastIndexOf(')');
        if (open < 0 || close < open || stat.mid(open + 1, close - open - 1) != name)
            continue;
        // Fields after the name: state is field 3, utime 14 and stime 15.
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        // The list starts at field 3, so field 14 is index 11 and field 15 is index 12.
        if (fields.size() > 12)
            total += (fields[11].toDouble() + fields[12].toDouble()) / tick;
    }
    return total;
}

double ChildCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

namespace {

long StatusKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix(key);
    for (const QByteArray& line : status.readAll().split('\n')) {
        // "VmRSS:   5120 kB" gives 5120.
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

} // namespace

long PeakKiB()
{
    return StatusKiB("VmHWM:");
}

long ResidentKiB()
{
    return StatusKiB("VmRSS:");
}

void Result(const QString& name, double value)
{
    // Six significant digits: 1234567 prints as 1.23457e+06.
    std::printf("result %s %.6g\n", qPrintable(name), value);
    std::fflush(stdout);
}

void Note(const QString& text)
{
    std::printf("# %s\n", qPrintable(text));
    std::fflush(stdout);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes a copy, since sorting reorders it. 4, 1, 3, 2 gives (2 + 3) / 2 = 2.5.
double Median(QVector<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Worst(const QVector<double>& values)
{
    return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
}

} // namespace Bench
