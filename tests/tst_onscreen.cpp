// What the learner sees on the real X display while using the window with the pointer and the
// keys, against the stand-in servers, a null sink and stand-ins of the desktop's power services
// on the session bus of this test: notices over the idle logo, bars that follow the pointer,
// titles that fit, pages clear of the head bar, the offline note, the wake requests, and a
// database that cannot be read. With VARNIO_SCREENS set, the update notice, the offline note
// and an elided title are saved there.
// ctest: platform=xcb
// ctest: timeout=900
// ctest: labels=slow;e2e
#include "support/BuiltProgram.h"
#include "support/CourseRows.h"
#include "support/DevServerFixture.h"
#include "support/E2eCourse.h"
#include "support/EnvVar.h"
#include "support/FakeInhibitor.h"
#include "support/Holds.h"
#include "support/Learner.h"
#include "support/SinkRecorder.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"
#include "support/TestMedia.h"

#include "app/Backoff.h"
#include "app/Build.h"
#include "app/Config.h"
#include "app/Database.h"
#include "app/Shell.h"
#include "app/Startup.h"
#include "app/WDialog.h"
#include "app/Win.h"
#include "course/BButton.h"
#include "course/BLoad.h"
#include "course/MError.h"
#include "course/MExam.h"
#include "course/MText.h"
#include "course/SCourse.h"
#include "course/WContent.h"
#include "course/WSegment.h"
#include "course/WSide.h"
#include "library/SCourses.h"
#include "library/WCourse.h"
#include "player/Decoder.h"
#include "player/LTime.h"
#include "player/MVideo.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WHead.h"
#include "player/WLoad.h"
#include "player/WLogo.h"
#include "player/WMain.h"
#include "player/WSlider.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QTranslator>

#include <cmath>
#include <memory>

namespace {

const QString kLongCourse =
    QStringLiteral("Learning with Varnio: streaming, caching, exams and everything around them");
const QString kLongVideo = QStringLiteral("Lecture video: how a course streams in while it plays");

QPoint Centre(const QWidget* widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

// The widget the learner sees at a point of the screen is this one or inside it.
bool OnTop(const QWidget* widget, const QPoint& global)
{
    for (QWidget* w = QApplication::widgetAt(global); w; w = w->parentWidget())
        if (w == widget)
            return true;
    return false;
}

// The source columns of TestMedia::Columns: black and white, each this many pixels wide.
constexpr int kColumn = 3;
constexpr int kColumnsWidth = 1280;

// What the screen shows across the middle of a picture of those columns, on one row over its
// centre half: how often the row turns from black to white or back, and the share of its
// pixels that are plainly black or white (a blurred picture of fine columns is grey).
struct Columns {
    int edges = 0;
    double share = 0;
};

Columns OnScreen(const QWidget* view)
{
    const QPoint from = view->mapToGlobal(QPoint(view->width() / 4, view->height() / 2));
    const QImage row = view->screen()->grabWindow(0, from.x(), from.y(), view->width() / 2, 1).toImage();
    Columns seen;
    int plain = 0, last = -1;
    for (int x = 0; x < row.width(); ++x) {
        const int grey = qGray(row.pixel(x, 0));
        const int tone = grey < 64 ? 0 : grey > 192 ? 1 : -1;
        if (tone < 0)
            continue;
        ++plain;
        if (last >= 0 && tone != last)
            ++seen.edges;
        last = tone;
    }
    seen.share = row.width() > 0 ? double(plain) / row.width() : 0;
    return seen;
}

// The columns are drawn at the view's own size: as many edges as the picture scaled to the
// view has over that row, and mostly black or white.
bool Sharp(const QWidget* view, QString* seen)
{
    const Columns columns = OnScreen(view);
    const double expected = (view->width() / 2) / (kColumn * double(view->width()) / kColumnsWidth);
    *seen = QStringLiteral("%1 edges where %2 were due, %3 of the pixels black or white")
                .arg(columns.edges)
                .arg(expected)
                .arg(columns.share);
    return std::abs(columns.edges - expected) <= 0.15 * expected && columns.share >= 0.6;
}

using Learner::Click;
using Learner::OpenDialog;

// The elided title fits its label, ends in an ellipsis and does not reach the widget beside it.
void CheckElided(const LElide* title, const QWidget* neighbour)
{
    const QString shown = title->Shown();
    QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
    QVERIFY(title->fontMetrics().horizontalAdvance(shown) <= title->contentsRect().width());
    QVERIFY(title->isVisible());
    // The label lies inside its parent, so nothing of it is cut off.
    QVERIFY(title->parentWidget()->rect().contains(title->geometry()));
    if (neighbour) {
        const QRect a(title->mapToGlobal(QPoint()), title->size());
        const QRect b(neighbour->mapToGlobal(QPoint()), neighbour->size());
        QVERIFY(!a.intersects(b));
        QVERIFY(OnTop(neighbour, Centre(neighbour)));
    }
}

// Counts the timer events a widget gets (the window's one-second tick among them).
class TimerTicks : public QObject {
public:
    explicit TimerTicks(QObject* watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Timer)
            ++count;
        return false;
    }
};

} // namespace

