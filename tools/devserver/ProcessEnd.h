#pragma once

#include <QtGlobal>

class QCoreApplication;

// How processes end: the ways the stand-in server is told to end, each ending the event loop so
// the pid file is removed and the sockets close, and the hard end of a child by its id.
namespace ProcessEnd {

// SIGINT and SIGTERM; on Windows the console's Ctrl+C, Ctrl+Break and close.
void QuitOnSignals(QCoreApplication& app);

// Quits when the process that started this one ends. False when it has ended already.
bool QuitWhenParentEnds(QCoreApplication& app);

// Ends the process of that id at once, without letting it clean up (SIGKILL; on Windows
// TerminateProcess). Makes only calls that are safe inside a signal handler.
void Kill(qint64 pid);

} // namespace ProcessEnd
