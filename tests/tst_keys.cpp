// The window's keys as a learner uses them beside the mouse, on the real X display: clicks, keys
// and wheel turns go through the X server (XTest), so they land where the server sends them.
// After a click on a row or a button the player keeps its keys, a field keeps its Return, the
// first focus takes no key of the player's, a focus frame shows only for the keyboard, a focus
// pause resumes only its own pause, a sideways turn leaves the volume, times under a minute read
// as times, the seek bar's tip tells the time under the pointer, a key's new volume shows on
// screen, and the sidebar button lies over no page.
// ctest: platform=xcb
// ctest: timeout=600
// ctest: labels=slow;e2e
#include "support/BuiltProgram.h"
#include "support/DevServerFixture.h"
#include "support/Dialogs.h"
#include "support/E2eCourse.h"
#include "support/Holds.h"
#include "support/Learner.h"
#include "support/Screens.h"
#include "support/SinkRecorder.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"
#include "support/XWindows.h"

#include "app/Config.h"
#include "app/WDialog.h"
#include "app/Win.h"
#include "course/BButton.h"
#include "course/MExam.h"
#include "course/MText.h"
#include "course/SCourse.h"
#include "course/WContent.h"
#include "course/WSPane.h"
#include "course/WSegment.h"
#include "course/WSide.h"
#include "library/SCourses.h"
#include "library/SWelcome.h"
#include "library/WCode.h"
#include "library/WCourse.h"
#include "player/LTime.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WHead.h"
#include "player/WLoad.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "player/WSlider.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QTranslator>

#include <cmath>
#include <memory>
#include <utility>

namespace {

// Input through the X server (xdotool's XTest), and the wait until the program has taken it:
// the release that ends it has reached the application.
class XInput : public QObject {
public:
    XInput() { qApp->installEventFilter(this); }
    ~XInput() override { qApp->removeEventFilter(this); }

    bool Key(const QString& key) { return Send({QStringLiteral("key"), key}, QEvent::KeyRelease); }
    bool Type(const QString& text)
    {
        return Send({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text},
                    QEvent::KeyRelease, text.size());
    }
    bool Click(QWidget* widget, int button = 1) { return Button(widget, button, QEvent::MouseButtonRelease); }
    // Buttons 4 and 5 turn the wheel up and down, 6 and 7 sideways.
    bool Wheel(QWidget* widget, int button) { return Button(widget, button, QEvent::Wheel); }
    bool Move(QWidget* widget, const QPoint& at)
    {
        const QPoint global = widget->mapToGlobal(at);
        XWindows::Xdotool(
            {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
        return QTest::qWaitFor([&] { return QCursor::pos() == global; }, 5000);
    }

protected:
    // Each input event reaches its window first, once, before the widgets.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == waited_ && watched->isWindowType())
            ++seen_;
        return false;
    }

private:
    bool Button(QWidget* widget, int button, QEvent::Type type)
    {
        QCoreApplication::processEvents();
        const QPoint at = widget->mapToGlobal(widget->rect().center());
        return Send({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                     QStringLiteral("click"), QString::number(button)},
                    type);
    }

    bool Send(const QStringList& arguments, QEvent::Type type, int count = 1)
    {
        seen_ = 0;
        waited_ = type;
        XWindows::Xdotool(arguments);
        const bool taken = QTest::qWaitFor([&] { return seen_ >= count; }, 10000);
        waited_ = QEvent::None;
        return taken;
    }

    QEvent::Type waited_ = QEvent::None;
    int seen_ = 0;
};

// A window manager's habit that the test's X server, which has none, lacks: the window it maps
// gets the focus at once, while the program may still be building it.
class FocusOnMap : public QObject {
public:
    FocusOnMap() { qApp->installEventFilter(this); }
    ~FocusOnMap() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Expose || !watched->isWindowType())
            return false;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (qobject_cast<Win*>(top) && top->windowHandle() == watched && !top->isActiveWindow()) {
                top->activateWindow();
                QApplication::setActiveWindow(top);
            }
        }
        return false;
    }
};

} // namespace

