#pragma once

#include <QPoint>

#include <functional>

class QEvent;
class QString;
class QWidget;

// How the rows of the panes answer the pointer: a left-button release opens the row, a
// right-button release or a press-and-hold opens its menu at that screen point. True when the
// event was one of these (every gesture event is taken).
bool RowPointer(QEvent* event, const std::function<void()>& open,
                const std::function<void(const QPoint& globalPos)>& menu);

// Makes a widget a row of its pane's list for the keyboard and for screen readers: it takes the
// focus from the keyboard only, never from a click (one row of a list is a Tab stop at a time,
// the one focused last), shows a focus frame, and is announced as a list item with this name
// and description.
void KeyRow(QWidget* row, const QString& name, const QString& description);

// How such a row answers the keys: Return or Enter opens it, Up and Down move the focus to the
// row above or below, the Menu key or Shift+F10 opens its menu. True when the event was one of
// these.
bool RowKeys(QWidget* row, QEvent* event, const std::function<void()>& open,
             const std::function<void(const QPoint& globalPos)>& menu);