class TestOnScreen : public QObject {
    Q_OBJECT

    SinkRecorder sink_;
    std::unique_ptr<TempStorage> storage_;
    QTranslator translator_;
    bool translated_ = false;
    std::unique_ptr<DevServerFixture> fx_;
    E2eCourse e_;
    QByteArray columns_; // a video of fine columns
    std::unique_ptr<Win> win_;
    QString screens_;

    DevServer& Server() { return fx_->Server(); }

    void Language(const QString& language) { Learner::Language(&translator_, &translated_, language); }

    void NewWindow() { QVERIFY(Learner::NewWindow(&win_)); }

    void Shot(const QString& name)
    {
        if (screens_.isEmpty())
            return;
        QTest::qWait(400); // repaints after the last change
        QVERIFY(win_->grab().save(screens_ + QStringLiteral("/window-") + name + QStringLiteral(".png")));
    }

    WContent* Row(const QByteArray& id) { return Learner::Row(*win_, id); }
    void ClickRow(const QByteArray& id) { Learner::ClickRow(*win_, id); }
    void OpenCourse() { Learner::OpenCourse(*win_, e_.course.cid); }

    int Position() { return win_->Main()->Foot()->Slider()->value(); }

    bool Playing(const QByteArray& id)
    {
        return win_->CurrentItem() && win_->CurrentItem()->id == id && Position() >= 1 &&
               !win_->Main()->Error()->isVisible();
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void updateNotices_data();
    void updateNotices();
    void offlineNotice();
    void spinnerFont();
    void wakeRequests();
    void barsFollowPointer();
    void pagesClearOfHead();
    void textPageFits();
    void pausedPictureSharp();
    void elidedTitles_data();
    void elidedTitles();
    void brokenDatabase();
};

void TestOnScreen::initTestCase()
{
    VARNIO_SKIP_WITHOUT_SINK();
    QVERIFY2(BuiltProgram::OnRealDisplay(), "needs the X display of scripts/services.sh");
    QVERIFY2(sink_.Ok(), qPrintable(sink_.Error()));
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs the session bus of scripts/services.sh");
    screens_ = qEnvironmentVariable("VARNIO_SCREENS");

    // The start-up of main, in its order.
    Learner::StartUp();
    storage_ = std::make_unique<TempStorage>();
    QVERIFY(storage_->OpenDatabase());
    Language(QStringLiteral("English"));
    QVERIFY(translated_);
    sink_.Choose();

    fx_ = std::make_unique<DevServerFixture>();
    QVERIFY2(fx_->Ok(), qPrintable(Server().ErrorString()));
    QString error;
    QVERIFY2(E2eCourse::Install(Server(), &e_, &error), qPrintable(error));
    // Names longer than a narrow window has room for.
    e_.course.info.insert(QStringLiteral("name"), kLongCourse);
    QJsonObject video = e_.course.data.at(0).toObject();
    video.insert(QStringLiteral("name"), kLongVideo);
    e_.course.data.replace(0, video);
    const QByteArray columns = TestMedia::Bytes(TestMedia::Columns);
    QVERIFY2(!columns.isEmpty(), qPrintable(TestMedia::Error()));
    columns_ = DevServer::RandomId();
    e_.course.data.insert(1, QJsonObject{{QStringLiteral("_id"), QString::fromLatin1(columns_.toHex())},
                                         {QStringLiteral("type"), QStringLiteral("vid")},
                                         {QStringLiteral("name"), QStringLiteral("Fine columns")},
                                         {QStringLiteral("desc"), QStringLiteral("Sharp at every size.")},
                                         {QStringLiteral("stat"), 1},
                                         {QStringLiteral("time"), 12000},
                                         {QStringLiteral("size"), QJsonArray{columns.size(), 0}},
                                         {QStringLiteral("cdn"), QJsonArray{1, 0}}});
    Server().AddMedia(e_.course.lid, e_.course.cid, E2eCourse::File(columns_), columns);
    Server().AddCourse(e_.course);
    // In the library with its document, as after an earlier run.
    CourseRows::Add(e_.course.lid, e_.course.cid, e_.course.info, &e_.course.data, e_.course.sync);
}

void TestOnScreen::cleanupTestCase()
{
    win_.reset();
    fx_.reset();
    if (translated_)
        QApplication::removeTranslator(&translator_);
}

void TestOnScreen::updateNotices_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("sidebar");
    QTest::addColumn<QString>("shot");
    QTest::newRow("update required") << QByteArray("34-35")
                                     << QCoreApplication::translate("MError", "App UpReq.") << false
                                     << "update-required";
    QTest::newRow("newer version") << QByteArray("30-35")
                                   << QCoreApplication::translate("MError", "App UpNew.") << true
                                   << QString();
}

