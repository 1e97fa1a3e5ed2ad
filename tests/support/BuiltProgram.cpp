/*
 * Finds the build's programs and prepares the environment they start in. An environment variable
 * overrides each folder compiled in, so a moved build needs no recompiling.
 */
#include "BuiltProgram.h"

#include <QGuiApplication>

namespace BuiltProgram {

QString BuildDir()
{
    return qEnvironmentVariable("VARNIO_BINARY_DIR", QStringLiteral(VARNIO_BINARY_DIR));
}

QString SourceDir()
{
    return qEnvironmentVariable("VARNIO_SOURCE_DIR", QStringLiteral(VARNIO_SOURCE_DIR));
}

QString Path(const QString& relative)
{
    QString path = BuildDir() + QLatin1Char('/') + relative;
#ifdef Q_OS_WIN
    path += QStringLiteral(".exe");
#endif
    return path;
}

QProcessEnvironment OnScreen()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
#ifdef Q_OS_WIN
    // Without the variable Qt picks its native platform, even if this process was told to run
    // offscreen.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
#else
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
#endif
    return environment;
}

bool OnRealDisplay()
{
#ifdef Q_OS_WIN
    // The name is empty until a QGuiApplication exists, which gives false.
    return QGuiApplication::platformName() == QLatin1String("windows");
#else
    return QGuiApplication::platformName() == QLatin1String("xcb");
#endif
}

} // namespace BuiltProgram
