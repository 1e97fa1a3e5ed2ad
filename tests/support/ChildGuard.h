#pragma once

class QProcess;

// Programs a test starts end with the test, also when it aborts (a QTest time-out or a fatal
// check calls abort), and on Windows also when it crashes: a child left running would keep the
// test's output open, and ctest would wait for it. Call once the process has started; it is
// forgotten when it finishes.
namespace ChildGuard {
void Watch(QProcess& process);
}