void TestOnScreen::updateNotices()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, message);
    QFETCH(bool, sidebar);
    QFETCH(QString, shot);
    // The program starts with an empty library: the idle logo fills the main area when the
    // answer of the update check arrives.
    Server().SetUpdateReply(reply);
    NewWindow();
    MError* error = win_->Main()->Error();
    QTRY_VERIFY_WITH_TIMEOUT(error->isVisible(), 20000);
    QVERIFY(win_->Main()->Logo()->isVisible());
    QLabel* text = nullptr;
    for (QLabel* label : error->findChildren<QLabel*>())
        if (label->text() == message)
            text = label;
    QVERIFY(text);
    // The notice is what the learner sees, over the logo.
    QVERIFY(OnTop(text, Centre(text)));
    QVERIFY(OnTop(error, win_->Main()->mapToGlobal(win_->Main()->rect().center())));
    QCOMPARE(win_->Side()->isVisible(), sidebar);
    if (!shot.isEmpty())
        Shot(shot);
    win_.reset();
    Server().SetUpdateReply(QByteArray::number(Build::BuildNumber) + '-' +
                            QByteArray::number(Build::BuildNumber));
}

void TestOnScreen::offlineNotice()
{
    // Quick retries, so that the network's return is noticed within the test.
    Backoff::SetDelays(300, 1200);
    NewWindow();
    SCourse* pane = win_->Side()->Content();
    {
        // Nothing listens where the course server should be.
        EnvVar gone("VARNIO_SERVICE_HOST", "127.0.0.1:9");
        OpenCourse();
        // The stored course shows with a quiet note over its rows, not an error over the area.
        QTRY_VERIFY_WITH_TIMEOUT(pane->OfflineNotice()->isVisible(), 10000);
        QVERIFY(OnTop(pane->OfflineLabel(), Centre(pane->OfflineLabel())));
        QCOMPARE(pane->OfflineLabel()->text(), QStringLiteral("Offline: showing the saved course"));
        QVERIFY(!win_->Main()->Error()->isVisible());
        QVERIFY(Row(e_.video));
        win_->resize(900, 600);
        Shot(QStringLiteral("offline"));

        // The learner closes it.
        const QPoint where = Centre(pane->OfflineLabel());
        Click(pane->OfflineClose());
        QTRY_VERIFY(!pane->OfflineNotice()->isVisible());
        QVERIFY(!OnTop(pane->OfflineNotice(), where));

        // Opened again, still offline: the note is back.
        Click(pane->BackButton());
        OpenCourse();
        QTRY_VERIFY_WITH_TIMEOUT(pane->OfflineNotice()->isVisible(), 10000);
    }
    // The network returns: the refresh is asked again without a word, and the note goes.
    const int refreshes = Server().Refreshes().size();
    QTRY_VERIFY_WITH_TIMEOUT(!pane->OfflineNotice()->isVisible(), 20000);
    QVERIFY(Server().Refreshes().size() > refreshes);
    QVERIFY(!win_->Main()->Error()->isVisible());
    win_.reset();
    Backoff::SetDelays(30000, 600000);
}

