#pragma once

#include <QProcessEnvironment>
#include <QString>

// Programs of this build that tests start as children.
namespace BuiltProgram {

// The build folder ($VARNIO_BINARY_DIR, else the folder this test was configured with) and the
// source folder ($VARNIO_SOURCE_DIR, else the one it was configured from). Only this helper's
// own file is compiled with the configured folders, so the compiler cache serves every other
// file of a clone in another folder.
QString BuildDir();
QString SourceDir();

// The program at `relative` under the build folder, with the system's executable suffix.
QString Path(const QString& relative);

// This process's environment for a child that shows its windows on the test run's display:
// the X server on Linux, the system's own window system on Windows.
QProcessEnvironment OnScreen();

// Whether this process itself draws on that display (its Qt platform is xcb on Linux, the
// native one on Windows), not offscreen.
bool OnRealDisplay();

} // namespace BuiltProgram