// A step of the test in a helper of its own: its failure ends the test function too.
#define STEP(call)                                                                                           \
    do {                                                                                                     \
        call;                                                                                                \
        if (QTest::currentTestFailed())                                                                      \
            return;                                                                                          \
    } while (false)

class TestKeys : public QObject {
    Q_OBJECT

    SinkRecorder sink_;
    TempStorage storage_;
    QTranslator translator_;
    bool translated_ = false;
    std::unique_ptr<DevServerFixture> fx_;
    E2eCourse e_;
    std::unique_ptr<Win> win_;
    QList<QByteArray> started_;
    XInput x_;
    int pointerStep_ = 0;

    WContent* Row(const QByteArray& id) { return Learner::Row(*win_, id); }
    int Volume() const { return win_->Main()->Foot()->Gain()->Slider()->value(); }
    // The play button shows the pause icon while something plays.
    bool Playing() const
    {
        const QIcon pause(QStringLiteral(":/img/pause.svg"));
        return win_->Main()->Foot()->PlayButton()->icon().pixmap(20).toImage() == pause.pixmap(20).toImage();
    }
    WCourse* CourseRow()
    {
        for (WCourse* row : win_->Side()->Courses()->findChildren<WCourse*>())
            if (row->cid == e_.course.cid)
                return row;
        return nullptr;
    }

