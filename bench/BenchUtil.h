#pragma once

#include <QByteArray>
#include <QString>

// Small helpers shared by the benchmark programs.
namespace Bench {

// CPU seconds (user + system) this process used so far, all threads.
double CpuSeconds();
// CPU seconds used so far by this process's threads of the given name (comm), e.g. a server
// thread that runs in-process; -1 when /proc cannot be read.
double ThreadCpuSeconds(const QByteArray& name);
// CPU seconds used so far by waited-for child processes.
double ChildCpuSeconds();
// Peak and current resident memory of this process in KiB (VmHWM, VmRSS).
long PeakKiB();
long ResidentKiB();
// Prints "result <name> <value>" on stdout, flushed at once, for scripts/bench.sh to collect.
void Result(const QString& name, double value);
void Note(const QString& text);

QByteArray ReadAll(const QString& path);
// Median and worst of a list of values (milliseconds, say); 0 when empty.
double Median(QVector<double> values);
double Worst(const QVector<double>& values);

} // namespace Bench
