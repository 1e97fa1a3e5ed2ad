#pragma once

#include <QPoint>

#include <functional>

class QEvent;

// How the rows of the panes answer the pointer: a left-button release opens the row, a
// right-button release or a press-and-hold opens its menu at that screen point. True when the
// event was one of these (every gesture event is taken).
bool RowPointer(QEvent* event, const std::function<void()>& open,
                const std::function<void(const QPoint& globalPos)>& menu);
