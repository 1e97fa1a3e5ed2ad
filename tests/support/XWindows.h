#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

// Another process's windows on the X server, seen and driven from outside through xdotool and
// read back from the server, as the learner's desktop sees them.
namespace XWindows {

// Runs xdotool to its end; its standard output, trimmed.
QString Xdotool(const QStringList& arguments, int timeoutMs = 10000);

// Presses and releases the key (as xdotool names it) on the window. xdotool sends the press
// through the server when the window has the focus, and the release only to the window when that
// is gone by then (the press closed it): the server would hold the key down, and its repeats would
// reach the next program's windows. So the key is released in the server as well.
void Key(const QString& window, const QString& key);

// Waits for a shown window of the process whose geometry contains size ("900x600",
// "Geometry: 330x"); its id, or empty
// when none came within timeoutMs. seen lists the process's shown windows at the last look.
// Windows of other programs come and go beside it, so one look that fails is looked again.
QString Find(qint64 pid, const QString& size, int timeoutMs, QString* seen = nullptr);

// The window's picture as the X server holds it, or a null image when this process is not on
// the xcb platform (the picture is read straight from the server).
QImage Grab(const QString& window);

// True once the window shows a drawn picture rather than an empty area: the program has painted
// it, so its event loop runs and takes keys and clicks. A window is mapped some time before
// that, and input sent in between is lost. Needs this process on the xcb platform.
bool Drawn(const QString& window);

// Whether this part of the window shows something drawn in a light colour (text, an icon) on the
// dark background of the program's theme.
bool ShowsLight(const QString& window, const QRect& area);

} // namespace XWindows
