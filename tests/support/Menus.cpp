#include "Menus.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidgetAction>

namespace {

// Runs open while a timer waits for the menu it brings up, which runs its own event loop, and
// hands it to look once it is on screen.
void WithMenu(const std::function<void()>& open, const std::function<void(QMenu*)>& look)
{
    bool done = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible() || done)
            return;
        done = true;
        poll.stop();
        look(menu);
        if (menu->isVisible())
            menu->close();
    });
    poll.start(20);
    open();
    QCoreApplication::processEvents();
}

} // namespace

namespace Menus {

bool Choose(const std::function<void()>& open, const QString& entry)
{
    bool chosen = false;
    WithMenu(open, [&](QMenu* menu) {
        const auto actions = menu->actions();
        for (QAction* action : actions) {
            if (action->text() != entry)
                continue;
            const QRect where = menu->actionGeometry(action);
            QTest::mouseMove(menu, where.center());
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, where.center());
            chosen = true;
            return;
        }
    });
    return chosen;
}

QStringList Entries(const std::function<void()>& open)
{
    QStringList texts;
    WithMenu(open, [&](QMenu* menu) {
        const auto actions = menu->actions();
        for (QAction* action : actions)
            texts << action->text();
    });
    return texts;
}

} // namespace Menus
