// The frameless message dialog: layout, centring, text, buttons and dragging.
#include "app/WDialog.h"
#include "support/Dialogs.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Delivers a mouse event straight to the widget, whatever child lies under the point and wherever
// the real cursor is. The position is global, and the local one is derived from where the widget
// stands at that moment, which matters once a drag has moved it. button is the one that changed
// and buttons are those held, so a move passes Qt::NoButton for the first. sendEvent returns after
// handling, so the event can live on the stack.
void Send(QWidget* widget, QEvent::Type type, const QPoint& global, Qt::MouseButton button,
          Qt::MouseButtons buttons)
{
    QMouseEvent event(type, widget->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

// Qt Test runs the slots in declaration order and feeds each _data table to the function of the
// same name. Every test makes its own dialog, so none depends on another. The button tests
// allocate theirs on the heap because a click leads to its deletion.
class TestWDialog : public QObject {
    Q_OBJECT
private slots:
    void construction();
    void centresOnParentWindow_data();
    void centresOnParentWindow();
    void title();
    void text_data();
    void text();
    void body();
    void buttonClick();
    void buttonWithoutAction();
    void drag();
};

void TestWDialog::construction()
{
    WDialog dialog;
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(dialog.windowFlags() & Qt::Dialog);
    QCOMPARE(dialog.minimumSize(), QSize(330, 100));
    QCOMPARE(dialog.Head()->objectName(), QStringLiteral("head"));
    // Without a title the head takes its place in the layout but stays hidden; title() covers the
    // change.
    QVERIFY(dialog.Head()->isHidden());
    auto* row = dialog.findChild<QFrame*>(QStringLiteral("btns"));
    QVERIFY(row);
    QCOMPARE(row->parentWidget(), &dialog);
    QCOMPARE(row->layout()->spacing(), 1);
    QCOMPARE(row->layout()->contentsMargins(), QMargins());
    QCOMPARE(dialog.layout()->spacing(), 0);
    QCOMPARE(dialog.layout()->contentsMargins(), QMargins());
    // Top to bottom: head, body, buttons.
    QCOMPARE(dialog.layout()->indexOf(dialog.Head()), 0);
    QCOMPARE(dialog.layout()->indexOf(dialog.Body()), 1);
    QCOMPARE(dialog.layout()->indexOf(row), 2);
}

// The second row passes a child as parent. The dialog must still centre on the top-level window,
// at (619, 439) for this rectangle, and not on the child, whose centre is near (329, 229).
void TestWDialog::centresOnParentWindow_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<bool>("fromChild");
    QTest::newRow("window") << QRect(100, 80, 900, 600) << false;
    QTest::newRow("child of the window") << QRect(300, 200, 640, 480) << true;
}

void TestWDialog::centresOnParentWindow()
{
    QFETCH(QRect, window);
    QFETCH(bool, fromChild);
    QWidget top;
    top.setGeometry(window);
    auto* inner = new QWidget(&top);
    inner->setGeometry(5, 5, 50, 50);
    WDialog dialog(fromChild ? inner : &top);
    QCOMPARE(dialog.geometry().center(), top.geometry().center());
}

void TestWDialog::title()
{
    WDialog dialog;
    dialog.SetTitle(QStringLiteral("Varnio Language"));
    QCOMPARE(dialog.Head()->text(), QStringLiteral("Varnio Language"));
    QVERIFY(!dialog.Head()->isHidden());
}

void TestWDialog::text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("taller"); // than the label's minimum
    QTest::newRow("short, closed") << QStringLiteral("Hello") << false << false;
    QTest::newRow("short, opened") << QStringLiteral("Hello") << true << false;
    // 720 characters, enough to wrap past the label's minimum height of 80.
    QTest::newRow("long, opened") << QStringLiteral("Words that wrap over several lines. ").repeated(20)
                                  << true << true;
}

void TestWDialog::text()
{
    QFETCH(QString, text);
    QFETCH(bool, open);
    QFETCH(bool, taller);
    QWidget top;
    top.resize(800, 600);
    top.show();
    auto* dialog = new WDialog(&top);
    // SetText returns the dialog itself so that calls can be chained, and shows it only when open
    // is true.
    QCOMPARE(dialog->SetText(text, open), dialog);
    auto* label = qobject_cast<QLabel*>(dialog->Body());
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("<div>") + text + QStringLiteral("</div>"));
    QCOMPARE(label->styleSheet(),
             QStringLiteral("font-size: 14px; margin: 0; padding: 20px; line-height: 2.5"));
    QVERIFY(label->wordWrap());
    QCOMPARE(label->minimumHeight(), 80);
    QCOMPARE(dialog->isVisible(), open);
    // Opening narrows the modality from the application-wide setting of a new dialog to the parent
    // window.
    if (open)
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    // Equal minimum and maximum fix the height at the label's plus 40. For the short text the
    // label stays at 80, so the dialog is 120 high.
    QCOMPARE(dialog->minimumHeight(), label->height() + 40);
    QCOMPARE(dialog->maximumHeight(), label->height() + 40);
    QVERIFY(label->height() >= 80);
    QCOMPARE(label->height() > 80, taller);
    delete dialog;
}

