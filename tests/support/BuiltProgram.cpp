#include "BuiltProgram.h"

namespace BuiltProgram {

QString Path(const QString& relative)
{
    QString path = qEnvironmentVariable("VARNIO_BINARY_DIR", QStringLiteral(VARNIO_BINARY_DIR)) +
                   QLatin1Char('/') + relative;
#ifdef Q_OS_WIN
    path += QStringLiteral(".exe");
#endif
    return path;
}

} // namespace BuiltProgram