    bool CourseOpen() const
    {
        return win_->IsCourseOpen() && !win_->IsOpening() && win_->Side()->Content()->isVisible();
    }
    // The course list, with a click on the pane's Back button when the course is open.
    void ToCourses()
    {
        if (!win_->Side()->Courses()->isVisible())
            QVERIFY(x_.Click(win_->Side()->Content()->BackButton()));
        QTRY_VERIFY_WITH_TIMEOUT(win_->Side()->Courses()->isVisible() && CourseRow(), 10000);
    }
    void ToCourse()
    {
        if (CourseOpen())
            return;
        STEP(ToCourses());
        QVERIFY(x_.Click(CourseRow()));
        QTRY_VERIFY_WITH_TIMEOUT(CourseOpen(), 20000);
    }
    // A click on the row, its segment expanded and the row scrolled into view first.
    void ClickRow(const QByteArray& id, int button = 1)
    {
        STEP(ToCourse());
        WContent* row = Row(id);
        QVERIFY(row);
        if (row->segment && !row->segment->expanded)
            QVERIFY(x_.Click(row->segment->head));
        QTRY_VERIFY_WITH_TIMEOUT(row->isVisible(), 10000);
        win_->Side()->Content()->ScrollArea()->ensureWidgetVisible(row);
        QVERIFY(x_.Click(row, button));
    }
    void PlayVideo()
    {
        STEP(ToCourse());
        if (win_->CurrentItem() != Row(e_.video))
            STEP(ClickRow(e_.video));
        QTRY_VERIFY_WITH_TIMEOUT(win_->CurrentItem() == Row(e_.video) && Playing(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(win_->Main()->Foot()->Slider()->value() >= 1, 30000);
    }
    // The pointer over the picture brings up the bar; a click on its play button.
    void ClickPlayButton()
    {
        QWidget* area = win_->Main();
        const bool playing = Playing();
        QVERIFY(x_.Move(area, area->rect().center() + QPoint(pointerStep_++ % 2 ? 10 : -10, 0)));
        QTRY_VERIFY(win_->Main()->Foot()->isVisible());
        QVERIFY(x_.Click(win_->Main()->Foot()->PlayButton()));
        QTRY_COMPARE(Playing(), !playing);
    }
    // A notice of the program's, closed with a click on its button.
    void Notice()
    {
        auto* box = new WDialog(win_.get());
        box->AddButton(QStringLiteral("OK"))->SetText(QStringLiteral("A notice."), true);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QPushButton* ok = Dialogs::Button(box, QStringLiteral("OK"));
        QVERIFY(ok);
        QVERIFY(x_.Click(ok));
        QTRY_VERIFY(Dialogs::Visible().isEmpty());
        // What the window manager does once a dialog goes: the window below is active again.
        win_->activateWindow();
        QTRY_VERIFY(win_->isActiveWindow());
    }
    // The focused widget when it shows a focus frame (the style sheet's frames and the main
    // area's), else null.
    QWidget* Framed() const
    {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            return nullptr;
        for (const char* framed : {"BButton", "WSlider", "WContent", "WSegHead", "WCourse"})
            if (focus->inherits(framed))
                return focus;
        QWidget* frame = win_->Main()->findChild<QWidget*>(QStringLiteral("focus"));
        return frame && frame->isVisible() ? frame : nullptr;
    }
    void NormalScreen()
    {
        if (win_->isFullScreen())
            QVERIFY(x_.Key(QStringLiteral("Escape")));
        QTRY_VERIFY(!win_->isFullScreen());
    }

private slots:
    void initTestCase()
    {
        VARNIO_SKIP_WITHOUT_SINK();
        QVERIFY2(BuiltProgram::OnRealDisplay(), "needs the X display");
        QVERIFY2(!XWindows::Xdotool({QStringLiteral("version")}).isEmpty(), "needs xdotool");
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
        FocusOnMap desktop;
        QVERIFY(Learner::NewWindow(&win_, &started_));
    }

    void cleanupTestCase()
    {
        win_.reset();
        fx_.reset();
        QApplication::removeTranslator(&translator_);
    }

    // An empty library gives the first focus to the code field, whose Return adds the course
    // (and leaves the screen as it was).
    void emptyLibrary()
    {
        SWelcome* welcome = win_->Side()->Welcome();
        QVERIFY(welcome && welcome->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(welcome->CodeField()));
        QVERIFY(x_.Type(e_.course.code));
        QTRY_COMPARE(welcome->CodeField()->text(), e_.course.code);
        QVERIFY(x_.Key(QStringLiteral("Return")));
        QTRY_VERIFY_WITH_TIMEOUT(CourseOpen(), 20000);
        QVERIFY(!win_->isFullScreen());
    }

    // Space at start-up and after a dialog the program showed works the player, not the head
    // bar's first button (which would pin the window above the others).
    void firstFocus_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::newRow("start-up") << false;
        QTest::newRow("a dialog closed") << true;
    }

    void firstFocus()
    {
        QFETCH(bool, dialog);
        {
            FocusOnMap desktop;
            QVERIFY(Learner::NewWindow(&win_, &started_));
        }
        QTRY_VERIFY(win_->isActiveWindow());
        if (dialog)
            STEP(Notice());
        QVERIFY(QApplication::focusWidget() != static_cast<QWidget*>(win_->Main()->Head()->Pin()));
        QVERIFY(x_.Key(QStringLiteral("space")));
        QVERIFY(!(win_->windowFlags() & Qt::WindowStaysOnTopHint));

        // With a video playing, Space pauses it.
        STEP(PlayVideo());
        if (dialog)
            STEP(Notice());
        QVERIFY(x_.Key(QStringLiteral("space")));
        QTRY_VERIFY(!Playing());
        QVERIFY(x_.Key(QStringLiteral("space")));
        QTRY_VERIFY(Playing());
        QVERIFY(!(win_->windowFlags() & Qt::WindowStaysOnTopHint));
    }

    // After a click on a row or a bar button the keys keep their meaning: Up and Down the
    // volume, Return full screen, Space play and pause.
    void keysAfterClick_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("key");
        for (const char* key : {"Down", "Return"})
            QTest::addRow("course row, %s", key) << "course row" << key;
        for (const char* key : {"Down", "Up", "Return", "KP_Enter", "space"})
            QTest::addRow("content row, %s", key) << "content row" << key;
        for (const char* key : {"Down", "Return", "space"})
            QTest::addRow("segment head, %s", key) << "segment head" << key;
        for (const char* key : {"Up", "Return", "space"})
            QTest::addRow("play button, %s", key) << "play button" << key;
    }

