#pragma once

#include <QString>

// Programs of this build that tests start as children.
namespace BuiltProgram {

// The program at `relative` under the build folder ($VARNIO_BINARY_DIR, else the folder this
// test was configured with), with the system's executable suffix.
QString Path(const QString& relative);

} // namespace BuiltProgram