void TestWDialog::body()
{
    WDialog dialog;
    // A QPointer turns null when its widget is destroyed, which makes the removal of the old body
    // observable.
    QPointer<QWidget> first = dialog.Body();
    auto* list = new QListWidget;
    dialog.SetBody(list);
    QCOMPARE(dialog.Body(), list);
    QCOMPARE(list->parentWidget(), &dialog);
    QCOMPARE(dialog.layout()->indexOf(list), 1);
    // The old body need not be gone when SetBody returns, so the test lets events run until it is.
    QTRY_VERIFY(first.isNull());
    dialog.SetText(QStringLiteral("now text"));
    // The text label takes the list's place in the middle. A count of 3 shows that bodies are
    // replaced and do not pile up.
    QCOMPARE(dialog.layout()->indexOf(dialog.Body()), 1);
    QCOMPARE(dialog.layout()->count(), 3);
}

void TestWDialog::buttonClick()
{
    QPointer<WDialog> dialog = new WDialog;
    bool ran = false;
    // Both flags start at the opposite of the expected value, so an action that never ran could
    // not pass.
    bool visibleInAction = true;
    bool aliveInAction = false;
    QCOMPARE(dialog->AddButton(QStringLiteral("Other")), dialog.data());
    WDialog* self = dialog->AddButton(QStringLiteral("Go"), [&] {
        ran = true;
        aliveInAction = !dialog.isNull();
        visibleInAction = dialog && dialog->isVisible();
    });
    QCOMPARE(self, dialog.data());
    dialog->SetText(QStringLiteral("Sure?"), true);
    QVERIFY(dialog->isVisible());

    QPushButton* go = Dialogs::Button(dialog, QStringLiteral("Go"));
    QVERIFY(go);
    // The click is handled before this returns, so the flags can be checked at once. The deletion
    // waits for the event loop, which QTRY_VERIFY runs below.
    QTest::mouseClick(go, Qt::LeftButton);
    // The action runs after the dialog closed, before the deferred deletion.
    QVERIFY(ran);
    QVERIFY(aliveInAction);
    QVERIFY(!visibleInAction);
    QTRY_VERIFY(dialog.isNull());
}

void TestWDialog::buttonWithoutAction()
{
    QPointer<WDialog> dialog = new WDialog;
    dialog->AddButton(QStringLiteral("Close"));
    dialog->SetText(QStringLiteral("Notice"), true);
    QTest::mouseClick(Dialogs::Button(dialog, QStringLiteral("Close")), Qt::LeftButton);
    // Reading the dialog here is valid because closing only schedules its deletion.
    QVERIFY(!dialog->isVisible());
    QTRY_VERIFY(dialog.isNull());
}

void TestWDialog::drag()
{
    WDialog dialog;
    dialog.SetText(QStringLiteral("Drag me"));
    dialog.move(200, 150);
    dialog.show();
    const QPoint start = dialog.pos();
    // Taken once, before any move. Later positions are offsets from this fixed screen point, not
    // from the dialog as it travels.
    const QPoint grab = dialog.mapToGlobal(QPoint(20, 20));
    Send(&dialog, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    Send(&dialog, QEvent::MouseMove, grab + QPoint(30, 10), Qt::NoButton, Qt::LeftButton);
    Send(&dialog, QEvent::MouseMove, grab + QPoint(45, -5), Qt::NoButton, Qt::LeftButton);
    // The dialog follows the total offset from the press. Adding up the two moves would give (75,
    // 5) instead of (45, -5).
    QCOMPARE(dialog.pos(), start + QPoint(45, -5));
    Send(&dialog, QEvent::MouseButtonRelease, grab + QPoint(45, -5), Qt::LeftButton, Qt::NoButton);
    // After the release a move far away must change nothing, which shows that the drag has ended.
    Send(&dialog, QEvent::MouseMove, grab + QPoint(100, 100), Qt::NoButton, Qt::NoButton);
    QCOMPARE(dialog.pos(), start + QPoint(45, -5));

    // Only the left button drags.
    Send(&dialog, QEvent::MouseButtonPress, grab, Qt::RightButton, Qt::RightButton);
    // If the right button could drag, this move would shift the dialog away from the place the
    // left drag gave it.
    Send(&dialog, QEvent::MouseMove, grab + QPoint(60, 60), Qt::NoButton, Qt::RightButton);
    QCOMPARE(dialog.pos(), start + QPoint(45, -5));
}

VARNIO_TEST_MAIN(TestWDialog)
#include "tst_wdialog.moc"
