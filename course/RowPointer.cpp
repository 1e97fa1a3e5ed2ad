/*
 * Makes plain widgets act as rows of a list for mouse, touch, keyboard and screen reader. KeyRow
 * marks a widget with a dynamic property, and both the accessibility factory and the lookup of
 * neighbouring rows go by that mark. RowPointer and RowKeys are meant to be called from a row's
 * event handler, and their result says whether the event is used up. The list itself is not
 * stored: it is collected anew for a focus or arrow event, so rows made later take part without
 * registering.
 */
#include "course/RowPointer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTapAndHoldGesture>
#include <QVariant>

#include <algorithm>

namespace {

const char* const kRow = "keyRow";

class ARow : public QAccessibleWidget {
public:
    explicit ARow(QWidget* row) : QAccessibleWidget(row, QAccessible::ListItem) {}
};

QAccessibleInterface* RowFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->property(kRow).toBool())
        return new ARow(widget);
    // Null leaves the object to Qt's other factories, so unmarked widgets keep their usual
    // interface.
    return nullptr;
}

// The rows of the list a row belongs to (the pane's scrolled content), top to bottom.
QList<QWidget*> Rows(QWidget* row, QScrollArea** area)
{
    // Without a scroll area above the row its parent serves as the list, and *area stays as the
    // caller set it, so callers start it at null.
    QWidget* list = row->parentWidget();
    for (QWidget* w = row->parentWidget(); w; w = w->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            *area = scroll;
            list = scroll->widget();
            break;
        }
    }
    QList<QWidget*> rows;
    if (!list)
        return rows;
    for (QWidget* w : list->findChildren<QWidget*>())
        if (w->property(kRow).toBool())
            rows << w;
    // Rows may sit in nested containers, so their heights are compared in the list's coordinates;
    // findChildren alone gives tree order, not screen order.
    std::stable_sort(rows.begin(), rows.end(), [list](QWidget* a, QWidget* b) {
        return a->mapTo(list, QPoint()).y() < b->mapTo(list, QPoint()).y();
    });
    return rows;
}

} // namespace

bool RowPointer(QEvent* event, const std::function<void()>& open,
                const std::function<void(const QPoint& globalPos)>& menu)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            open();
            return true;
        }
        if (mouse->button() == Qt::RightButton) {
            menu(mouse->globalPos());
            return true;
        }
    } else if (event->type() == QEvent::Gesture) {
        auto* gesture = static_cast<QGestureEvent*>(event);
        // A hold is reported in several states; opening the menu at the start alone keeps one
        // press from opening it again.
        if (QGesture* hold = gesture->gesture(Qt::TapAndHoldGesture)) {
            if (hold->state() == Qt::GestureStarted)
                menu(static_cast<QTapAndHoldGesture*>(hold)->position().toPoint());
        }
        return true;
    }
    return false;
}

void KeyRow(QWidget* row, const QString& name, const QString& description)
{
    static const bool installed = [] {
        QAccessible::installFactory(RowFactory);
        return true;
    }();
    Q_UNUSED(installed)
    row->setProperty(kRow, true);
    // Reached with Tab, never taken by a click: after a click the window keeps its keys.
    row->setFocusPolicy(Qt::TabFocus);
    row->setAttribute(Qt::WA_StyledBackground); // for the focus frame of the style sheet
    // Named after the mark is set: a name change can make Qt create and cache the accessible
    // interface, and the factory needs the mark by then.
    row->setAccessibleName(name);
    row->setAccessibleDescription(description);
}

bool RowKeys(QWidget* row, QEvent* event, const std::function<void()>& open,
             const std::function<void(const QPoint& globalPos)>& menu)
{
    QScrollArea* area = nullptr;
    if (event->type() == QEvent::FocusIn) {
        // The focused row is its list's one Tab stop, so Tab leaves the list in one step.
        for (QWidget* other : Rows(row, &area))
            other->setFocusPolicy(other == row ? Qt::TabFocus : Qt::NoFocus);
        if (area)
            area->ensureWidgetVisible(row, 0, 0);
        // Not taken, so the widget still does its own focus handling.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        open();
        return true;
    case Qt::Key_Menu:
        menu(row->mapToGlobal(row->rect().center()));
        return true;
    case Qt::Key_F10:
        if (!(key->modifiers() & Qt::ShiftModifier))
            return false;
        menu(row->mapToGlobal(row->rect().center()));
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        QList<QWidget*> rows = Rows(row, &area);
        // Hidden and disabled rows are stepped over, while the row itself stays so that indexOf
        // finds it. With A, hidden B and C, Down from A gives index 0 + 1 = 1 in {A, C}, which is
        // C; Down from C gives 2, out of range, and the focus stays.
        rows.erase(
            std::remove_if(rows.begin(), rows.end(),
                           [row](QWidget* w) { return w != row && (!w->isVisible() || !w->isEnabled()); }),
            rows.end());
        const int at = rows.indexOf(row) + (key->key() == Qt::Key_Up ? -1 : 1);
        if (at >= 0 && at < rows.size())
            rows[at]->setFocus(Qt::TabFocusReason);
        return true;
    }
    default:
        return false;
    }
}