void TestOnScreen::spinnerFont()
{
    // The percentage is drawn in the interface font, as every label is.
    const QColor back(QStringLiteral("#123"));
    WLoad spinner(nullptr, 80, 9, 14, QColor(QStringLiteral("#0c2c96")), back);
    spinner.SetProgress(0.5);
    QVERIFY(QTest::qWaitForWindowExposed(&spinner));
    const QRect middle(spinner.width() / 2 - 18, spinner.height() / 2 - 10, 36, 20);
    const QImage drawn = spinner.grab().toImage().copy(middle).convertToFormat(QImage::Format_RGB32);

    QImage expected(spinner.size() * spinner.devicePixelRatioF(), QImage::Format_RGB32);
    expected.setDevicePixelRatio(spinner.devicePixelRatioF());
    expected.fill(back);
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font(QStringLiteral("klfont"));
        font.setPixelSize(14);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(QStringLiteral("#FFF")));
        painter.drawText(QRect(QPoint(), spinner.size()), Qt::AlignCenter, QStringLiteral("50%"));
    }
    QCOMPARE(drawn, expected.copy(middle));
}

void TestOnScreen::barsFollowPointer()
{
    NewWindow();
    OpenCourse();
    ClickRow(e_.video);
    QTRY_VERIFY_WITH_TIMEOUT(Playing(e_.video), 30000);
    WMain* main = win_->Main();
    QWidget* view = main->VideoWidget();
    QVERIFY(view && view->isVisible());

    // The pointer rests on the picture: the bars hide after a few seconds.
    QTest::mouseMove(view, view->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(!main->Foot()->isVisible() && !main->Head()->isVisible(), 20000);
    // A small movement brings both back, and what is under the pointer is the bar again.
    QTest::mouseMove(view, view->rect().center() + QPoint(6, 4));
    QTRY_VERIFY_WITH_TIMEOUT(main->Foot()->isVisible() && main->Head()->isVisible(), 10000);
    WSlider* seek = main->Foot()->Slider();
    QVERIFY(OnTop(seek, Centre(seek)));

    // Hidden again, then the pointer comes to rest on the volume slider: the bars come back
    // and stay while it rests there, seconds of playing later.
    QTRY_VERIFY_WITH_TIMEOUT(!main->Foot()->isVisible(), 20000);
    // The volume button opens its slider under the pointer.
    WGain* gain = main->Foot()->Gain();
    QTest::mouseMove(gain, QPoint(21, 21));
    QTRY_VERIFY_WITH_TIMEOUT(main->Foot()->isVisible(), 10000);
    QSlider* volume = gain->Slider();
    QTRY_VERIFY_WITH_TIMEOUT(volume->isVisible(), 10000);
    QTest::mouseMove(volume, volume->rect().center());
    const int from = Position();
    QTRY_VERIFY_WITH_TIMEOUT(Position() >= from + 6, 30000);
    QVERIFY(main->Foot()->isVisible() && main->Head()->isVisible());
    QVERIFY(OnTop(volume, Centre(volume)));

    // The same on the head bar.
    QTest::mouseMove(main->Head(), main->Head()->rect().center());
    const int later = Position();
    QTRY_VERIFY_WITH_TIMEOUT(Position() >= later + 6, 30000);
    QVERIFY(main->Head()->isVisible());
    win_->CloseItem(false, true);
}

void TestOnScreen::pagesClearOfHead()
{
    if (!win_)
        NewWindow();
    if (!win_->IsCourseOpen())
        OpenCourse();
    WMain* main = win_->Main();
    WHead* head = main->Head();
    const int headBottom = head->mapToGlobal(QPoint(0, head->height())).y();

    // The text page: its heading and its first lines are not under the head bar's gradient.
    ClickRow(e_.welcome);
    MText* text = main->Text();
    QTRY_VERIFY_WITH_TIMEOUT(text->isVisible(), 10000);
    QVERIFY(head->isVisible());
    const QPoint pageTop = text->viewport()->mapToGlobal(QPoint(text->viewport()->width() / 2, 1));
    QVERIFY(pageTop.y() >= headBottom);
    QVERIFY(OnTop(text->viewport(), pageTop));
    // The heading's first line sits in the page, under the bar.
    const QRectF heading = text->document()->documentLayout()->blockBoundingRect(text->document()->begin());
    QVERIFY(text->viewport()->mapToGlobal(heading.topLeft().toPoint()).y() >= headBottom);

    // The exam's rules the same.
    ClickRow(e_.exam);
    MExam* exam = main->Exam();
    QTRY_VERIFY_WITH_TIMEOUT(exam->isVisible(), 10000);
    QVERIFY(head->isVisible());
    const QPoint examTop = exam->viewport()->mapToGlobal(QPoint(exam->viewport()->width() / 2, 1));
    QVERIFY(examTop.y() >= headBottom);
    QVERIFY(OnTop(exam->viewport(), examTop));
}

void TestOnScreen::textPageFits()
{
    if (!win_)
        NewWindow();
    if (!win_->IsCourseOpen())
        OpenCourse();
    // A main area narrower than the page's picture (960 px): the picture shrinks, and the page
    // with it stays inside the view, so nothing scrolls sideways or is cut off.
    win_->resize(1200, 700);
    const QString folder = CourseRows::Read(e_.course.lid, e_.course.cid).path;
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder + QStringLiteral("/data/welcome.png")), 20000);
    ClickRow(e_.welcome);
    MText* text = win_->Main()->Text();
    QTRY_VERIFY_WITH_TIMEOUT(text->isVisible(), 10000);
    for (int width : {1200, 900, 700}) {
        win_->resize(width, 700);
        // Beside the sidebar of 350 px.
        QTRY_COMPARE_WITH_TIMEOUT(text->width(), width - 353, 10000);
        QCoreApplication::processEvents();
        QCOMPARE(text->horizontalScrollBar()->maximum(), 0);
        QVERIFY2(text->document()->size().width() <= text->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2")
                                .arg(text->document()->size().width())
                                .arg(text->viewport()->width())));
        // The picture's green reaches from its left to its right edge inside the view.
        const QImage page = text->viewport()->grab().toImage();
        int left = -1, right = -1;
        for (int y = 0; y < page.height() && left < 0; y += 2)
            for (int x = 0; x < page.width(); ++x)
                if (page.pixelColor(x, y) == QColor(0x00, 0x69, 0x5c)) {
                    if (left < 0)
                        left = x;
                    right = x;
                }
        QVERIFY(left > 0 && right < page.width() - 1);
    }
}

