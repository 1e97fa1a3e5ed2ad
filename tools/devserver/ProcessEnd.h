#pragma once

class QCoreApplication;

// Ways the stand-in server is told to end, each ending the event loop so the pid file is
// removed and the sockets close.
namespace ProcessEnd {

// SIGINT and SIGTERM; on Windows the console's Ctrl+C, Ctrl+Break and close.
void QuitOnSignals(QCoreApplication& app);

// Quits when the process that started this one ends. False when it has ended already.
bool QuitWhenParentEnds(QCoreApplication& app);

} // namespace ProcessEnd