    void keysAfterClick()
    {
        QFETCH(QString, target);
        QFETCH(QString, key);
        STEP(NormalScreen());
        if (target == QLatin1String("course row")) {
            STEP(ToCourses());
            QVERIFY(x_.Click(CourseRow()));
            QTRY_VERIFY_WITH_TIMEOUT(CourseOpen(), 20000);
        } else if (target == QLatin1String("content row")) {
            STEP(PlayVideo());
            // The playing row itself, as the learner clicks it again.
            QVERIFY(x_.Click(Row(e_.video)));
        } else if (target == QLatin1String("segment head")) {
            STEP(PlayVideo());
            WSegHead* head = Row(e_.locked)->segment->head;
            win_->Side()->Content()->ScrollArea()->ensureWidgetVisible(head);
            QVERIFY(x_.Click(head));
        } else {
            STEP(PlayVideo());
            STEP(ClickPlayButton());
        }
        QCoreApplication::processEvents();
        const int volume = Volume();
        const bool playing = Playing();
        QVERIFY(x_.Key(key));
        if (key == QLatin1String("Down") || key == QLatin1String("Up")) {
            QTRY_COMPARE(Volume(), volume + (key == QLatin1String("Up") ? 1 : -1));
        } else if (key == QLatin1String("space")) {
            QTRY_COMPARE(Playing(), !playing);
            QVERIFY(x_.Key(key));
            QTRY_COMPARE(Playing(), playing);
        } else {
            QTRY_VERIFY(win_->isFullScreen());
            QVERIFY(x_.Key(key));
            QTRY_VERIFY(!win_->isFullScreen());
        }
        // Nothing else moved: the playing item is the one it was.
        if (target != QLatin1String("course row"))
            QCOMPARE(win_->CurrentItem(), static_cast<WContent*>(Row(e_.video)));
        if (target == QLatin1String("play button"))
            STEP(ClickPlayButton()); // it plays again for the next row
    }

    // Each test starts without a search open (a failed one may have left its field focused).
    void init()
    {
        if (!win_)
            return;
        for (WSPane* pane :
             {static_cast<WSPane*>(win_->Side()->Courses()), static_cast<WSPane*>(win_->Side()->Content())})
            if (pane && pane->CloseButton()->isVisible())
                QVERIFY(x_.Click(pane->CloseButton()));
    }