void TestOnScreen::pausedPictureSharp()
{
    // A window of its own: the last one let its engine go with its video.
    NewWindow();
    OpenCourse();
    // A narrow window beside the sidebar: the picture is a fifth of the video's width, too
    // small to show its columns.
    win_->resize(651, 560);
    ClickRow(columns_);
    QTRY_VERIFY_WITH_TIMEOUT(Playing(columns_), 30000);
    QWidget* view = win_->Main()->VideoWidget();
    QVERIFY(view && view->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(OnScreen(view).share < 0.2, 10000);

    // The learner pauses, then makes the window large.
    QTest::keyClick(win_.get(), Qt::Key_Space);
    const int paused = Position();
    QVERIFY(Holds([&] { return Position() <= paused + 1; }, 1500));
    win_->resize(1800, 1000);
    QTRY_VERIFY_WITH_TIMEOUT(view->width() > 1200, 10000);
    // The held picture is drawn again for the new size: every column shows, black and white.
    QString seen;
    QTRY_VERIFY2_WITH_TIMEOUT(Sharp(view, &seen), qPrintable(seen), 10000);
    QVERIFY(Holds([&] { return Position() <= paused + 1; }, 500));

    // Back to the narrow window and larger again while paused, then played on: the picture is
    // the one made for each size.
    win_->resize(651, 560);
    QTRY_VERIFY_WITH_TIMEOUT(view->width() < 400, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(OnScreen(view).share < 0.2, 10000);
    win_->resize(1300, 800);
    QTRY_VERIFY_WITH_TIMEOUT(view->width() > 800 && view->width() < 1000, 10000);
    QTRY_VERIFY2_WITH_TIMEOUT(Sharp(view, &seen), qPrintable(seen), 10000);
    QTest::keyClick(win_.get(), Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(Position() >= paused + 2, 20000);
    QTRY_VERIFY2_WITH_TIMEOUT(Sharp(view, &seen), qPrintable(seen), 10000);
    win_->CloseItem(false, true);
}

void TestOnScreen::elidedTitles_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("left to right") << "English";
    QTest::newRow("right to left") << "Farsi";
}

void TestOnScreen::elidedTitles()
{
    QFETCH(QString, language);
    win_.reset();
    Language(language);
    NewWindow();
    // Just wide enough for the sidebar beside the main area.
    win_->resize(651, 560);
    OpenCourse();
    SCourse* pane = win_->Side()->Content();
    QTRY_VERIFY_WITH_TIMEOUT(pane->Title()->isVisible(), 10000);
    BButton* search = nullptr;
    for (BButton* button : pane->TitleRow()->findChildren<BButton*>())
        if (button->IconName() == QLatin1String("search"))
            search = button;
    QVERIFY(search);
    QCOMPARE(pane->Title()->text(), Shell::TitleMetrics().elidedText(kLongCourse, Qt::ElideRight, 2300));
    CheckElided(pane->Title(), search);
    if (QTest::currentTestFailed())
        return;

    ClickRow(e_.video);
    QTRY_VERIFY_WITH_TIMEOUT(Playing(e_.video), 30000);
    WFoot* foot = win_->Main()->Foot();
    QTest::mouseMove(foot, foot->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(foot->isVisible(), 10000);
    CheckElided(foot->Title(), foot->Time());
    if (language == QLatin1String("English"))
        Shot(QStringLiteral("elided-title"));

    // Wider, the whole title shows.
    win_->resize(1400, 700);
    QTRY_VERIFY_WITH_TIMEOUT(foot->Title()->Shown() == foot->Title()->text(), 10000);
    win_->CloseItem(false, true);
    win_.reset();
    Language(QStringLiteral("English"));
}

void TestOnScreen::wakeRequests()
{
    FakeDesktop desktop;
    QVERIFY(desktop.Ok());
    NewWindow();
    OpenCourse();
    // Up and idle on the course: nothing keeps the computer awake. After a few ticks of the
    // window's one-second timer, a call to the stand-ins arrives after anything the window
    // sent before it.
    TimerTicks ticks(win_.get());
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count >= 3, 20000);
    QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                       QStringLiteral("/org/freedesktop/ScreenSaver"),
                                       QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")),
        QDBus::BlockWithGui);
    QCoreApplication::processEvents();
    QCOMPARE(desktop.power.calls, QStringList());
    QCOMPARE(desktop.screen.calls, QStringList());

    // A video plays: the system and the display stay awake.
    ClickRow(e_.video);
    QTRY_VERIFY_WITH_TIMEOUT(Playing(e_.video), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(desktop.power.calls, QStringList{"Inhibit 1 1"}, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(desktop.screen.calls, QStringList{"Inhibit 1 1"}, 10000);
    // Paused with the space key: both go.
    win_->activateWindow();
    QTest::keyClick(win_.get(), Qt::Key_Space);
    QTRY_COMPARE_WITH_TIMEOUT(desktop.power.calls, (QStringList{"Inhibit 1 1", "UnInhibit 200"}), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(desktop.screen.calls, (QStringList{"Inhibit 1 1", "UnInhibit 100"}), 10000);

    // An audio lecture: the system only.
    ClickRow(e_.audio);
    QTRY_VERIFY_WITH_TIMEOUT(Playing(e_.audio), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(desktop.power.calls.size(), 3, 10000);
    QCOMPARE(desktop.power.calls.last(), QStringLiteral("Inhibit 1 1"));
    QCOMPARE(desktop.screen.calls.size(), 2);

    // Closing the window with its button lets go before the program ends.
    win_->Main()->Activity(true);
    Click(win_->Main()->Head()->Close());
    QTRY_VERIFY_WITH_TIMEOUT(!win_->isVisible(), 10000);
    win_.reset();
    QTRY_COMPARE_WITH_TIMEOUT(desktop.power.calls.last(), QStringLiteral("UnInhibit 201"), 10000);
    QCOMPARE(desktop.screen.calls.size(), 2);
}

void TestOnScreen::brokenDatabase()
{
    win_.reset();
    storage_.reset();
    // A data folder whose kl5.db is no database at all.
    TempStorage storage;
    QVERIFY(QDir().mkpath(Database::StorageFolder()));
    const QByteArray garbage(4096, 'x');
    {
        QFile file(Database::StorageFolder() + QStringLiteral("kl5.db"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    // The start-up of main: no language question, as if this were a first run.
    EnvVar language("VARNIO_DEFAULT_LANGUAGE", "English");
    QVERIFY(Database::Open());
    Config::Load();
    bool asked = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&asked] {
        if (QApplication::activeModalWidget()) {
            asked = true;
            QApplication::activeModalWidget()->close();
        }
    });
    watch.start(50);
    Startup::SettleLanguage();
    watch.stop();
    QVERIFY(!asked);
    if (translated_)
        QApplication::removeTranslator(&translator_);
    translated_ = Startup::ApplyLanguage(&translator_);
    NewWindow();

    // The window reports the failure with SQLite's own reason and says the old file is kept.
    QTRY_VERIFY_WITH_TIMEOUT(OpenDialog(), 10000);
    WDialog* dialog = OpenDialog();
    auto* label = qobject_cast<QLabel*>(dialog->Body());
    QVERIFY(label);
    QVERIFY2(label->text().contains(QStringLiteral("file is not a database")), qPrintable(label->text()));
    QVERIFY(label->text().contains(QStringLiteral("Database error 2 occurred.")));
    QVERIFY(label->text().contains(QDir::toNativeSeparators(Database::StorageFolder())));
    QVERIFY(OnTop(label, Centre(label)));

    // Reset the Program: the old file stays beside the new one under a dated name.
    int restarts = 0;
    Database::SetRestart([&restarts] { ++restarts; });
    QPushButton* reset = nullptr;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Reset the Program"))
            reset = button;
    QVERIFY(reset);
    Click(reset);
    QTRY_COMPARE(restarts, 1);
    const QStringList kept =
        QDir(Database::StorageFolder()).entryList({QStringLiteral("kl5@*.db")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^kl5@\\d{4}-\\d{2}-\\d{2}-\\d{2}-\\d{2}\\.db$"))
                .match(kept.first())
                .hasMatch());
    QFile copy(Database::StorageFolder() + kept.first());
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), garbage);
    QVERIFY(!QFile::exists(Database::StorageFolder() + QStringLiteral("kl5.db")));
    win_.reset();
    Config::Unload();
}

VARNIO_TEST_MAIN(TestOnScreen)
#include "tst_onscreen.moc"
