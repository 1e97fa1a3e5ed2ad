#include "XInput.h"

#include "XWindows.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

namespace XInput {

namespace {

QPoint Global(QWidget* widget, QPoint at)
{
    if (at == QPoint(-1, -1))
        at = widget->rect().center();
    return widget->mapToGlobal(at);
}

} // namespace

QString Unavailable()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QStringLiteral("not on the xcb platform");
    if (XWindows::Xdotool({QStringLiteral("version")}).isEmpty())
        return QStringLiteral("xdotool is missing (scripts/install-deps.sh)");
    return QString();
}

bool Move(QWidget* widget, QPoint at)
{
    const QPoint target = Global(widget, at);
    const auto moveTo = [](const QPoint& point) {
        XWindows::Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
                           QString::number(point.y())});
    };
    // From outside the window first: a widget that appeared under a pointer standing still, or
    // the one left by a test before, is not told the pointer is over it.
    moveTo(widget->window()->frameGeometry().bottomRight() + QPoint(20, 20));
    moveTo(target);
    // The pointer has arrived once the widget under it knows it is under the mouse.
    return QTest::qWaitFor([&] {
        QWidget* under = QApplication::widgetAt(target);
        return QCursor::pos() == target && under && under->underMouse();
    });
}

bool Click(QWidget* widget, QPoint at, int button)
{
    if (!Move(widget, at))
        return false;
    XWindows::Xdotool({QStringLiteral("click"), QString::number(button)});
    return true;
}

bool Wheel(QWidget* widget, int notches, QPoint at)
{
    if (!Move(widget, at))
        return false;
    // X gives a wheel turn as presses of buttons 4 (up) and 5 (down).
    XWindows::Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(qAbs(notches)),
                       QStringLiteral("--delay"), QStringLiteral("20"),
                       notches > 0 ? QStringLiteral("4") : QStringLiteral("5")});
    return true;
}

void Keys(const QString& keys)
{
    XWindows::Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers")} +
                      keys.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

void Type(const QString& text)
{
    XWindows::Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), text});
}

} // namespace XInput
