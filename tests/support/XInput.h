#pragma once

#include <QPoint>
#include <QString>

class QWidget;

// The learner's pointer and keyboard on this process's own windows, sent through the X server
// (XTest, by xdotool): the server picks the window under the pointer or the focus window, and Qt
// hands the event on as it does a real one (a wheel turn a widget ignores goes to its parent).
// Needs the xcb platform.
namespace XInput {

// Empty when input can be sent, else why not.
QString Unavailable();

// Moves the pointer over this point of the widget (its centre by default) and waits until Qt saw
// it arrive there. False when it did not.
bool Move(QWidget* widget, QPoint at = QPoint(-1, -1));

// Moves there, then clicks the button (1 left, 3 right).
bool Click(QWidget* widget, QPoint at = QPoint(-1, -1), int button = 1);

// Moves there, then turns the wheel: positive notches away from the learner (up), negative
// towards.
bool Wheel(QWidget* widget, int notches, QPoint at = QPoint(-1, -1));

// Key presses as xdotool names them, separated by spaces ("Escape", "Tab Tab", "ctrl+a"), to the
// window with the focus.
void Keys(const QString& keys);

// Text typed into the focus widget.
void Type(const QString& text);

} // namespace XInput
