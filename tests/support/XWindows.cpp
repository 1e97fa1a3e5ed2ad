/*
 * Runs xdotool as a separate process for each query or key, while pictures come through Qt's own
 * connection to the server. Window ids travel as the decimal text xdotool prints: Find() yields
 * one, and Key(), Grab() and the checks built on Grab() take it.
 */
#include "XWindows.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QTest>

namespace XWindows {

QString Xdotool(const QStringList& arguments, int timeoutMs)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    // Callers get no error: a tool that cannot start gives an empty string, one cut off gives what
    // it had printed.
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished();
    }
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

void Key(const QString& window, const QString& key)
{
    Xdotool({QStringLiteral("key"), QStringLiteral("--window"), window, key});
    Xdotool({QStringLiteral("keyup"), key});
}

QString Find(qint64 pid, const QString& size, int timeoutMs, QString* seen)
{
    QString window;
    (void)QTest::qWaitFor(
        [&] {
            const QStringList found = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                               QStringLiteral("--pid"), QString::number(pid)})
                                          .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (seen)
                seen->clear();
            for (const QString& id : found) {
                const QString geometry = Xdotool({QStringLiteral("getwindowgeometry"), id});
                if (seen)
                    *seen += geometry + QLatin1Char(';');
                // A plain substring match: "900x600" also fits 1900x600, while "Geometry: 330x"
                // pins the start of the width. Of several matches the last wins.
                if (geometry.contains(size))
                    window = id;
            }
            return !window.isEmpty();
        },
        timeoutMs);
    return window;
}

QImage Grab(const QString& window)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || QGuiApplication::platformName() != QLatin1String("xcb"))
        return QImage();
    // Expects a decimal id; text that is no number becomes 0, which Qt takes for the whole screen.
    return screen->grabWindow(window.toULongLong()).toImage();
}

bool Drawn(const QString& window)
{
    const QImage picture = Grab(window);
    // Text and a button on a background: a few colours at least, where an undrawn area has one.
    QSet<QRgb> colours;
    // A null picture has no rows, so it counts as not drawn.
    for (int y = 0; y < picture.height() && colours.size() < 3; ++y)
        for (int x = 0; x < picture.width() && colours.size() < 3; ++x)
            colours.insert(picture.pixel(x, y));
    return colours.size() >= 3;
}

bool ShowsLight(const QString& window, const QRect& area)
{
    const QImage picture = Grab(window).copy(area);
    int light = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) > 150)
                ++light;
    return light >= 4;
}

} // namespace XWindows