    // Return or Enter in a field does the field's work, and only that.
    void fieldReturn_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("key");
        for (const char* field : {"code field", "course search", "content search"})
            for (const char* key : {"Return", "KP_Enter"})
                QTest::addRow("%s, %s", field, key) << field << key;
    }

    void fieldReturn()
    {
        QFETCH(QString, field);
        QFETCH(QString, key);
        STEP(NormalScreen());
        QLineEdit* edit = nullptr;
        WSPane* pane = nullptr;
        if (field == QLatin1String("code field")) {
            STEP(ToCourses());
            QVERIFY(x_.Click(win_->Side()->Courses()->AddButton()));
            edit = win_->Side()->Courses()->Code()->Field();
        } else {
            if (field == QLatin1String("course search"))
                STEP(ToCourses());
            else
                STEP(ToCourse());
            pane = field == QLatin1String("course search") ? static_cast<WSPane*>(win_->Side()->Courses())
                                                           : static_cast<WSPane*>(win_->Side()->Content());
            QVERIFY(x_.Click(pane->SearchButton()));
            edit = pane->SearchField();
        }
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
        const QString text = pane ? QStringLiteral("zz") : QStringLiteral("NOPE");
        QVERIFY(x_.Type(text));
        QTRY_COMPARE(edit->text(), text);
        QVERIFY(x_.Key(key));
        QVERIFY(!win_->isFullScreen());
        if (pane) {
            // The search runs at once, not after the typing pause.
            QVERIFY(!pane->Timer().isActive());
            QVERIFY(!pane->Spinner()->isVisible());
            QVERIFY(x_.Click(pane->CloseButton()));
        } else {
            // The code went to the server, which has no such course: it says so under the field.
            WCode* code = win_->Side()->Courses()->Code();
            QTRY_VERIFY_WITH_TIMEOUT(code->Message()->isVisible(), 20000);
            code->Clear();
            QVERIFY(x_.Click(win_->Side()->Courses()->AddButton()));
        }
        QVERIFY(!win_->isFullScreen());
    }

    // A focus frame shows while the keyboard brought the focus, and goes with a click.
    void focusFrame_data()
    {
        QTest::addColumn<QString>("click");
        QTest::newRow("a click on the row Tab reached") << "row";
        QTest::newRow("a click hides the focused field") << "close search";
    }

    void focusFrame()
    {
        QFETCH(QString, click);
        STEP(NormalScreen());
        STEP(ToCourse());
        if (click == QLatin1String("row")) {
            for (int tabs = 0; tabs < 80 && !qobject_cast<WContent*>(QApplication::focusWidget()); ++tabs)
                QVERIFY(x_.Key(QStringLiteral("Tab")));
            auto* row = qobject_cast<WContent*>(QApplication::focusWidget());
            QVERIFY(row);
            QVERIFY2(Framed(), "no frame for the keyboard's focus");
            QVERIFY(x_.Click(row));
        } else {
            QVERIFY(x_.Click(win_->Side()->Content()->SearchButton()));
            QTRY_COMPARE(QApplication::focusWidget(),
                         static_cast<QWidget*>(win_->Side()->Content()->SearchField()));
            QVERIFY(x_.Click(win_->Side()->Content()->CloseButton()));
            QTRY_VERIFY(!win_->Side()->Content()->SearchField()->isVisible());
        }
        QCoreApplication::processEvents();
        QWidget* framed = Framed();
        QVERIFY2(!framed, framed ? framed->metaObject()->className() : "");
        // And the keys are the player's.
        const int volume = Volume();
        QVERIFY(x_.Key(QStringLiteral("Down")));
        QCOMPARE(Volume(), volume - 1);
    }

    // With the focus pause on, coming back resumes only what going away paused.
    void focusPause_data()
    {
        QTest::addColumn<bool>("learnerPaused");
        QTest::newRow("paused by going away") << false;
        QTest::newRow("paused by the learner") << true;
    }

    void focusPause()
    {
        QFETCH(bool, learnerPaused);
        Config::Get().ppause = true;
        STEP(NormalScreen());
        STEP(PlayVideo());
        if (learnerPaused) {
            QVERIFY(x_.Key(QStringLiteral("space")));
            QTRY_VERIFY(!Playing());
        }
        // Another program's window takes the focus, then the learner comes back.
        QWidget other;
        other.resize(200, 100);
        other.move(win_->geometry().topLeft() + QPoint(50, 50));
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        other.activateWindow();
        QTRY_VERIFY(!win_->isActiveWindow());
        QTRY_VERIFY(!Playing());
        other.hide();
        win_->activateWindow();
        QTRY_VERIFY(win_->isActiveWindow());
        if (learnerPaused) {
            QVERIFY(Holds([&] { return !Playing(); }, 1000));
            QVERIFY(x_.Key(QStringLiteral("space")));
        }
        QTRY_VERIFY(Playing());
        Config::Get().ppause = false;
    }

    // Over the picture the wheel steps the volume; a sideways turn leaves it.
    void sidewaysWheel_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("step");
        QTest::newRow("up") << 4 << 1;
        QTest::newRow("down") << 5 << -1;
        QTest::newRow("left") << 6 << 0;
        QTest::newRow("right") << 7 << 0;
    }

    void sidewaysWheel()
    {
        QFETCH(int, button);
        QFETCH(int, step);
        STEP(NormalScreen());
        STEP(PlayVideo());
        const int volume = Volume();
        QVERIFY(x_.Wheel(win_->Main(), button));
        QCOMPARE(Volume(), volume + step);
    }

    // Under a minute the time label reads as times; the tip over the seek bar tells the time
    // under the pointer beside its chapter; a key's new volume and rate show over the picture.
    void timesShown()
    {
        STEP(NormalScreen());
        STEP(ClickRow(e_.audio));
        QTRY_VERIFY_WITH_TIMEOUT(win_->CurrentItem() == Row(e_.audio) && Playing(), 30000);
        const QRegularExpression shortTime(QStringLiteral("^0:[01]\\d/0:12$"));
        QTRY_VERIFY_WITH_TIMEOUT(shortTime.match(win_->Main()->Foot()->Time()->text()).hasMatch(), 20000);
        QVERIFY2(shortTime.match(win_->Main()->Foot()->Time()->text()).hasMatch(),
                 qPrintable(win_->Main()->Foot()->Time()->text()));

        STEP(PlayVideo());
        WSlider* seek = win_->Main()->Foot()->Slider();
        for (const auto& [share, chapter] :
             {std::pair<double, QString>{0.25, QStringLiteral("Start")},
              std::pair<double, QString>{0.75, QStringLiteral("Second half")}}) {
            QVERIFY(x_.Move(win_->Main(), win_->Main()->rect().center()));
            QTRY_VERIFY(seek->isVisible());
            QVERIFY(x_.Move(seek, QPoint(int(seek->width() * share), seek->height() / 2)));
            const QRegularExpression tip(QStringLiteral("^(\\d):(\\d\\d)  ") +
                                         QRegularExpression::escape(chapter) + QLatin1Char('$'));
            QTRY_VERIFY_WITH_TIMEOUT(tip.match(QToolTip::text()).hasMatch(), 10000);
            const QRegularExpressionMatch time = tip.match(QToolTip::text());
            const int seconds = time.captured(1).toInt() * 60 + time.captured(2).toInt();
            QVERIFY2(std::abs(seconds - 120 * share) <= 4, qPrintable(QToolTip::text()));
        }

        const QLabel* notice = win_->Main()->Notice();
        const int volume = Volume();
        QVERIFY(x_.Key(QStringLiteral("Up")));
        QTRY_VERIFY(notice->isVisible());
        QCOMPARE(notice->text(), QStringLiteral("Volume %1%").arg(volume + 1));
        QCOMPARE(QApplication::widgetAt(notice->mapToGlobal(notice->rect().center())), notice);
        QVERIFY(x_.Key(QStringLiteral("bracketleft")));
        QCOMPARE(notice->text(), QStringLiteral("Rate 0.9x"));
        QVERIFY(x_.Key(QStringLiteral("bracketright")));
        QCOMPARE(notice->text(), QStringLiteral("Rate 1.0x"));
        // It shows for a moment only.
        QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), 10000);
    }

    // The sidebar button over a page lies outside it: no answer, button or line goes under it.
    void sidebarButton_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QSize>("size");
        QTest::newRow("text page") << "text" << QSize(900, 600);
        QTest::newRow("exam page") << "exam" << QSize(900, 600);
        QTest::newRow("exam page, window made small") << "exam" << QSize(500, 420);
    }

    void sidebarButton()
    {
        QFETCH(QString, page);
        QFETCH(QSize, size);
        STEP(NormalScreen());
        const QByteArray id = page == QLatin1String("text") ? e_.welcome : e_.exam;
        STEP(ClickRow(id));
        QTRY_COMPARE(win_->CurrentItem(), Row(id));
        win_->resize(size);
        QTRY_COMPARE(win_->size(), size);
        QWidget* view = page == QLatin1String("text") ? static_cast<QWidget*>(win_->Main()->Text())
                                                      : static_cast<QWidget*>(win_->Main()->Exam());
        BButton* side = win_->Main()->SideButton();
        QTRY_VERIFY(view->isVisible() && side->isVisible());
        QVERIFY2(!view->geometry().intersects(side->geometry()),
                 qPrintable(QStringLiteral("page %1,%2 %3x%4, button %5,%6")
                                .arg(view->x())
                                .arg(view->y())
                                .arg(view->width())
                                .arg(view->height())
                                .arg(side->x())
                                .arg(side->y())));
        // Scrolled to its end, the page's last line is on screen, and the button is where it shows.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(view))
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        const QPoint corner = view->mapToGlobal(QPoint(view->width() - 20, view->height() - 5));
        QVERIFY(view->isAncestorOf(QApplication::widgetAt(corner)) || QApplication::widgetAt(corner) == view);
        QCOMPARE(QApplication::widgetAt(side->mapToGlobal(side->rect().center())),
                 static_cast<QWidget*>(side));
        if (!Screens::Folder().isEmpty() && page == QLatin1String("exam") && size == QSize(900, 600))
            win_->grab().save(QDir(Screens::Folder()).filePath(QStringLiteral("exam-sidebar-button.png")));
        win_->resize(900, 600);
    }
};

VARNIO_TEST_MAIN(TestKeys)
#include "tst_keys.moc"
