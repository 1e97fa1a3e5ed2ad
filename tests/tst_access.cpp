// Screen readers and keyboard-only use of the main window on the real X display: every control
// and row the accessibility tree shows has a name, rows say their number, title, kind and time,
// the seek bar says where it is, and a learner without a pointer reaches the sidebar with Tab,
// picks the video with the arrows and starts it with Enter.
// ctest: platform=xcb
// ctest: timeout=600
// ctest: labels=slow;e2e
#include "support/BuiltProgram.h"
#include "support/DevServerFixture.h"
#include "support/E2eCourse.h"
#include "support/Learner.h"
#include "support/SinkRecorder.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"

#include "app/Config.h"
#include "app/Win.h"
#include "course/SCourse.h"
#include "course/WContent.h"
#include "course/WSide.h"
#include "library/SWelcome.h"
#include "player/Decoder.h"
#include "player/WFoot.h"
#include "player/WMain.h"
#include "player/WSlider.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include <memory>

namespace {

// The visible controls and rows below an interface that have no name.
void Nameless(QAccessibleInterface* face, QStringList* out, int depth = 0)
{
    if (!face || depth > 40 || face->state().invisible)
        return;
    const QAccessible::Role role = face->role();
    const bool control = role == QAccessible::Button || role == QAccessible::Slider ||
                         role == QAccessible::ListItem || role == QAccessible::RadioButton ||
                         role == QAccessible::CheckBox;
    if (control && face->text(QAccessible::Name).trimmed().isEmpty())
        *out << QStringLiteral("%1 %2").arg(int(role)).arg(
            face->object() ? face->object()->metaObject()->className() : "?");
    for (int i = 0; i < face->childCount(); ++i)
        Nameless(face->child(i), out, depth + 1);
}

} // namespace

class TestAccess : public QObject {
    Q_OBJECT

    SinkRecorder sink_;
    TempStorage storage_;
    QTranslator translator_;
    bool translated_ = false;
    std::unique_ptr<DevServerFixture> fx_;
    E2eCourse e_;
    std::unique_ptr<Win> win_;
    QList<QByteArray> started_;

    WContent* Row(const QByteArray& id) { return Learner::Row(*win_, id); }

private slots:
    void initTestCase()
    {
        VARNIO_SKIP_WITHOUT_SINK();
        QVERIFY2(BuiltProgram::OnRealDisplay(), "needs the X display");
        QVERIFY2(sink_.Ok(), qPrintable(sink_.Error()));
        Learner::StartUp();
        QVERIFY(storage_.OpenDatabase());
        Learner::Language(&translator_, &translated_, QStringLiteral("English"));
        QVERIFY(translated_);
        sink_.Choose();
        fx_ = std::make_unique<DevServerFixture>();
        QVERIFY2(fx_->Ok(), qPrintable(fx_->Server().ErrorString()));
        QString error;
        QVERIFY2(E2eCourse::Install(fx_->Server(), &e_, &error), qPrintable(error));
        QVERIFY(Learner::NewWindow(&win_, &started_));
        // The learner types the code and presses Enter: no pointer from here on.
        SWelcome* welcome = win_->Side()->Welcome();
        QVERIFY(welcome);
        welcome->CodeField()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(welcome->CodeField(), e_.course.code);
        QTest::keyClick(welcome->CodeField(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(
            win_->IsCourseOpen() && !win_->IsOpening() && win_->Side()->Content()->isVisible(), 20000);
    }

    void cleanupTestCase()
    {
        win_.reset();
        fx_.reset();
        QApplication::removeTranslator(&translator_);
    }

    void everyControlNamed()
    {
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(win_.get());
        QVERIFY(root);
        win_->Main()->Activity(true);
        QStringList nameless;
        Nameless(root, &nameless);
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QStringLiteral(", "))));

        // A row says its number, title, kind and time.
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(Row(e_.video));
        QVERIFY(row);
        QCOMPARE(row->role(), QAccessible::ListItem);
        QVERIFY2(row->text(QAccessible::Name).startsWith(QStringLiteral("1. Lecture video")),
                 qPrintable(row->text(QAccessible::Name)));
        QCOMPARE(row->text(QAccessible::Description), QStringLiteral("Video, 2:00"));
    }

    void keyboardOnly()
    {
        // Tab from the main area until the keys reach the sidebar's rows.
        win_->Main()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(win_->Main()->hasFocus());
        int tabs = 0;
        while (!qobject_cast<WContent*>(QApplication::focusWidget()) && tabs < 80) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ++tabs;
        }
        auto* row = qobject_cast<WContent*>(QApplication::focusWidget());
        QVERIFY2(row, qPrintable(QString::number(tabs)));
        // Up to the top of the list: the video comes first.
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Row(e_.video)));
        // A step down and back up moves between rows.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(QApplication::focusWidget() != static_cast<QWidget*>(Row(e_.video)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Row(e_.video)));
        // The focused row is the list's only Tab stop.
        int stops = 0;
        for (WContent* r : win_->Side()->Content()->Content()->findChildren<WContent*>())
            stops += (r->focusPolicy() & Qt::TabFocus) ? 1 : 0;
        QCOMPARE(stops, 1);

        started_.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(started_.contains(e_.video), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(win_->Main()->Foot()->Slider()->value() >= 1, 30000);

        // The seek bar says the position and the length.
        QAccessibleInterface* seek = QAccessible::queryAccessibleInterface(win_->Main()->Foot()->Slider());
        QVERIFY(seek && seek->valueInterface());
        QCOMPARE(seek->valueInterface()->maximumValue().toInt(), 120);
        QVERIFY2(seek->text(QAccessible::Value).endsWith(QStringLiteral(" of 2:00")),
                 qPrintable(seek->text(QAccessible::Value)));
        QVERIFY(!seek->text(QAccessible::Name).isEmpty());
    }
};

VARNIO_TEST_MAIN(TestAccess)
#include "tst_access.moc"
