// The main window: sidebar placement, keys and mouse, items and their guards, watched runs
// and their report, the rate notice; then the real engine against the stand-in server.
// ctest: timeout=600
// ctest: platform=xcb
#include "support/CourseRows.h"
#include "support/DevServerFixture.h"
#include "support/Dialogs.h"
#include "support/EngineProbe.h"
#include "support/Menus.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"
#include "support/TestMedia.h"
#include "support/XInput.h"

#include "app/CallQueue.h"
#include "app/Config.h"
#include "app/WDialog.h"
#include "app/Win.h"
#include "course/BLoad.h"
#include "course/MError.h"
#include "course/MExam.h"
#include "course/MText.h"
#include "course/SCourse.h"
#include "course/WContent.h"
#include "course/WSegment.h"
#include "course/WSide.h"
#include "library/SCourses.h"
#include "player/CacheFile.h"
#include "player/Decoder.h"
#include "player/LTime.h"
#include "player/Player.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "player/WSlider.h"

#include <QGridLayout>
#include <QLabel>
#include <QNetworkReply>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

QString Hex(const QByteArray& id)
{
    return QString::fromLatin1(id.toHex());
}

QJsonObject Item(const char* type, const char* name, const QByteArray& id)
{
    return QJsonObject{{QStringLiteral("_id"), Hex(id)},
                       {QStringLiteral("type"), QLatin1String(type)},
                       {QStringLiteral("name"), QLatin1String(name)},
                       {QStringLiteral("stat"), 1}};
}

QJsonObject Media(const char* type, const char* name, const QByteArray& id, int seconds, int size)
{
    QJsonObject media = Item(type, name, id);
    media.insert(QStringLiteral("time"), seconds * 1000);
    media.insert(QStringLiteral("size"), QJsonArray{size, 0});
    media.insert(QStringLiteral("cdn"), QJsonArray{1, 0});
    return media;
}

// A course of a segment holding a video, an audio lecture, a text page, a prerequisite exam and
// a video behind it; the stand-in server knows it, the library holds it.
struct Setup {
    TempStorage storage;
    std::unique_ptr<DevServerFixture> fx;
    std::unique_ptr<Win> win;
    DevServer::Course course;
    QByteArray video = DevServer::RandomId();
    QByteArray audio = DevServer::RandomId();
    QByteArray text = DevServer::RandomId();
    QByteArray exam = DevServer::RandomId();
    QByteArray locked = DevServer::RandomId();
    const char* partName = "Part";
    const char* pageName = "Page";

    // With payload the video's media is served by the content network.
    bool Start(const QByteArray& payload = QByteArray())
    {
        if (!storage.OpenDatabase())
            return false;
        Config::Get().pratea = true; // no rate notice unless a test asks for it
        fx = std::make_unique<DevServerFixture>();
        if (!fx->Ok())
            return false;
        course = DevServer::SampleCourse();
        QJsonObject gate = Item("exm", "Gate", exam);
        gate.insert(QStringLiteral("exam"), QJsonObject{{QStringLiteral("mark"), 50},
                                                        {QStringLiteral("time"), 0},
                                                        {QStringLiteral("wait"), 0},
                                                        {QStringLiteral("preq"), 1},
                                                        {QStringLiteral("online"), 0}});
        gate.insert(QStringLiteral("items"),
                    QJsonArray{QJsonObject{
                        {QStringLiteral("_id"), Hex(DevServer::RandomId())},
                        {QStringLiteral("desc"), QStringLiteral("One?")},
                        {QStringLiteral("opts"), QJsonArray{QStringLiteral("a"), QStringLiteral("b")}}}});
        QJsonObject page = Item("txt", pageName, text);
        page.insert(QStringLiteral("text"), QStringLiteral("<p>Hello</p>"));
        course.data = QJsonArray{Item("seg", partName, DevServer::RandomId()),
                                 Media("vid", "Video", video, 120, payload.size()),
                                 Media("aud", "Audio", audio, 12, 1000),
                                 page,
                                 gate,
                                 Media("vid", "Locked", locked, 12, 1000)};
        fx->Server().AddCourse(course);
        if (!payload.isEmpty())
            fx->Server().AddMedia(course.lid, course.cid, CacheFile::FileName(video, false), payload);
        CourseRows::Add(course.lid, course.cid, course.info, &course.data, course.sync);
        win = std::make_unique<Win>();
        return CourseRows::Open(*win, course.lid, course.cid) && win->IsCourseOpen();
    }

    WContent* Row(const QByteArray& id) const
    {
        for (WContent* row : win->Side()->Content()->findChildren<WContent*>())
            if (row->id == id)
                return row;
        return nullptr;
    }

    ~Setup()
    {
        Dialogs::CloseAll();
        win.reset();
        fx.reset();
    }
};

// Keeps the engine's thread busy, so item opens queue up behind it and nothing plays; the
// window hears only what the test emits in the engine's name.
class EngineHold {
public:
    explicit EngineHold(Decoder* decoder) : calls_(new CallQueue)
    {
        calls_->moveToThread(decoder);
        // The engine's thread holds the gate too: it may still be leaving it after the release.
        calls_->Post([gate = gate_] {
            std::unique_lock<std::mutex> lock(gate->mutex);
            while (!gate->open)
                gate->opened.wait(lock);
        });
    }
    ~EngineHold()
    {
        {
            std::lock_guard<std::mutex> lock(gate_->mutex);
            gate_->open = true;
            gate_->opened.notify_all();
        }
        calls_->deleteLater();
    }

private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
    CallQueue* calls_;
};

int GridRow(Win& win)
{
    auto* grid = qobject_cast<QGridLayout*>(win.layout());
    int row = -1, column = -1, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(win.Side()), &row, &column, &rows, &columns);
    return row * 10 + column;
}

QString ErrorText(Win& win)
{
    MError* error = win.Main()->Error();
    return error->isVisible() ? error->MessageLabel()->text() : QString();
}

void Deliver(Win& win)
{
    QCoreApplication::sendPostedEvents(&win, QEvent::MetaCall);
}

QList<QByteArray> Stored()
{
    QList<QByteArray> bodies;
    QSqlQuery query(QStringLiteral("SELECT body FROM uploads ORDER BY id"));
    while (query.next())
        bodies << query.value(0).toByteArray();
    return bodies;
}

QVariant StoredPosition(const QByteArray& id)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT num FROM metas WHERE id = ? AND key = 0"));
    query.addBindValue(id);
    return query.exec() && query.next() ? query.value(0) : QVariant();
}

void SendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, const QPoint& global)
{
    QMouseEvent event(type, target->mapFromGlobal(global), global, button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

class TestWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qRegisterMetaType<QNetworkReply*>(); }
    void placement_data();
    void placement();
    void sliderKeys_data();
    void sliderKeys();
    void fullScreenKeys();
    void mouse();
    void watchedRuns_data();
    void watchedRuns();
    void rateNotice();
    void examGuard();
    void prerequisite();
    void pendingOpens();
    void engineError();
    void closeWithItemOpen();
    void playing();
    void quickJumps_data();
    void quickJumps();
    void deleteCache();
    void deleteFileOpenItem_data();
    void deleteFileOpenItem();
    void titlesAreText();
};

void TestWindow::placement_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("cell"); // row * 10 + column
    QTest::addColumn<int>("maxWidth");
    QTest::newRow("640: under") << 640 << 10 << QWIDGETSIZE_MAX;
    QTest::newRow("650: under") << 650 << 10 << QWIDGETSIZE_MAX;
    QTest::newRow("651: beside") << 651 << 1 << 350;
    QTest::newRow("900: beside") << 900 << 1 << 350;
}

void TestWindow::placement()
{
    QFETCH(int, width);
    QFETCH(int, cell);
    QFETCH(int, maxWidth);
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    Win win;
    QCOMPARE(win.size(), QSize(900, 600));
    QCOMPARE(GridRow(win), 1);
    // From the other placement, so the change is what is tested.
    win.resize(width > 650 ? 640 : 900, 500);
    win.resize(width, 500);
    QTRY_COMPARE(win.width(), width);
    QCOMPARE(GridRow(win), cell);
    QCOMPARE(win.Side()->maximumWidth(), maxWidth);
    // The size grip stays in the bottom-right corner.
    auto* grip = win.findChild<QSizeGrip*>();
    QVERIFY(grip);
    QCOMPARE(grip->geometry().bottomRight(), win.rect().bottomRight());
}

void TestWindow::sliderKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("rate"); // the rate slider, else the volume slider
    QTest::addColumn<int>("change");
    QTest::newRow("[") << int(Qt::Key_BracketLeft) << true << -1;
    QTest::newRow("]") << int(Qt::Key_BracketRight) << true << 1;
    QTest::newRow("Up") << int(Qt::Key_Up) << false << 1;
    QTest::newRow("Down") << int(Qt::Key_Down) << false << -1;
}

void TestWindow::sliderKeys()
{
    QFETCH(int, key);
    QFETCH(bool, rate);
    QFETCH(int, change);
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    Config::Get().pratea = true;
    Win win;
    WFoot* foot = win.Main()->Foot();
    QSlider* slider = rate ? static_cast<QSlider*>(foot->RateControl()->Slider())
                           : static_cast<QSlider*>(foot->Gain()->Slider());
    const int before = slider->value();
    QTest::keyClick(&win, Qt::Key(key));
    QCOMPARE(slider->value(), before + change);
    QCOMPARE(rate ? Config::Get().prate : Config::Get().pgain, before + change);
    if (rate)
        QCOMPARE(foot->RateControl()->Label()->text(), WRate::Text(before + change));
}

void TestWindow::fullScreenKeys()
{
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    Win win;
    QTest::keyClick(&win, Qt::Key_Escape);
    QVERIFY(!win.isFullScreen());
    QTest::keyClick(&win, Qt::Key_Return);
    QVERIFY(win.isFullScreen());
    QTest::keyClick(&win, Qt::Key_Return);
    QVERIFY(!win.isFullScreen());
    QTest::keyClick(&win, Qt::Key_Enter);
    QVERIFY(win.isFullScreen());
    QTest::keyClick(&win, Qt::Key_Escape);
    QVERIFY(!win.isFullScreen());
}

void TestWindow::mouse()
{
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    Win win;
    WMain* area = win.Main();

    // Middle click toggles full screen.
    QTest::mouseClick(area, Qt::MiddleButton);
    QVERIFY(win.isFullScreen());
    QTest::mouseClick(area, Qt::MiddleButton);
    QVERIFY(!win.isFullScreen());

    // A left drag moves a normal window.
    win.move(100, 100);
    QTRY_COMPARE(win.pos(), QPoint(100, 100));
    const QPoint start = area->mapToGlobal(QPoint(50, 50));
    SendMouse(area, QEvent::MouseButtonPress, Qt::LeftButton, start);
    SendMouse(area, QEvent::MouseMove, Qt::LeftButton, start + QPoint(30, 20));
    SendMouse(area, QEvent::MouseMove, Qt::LeftButton, start + QPoint(40, 25));
    SendMouse(area, QEvent::MouseButtonRelease, Qt::LeftButton, start + QPoint(40, 25));
    QTRY_COMPARE(win.pos(), QPoint(140, 125));
    // Moves after the release do nothing.
    SendMouse(area, QEvent::MouseMove, Qt::NoButton, start + QPoint(90, 90));
    QCOMPARE(win.pos(), QPoint(140, 125));

    // Not a maximised one.
    win.showMaximized();
    QTRY_VERIFY(win.isMaximized());
    const QPoint maximised = win.pos();
    const QPoint from = area->mapToGlobal(QPoint(50, 50));
    SendMouse(area, QEvent::MouseButtonPress, Qt::LeftButton, from);
    SendMouse(area, QEvent::MouseMove, Qt::LeftButton, from + QPoint(30, 20));
    SendMouse(area, QEvent::MouseButtonRelease, Qt::LeftButton, from + QPoint(30, 20));
    QCOMPARE(win.pos(), maximised);
    win.showNormal();

    // The wheel steps the volume.
    WSlider* gain = area->Foot()->Gain()->Slider();
    const int volume = gain->value();
    for (const int delta : {120, 120, -120}) {
        QWheelEvent wheel(QPointF(50, 50), QPointF(area->mapToGlobal(QPoint(50, 50))), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(area, &wheel);
    }
    QCOMPARE(gain->value(), volume + 1);
}

void TestWindow::watchedRuns_data()
{
    // Stretches watched one second at a time; each begins with a jump, except one from 0 at the
    // start.
    QTest::addColumn<QList<int>>("stretches"); // from, to, from, to, ...
    QTest::addColumn<QList<int>>("runs");      // start, end, ... as reported (units of 5 s)
    QTest::newRow("0-47, jump to 120, on to 200") << QList<int>{0, 47, 120, 200} << QList<int>{0, 9, 24, 40};
    QTest::newRow("5 s stretches only") << QList<int>{0, 5, 100, 105} << QList<int>{};
    QTest::newRow("6 s, then 3 s") << QList<int>{0, 6, 50, 53} << QList<int>{0, 1};
    QTest::newRow("rounding") << QList<int>{3, 13, 37, 48} << QList<int>{1, 3, 7, 10};
    QTest::newRow("jump back") << QList<int>{100, 130, 20, 40} << QList<int>{20, 26, 4, 8};
}

void TestWindow::watchedRuns()
{
    QFETCH(QList<int>, stretches);
    QFETCH(QList<int>, runs);
    Setup s;
    QVERIFY(s.Start());
    Win& win = *s.win;
    EngineHold hold(win.Engine());
    WContent* video = s.Row(s.video);
    QVERIFY(video);
    win.OpenItem(video);
    QCOMPARE(win.CurrentItem(), video);

    emit win.Engine()->Playing(-1);
    for (int i = 0; i < stretches.size(); i += 2)
        for (int t = stretches[i]; t <= stretches[i + 1]; ++t)
            emit win.Engine()->Playing(t, t == stretches[i] && (i > 0 || t != 0));
    Deliver(win);

    win.CloseItem(false, false);
    QCOMPARE(win.CurrentItem(), nullptr);
    QCOMPARE(StoredPosition(s.video).toInt(), stretches.last());
    QVERIFY(win.WatchedRuns().isEmpty());
    if (runs.isEmpty()) {
        QVERIFY(Stored().isEmpty());
        return;
    }
    QByteArray record;
    record.append(char(110)).append(char(1)).append(s.course.lid).append(s.course.cid).append(s.video);
    for (const int bound : runs) {
        char bytes[2];
        qToBigEndian<qint16>(static_cast<qint16>(bound), bytes);
        record.append(bytes, 2);
    }
    QTRY_COMPARE_WITH_TIMEOUT(s.fx->Server().Uploads(), QList<QByteArray>{record}, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(Stored().isEmpty(), 20000);
}

void TestWindow::rateNotice()
{
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    {
        Win win;
        WRate* rate = win.Main()->Foot()->RateControl();
        rate->Change(6, false);
        QCOMPARE(rate->Label()->text(), QStringLiteral("1.1x"));
        QVERIFY(Dialogs::Texts().contains(QStringLiteral("Rate Computation.")));
        Dialogs::CloseAll();
        // Every rise above 1.0x until the learner understands.
        rate->Change(5, false);
        QVERIFY(Dialogs::Texts().isEmpty());
        rate->Change(7, false);
        QVERIFY(Dialogs::Texts().contains(QStringLiteral("Rate Computation.")));
        QVERIFY(Dialogs::Click(QStringLiteral("Understand")));
        QVERIFY(Config::Get().pratea);
        QTRY_VERIFY(Dialogs::Texts().isEmpty());
        rate->Change(5, false);
        rate->Change(9, false);
        QVERIFY(Dialogs::Texts().isEmpty());
        win.close();
    }
    // After a restart the choice holds, and the stored rate is back.
    storage.CloseDatabase();
    QVERIFY(storage.OpenDatabase());
    QVERIFY(Config::Get().pratea);
    QCOMPARE(Config::Get().prate, 9);
    Win win;
    WRate* rate = win.Main()->Foot()->RateControl();
    QCOMPARE(rate->Slider()->value(), 9);
    QCOMPARE(rate->Label()->text(), QStringLiteral("1.4x"));
    rate->Change(12, false);
    QVERIFY(Dialogs::Texts().isEmpty());
}

void TestWindow::examGuard()
{
    Setup s;
    QVERIFY(s.Start());
    Win& win = *s.win;
    auto* exam = qobject_cast<WExam*>(s.Row(s.exam));
    QVERIFY(exam);
    win.OpenItem(exam);
    QCOMPARE(win.CurrentItem(), exam);
    QVERIFY(!win.ExamGuard());
    exam->running = true;

    const QStringList refused{QStringLiteral("Exam Active."), QStringLiteral("Close")};
    const auto dialogShown = [] {
        const bool shown = Dialogs::Texts().contains(QStringLiteral("Exam Active.")) &&
                           Dialogs::Click(QStringLiteral("Close"));
        QTest::qWait(0);
        return shown;
    };
    win.OpenItem(s.Row(s.text));
    QVERIFY(dialogShown());
    QCOMPARE(win.CurrentItem(), exam);

    win.CloseCourse();
    QVERIFY(dialogShown());
    QVERIFY(win.IsCourseOpen());
    QCOMPARE(win.CurrentItem(), exam);

    win.close();
    QVERIFY(dialogShown());
    QVERIFY(win.isVisible());
    QCOMPARE(win.CurrentItem(), exam);

    // Over: everything goes again.
    exam->running = false;
    win.OpenItem(s.Row(s.text));
    QVERIFY(Dialogs::Texts().isEmpty());
    QCOMPARE(win.CurrentItem(), s.Row(s.text));
    win.CloseCourse();
    QVERIFY(!win.IsCourseOpen());
    QVERIFY(win.Side()->Courses()->isVisible());
}

void TestWindow::prerequisite()
{
    Setup s;
    QVERIFY(s.Start());
    Win& win = *s.win;
    WContent* locked = s.Row(s.locked);
    QVERIFY(locked && locked->preq == s.Row(s.exam));
    win.OpenItem(locked);
    QCOMPARE(ErrorText(win), QStringLiteral("App Exam."));
    QCOMPARE(win.CurrentItem(), nullptr);
    QCOMPARE(win.Engine()->Pending(), 0);
    QVERIFY(Stored().isEmpty());

    // "Go to Exam" opens the exam that blocked it.
    QPushButton* go = win.Main()->Error()->ButtonOf(MError::ExamButton);
    QVERIFY(go && go->isVisible());
    QTest::mouseClick(go, Qt::LeftButton);
    QCOMPARE(win.CurrentItem(), s.Row(s.exam));
}

// Both cache files of the item go, nothing else; a row without a proper id deletes nothing.
void TestWindow::deleteCache()
{
    Setup s;
    QVERIFY(s.Start());
    auto* video = static_cast<WMedia*>(s.Row(s.video));
    QVERIFY(video);
    const QDir folder = video->folder;
    const QStringList names = {CacheFile::FileName(s.video, false), CacheFile::FileName(s.video, true),
                               QStringLiteral(".kelo"), QStringLiteral("L.kelo")};
    for (const QString& name : names) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    s.win->DeleteCache(video);
    QVERIFY(!folder.exists(names[0]));
    QVERIFY(!folder.exists(names[1]));
    QVERIFY(folder.exists(names[2]));

    const QJsonObject bad{{QStringLiteral("_id"), QStringLiteral("../../x")},
                          {QStringLiteral("type"), QStringLiteral("vid")}};
    WMedia stray(1, bad, nullptr, nullptr, folder, nullptr);
    s.win->DeleteCache(&stray);
    QVERIFY(folder.exists(names[2]));
    QVERIFY(folder.exists(names[3]));
}

void TestWindow::deleteFileOpenItem_data()
{
    QTest::addColumn<QString>("open"); // what is open once the audio lecture was played
    QTest::addColumn<bool>("closed");
    QTest::newRow("its own item") << "audio" << true;
    QTest::newRow("a text") << "text" << false;
    QTest::newRow("a running exam") << "exam" << false;
}

// "Delete File" from the audio row's menu, chosen with the mouse, removes its file and closes
// the open item only when it is the audio itself: an exam under way goes on.
void TestWindow::deleteFileOpenItem()
{
    QFETCH(QString, open);
    QFETCH(bool, closed);
    const QString why = XInput::Unavailable();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    // The window closed by an earlier test quit the application, and until the main loop has
    // run again every event loop returns at once: the menu's too.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    Setup s;
    QVERIFY(s.Start());
    Win& win = *s.win;
    auto* audio = static_cast<WMedia*>(s.Row(s.audio));
    QVERIFY(audio);
    // Both variants: which one the menu offers depends on the settings earlier tests left.
    QFile file(audio->folder.filePath(CacheFile::FileName(s.audio, false)));
    QFile low(audio->folder.filePath(CacheFile::FileName(s.audio, true)));
    for (QFile* cache : {&file, &low}) {
        QVERIFY(cache->open(QIODevice::WriteOnly));
        cache->write(QByteArray(1000, 'x'));
        cache->close();
    }
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    EngineHold hold(win.Engine());
    win.OpenItem(audio);
    QCOMPARE(win.CurrentItem(), audio);
    WContent* item = audio;
    if (open == QLatin1String("text")) {
        item = s.Row(s.text);
        win.OpenItem(item);
    } else if (open == QLatin1String("exam")) {
        item = s.Row(s.exam);
        win.OpenItem(item);
        MExam* view = win.Main()->Exam();
        QTRY_VERIFY(view->StartButton()->isVisible());
        QVERIFY(XInput::Click(view->StartButton()));
        QTRY_VERIFY(static_cast<WExam*>(item)->running);
    }
    QCOMPARE(win.CurrentItem(), item);
    QVERIFY(Menus::Choose(
        [&] {
            QVERIFY(XInput::Click(audio->nameLabel, QPoint(2, audio->nameLabel->height() / 2), 3));
            (void)QTest::qWaitFor([] { return !Dialogs::Visible().isEmpty(); });
        },
        QStringLiteral("Delete File")));
    QTRY_COMPARE(Dialogs::Visible().size(), 1);
    QPushButton* confirm = Dialogs::Button(Dialogs::Visible().first(), QStringLiteral("Delete File"));
    QVERIFY(confirm);
    QVERIFY(XInput::Click(confirm));
    QTRY_VERIFY(!file.exists());
    QVERIFY(!low.exists());
    QTRY_VERIFY(Dialogs::Visible().isEmpty());
    QCOMPARE(win.CurrentItem(), closed ? nullptr : item);
    if (open == QLatin1String("exam")) {
        QVERIFY(static_cast<WExam*>(item)->running);
        QVERIFY(win.Main()->Exam()->isVisible());
        QVERIFY(win.Main()->Exam()->QuestionsBox()->isVisible());
        QVERIFY(win.Main()->Exam()->EndButton()->isVisible());
    }
}

// Titles that look like markup show as written, and a click on their text does what a click on
// the row does: the segment head folds, the row opens.
void TestWindow::titlesAreText()
{
    const QString why = XInput::Unavailable();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    Setup s;
    s.partName = "<b>Part</b> & more";
    s.pageName = "<div> and <span>";
    QVERIFY(s.Start());
    Win& win = *s.win;
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    WContent* page = s.Row(s.text);
    QVERIFY(page && page->segment);
    WSegHead* head = page->segment->head;
    QTRY_VERIFY(head->isVisible());
    const auto asText = [](QLabel* label, const QString& ending) {
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY2(label->text().endsWith(ending), qPrintable(label->text()));
        // Drawn as text: as wide as the text in its font.
        QVERIFY2(label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(label->text()),
                 qPrintable(label->text()));
    };
    asText(head->nameLabel, QStringLiteral("<b>Part</b> & more"));

    // A click on the head's text (the labels are as wide as their text) unfolds the segment.
    QVERIFY(!page->segment->expanded);
    QVERIFY(XInput::Click(head->nameLabel));
    QTRY_VERIFY(page->segment->expanded);
    QTRY_VERIFY(page->nameLabel && page->nameLabel->isVisible());
    asText(page->nameLabel, QStringLiteral(". <div> and <span>"));

    // A click on the row's text opens it, and the text view's heading shows the title as written.
    QVERIFY(XInput::Click(page->nameLabel));
    QTRY_COMPARE(win.CurrentItem(), page);
    QTRY_VERIFY(win.Main()->Text()->isVisible());
    QVERIFY(win.Main()->Text()->toPlainText().startsWith(QStringLiteral("<div> and <span>")));
}

void TestWindow::pendingOpens()
{
    Setup s;
    QVERIFY(s.Start());
    Win& win = *s.win;
    EngineHold hold(win.Engine());
    win.OpenItem(s.Row(s.video));
    QCOMPARE(win.Engine()->Pending(), 1);
    win.OpenItem(s.Row(s.audio));
    QCOMPARE(win.CurrentItem(), s.Row(s.audio));
    QCOMPARE(win.Engine()->Pending(), 2);
    // Two opens wait already: a third request is ignored.
    win.OpenItem(s.Row(s.text));
    QCOMPARE(win.CurrentItem(), s.Row(s.audio));
    win.OpenItem(s.Row(s.video));
    QCOMPARE(win.CurrentItem(), s.Row(s.audio));
    QCOMPARE(win.Engine()->Pending(), 2);
}

void TestWindow::engineError()
{
    Setup s;
    QVERIFY(s.Start());
    Win& win = *s.win;
    EngineHold hold(win.Engine());
    win.OpenItem(s.Row(s.video));
    emit win.Engine()->Playing(12);
    win.Side()->hide();
    emit win.Engine()->Error(584, 0, QString());
    Deliver(win);
    QCOMPARE(win.CurrentItem(), nullptr);
    QVERIFY(win.Side()->isVisible());
    QCOMPARE(ErrorText(win), QStringLiteral("DL Limited."));
    QCOMPARE(StoredPosition(s.video).toInt(), 12);

    // "Retry" opens the item again.
    QPushButton* retry = win.Main()->Error()->ButtonOf(MError::RetryButton);
    QVERIFY(retry);
    emit win.Main()->Error()->Retry();
    QCOMPARE(win.CurrentItem(), s.Row(s.video));
}

void TestWindow::closeWithItemOpen()
{
    Setup s;
    QVERIFY(s.Start());
    Win& win = *s.win;
    auto hold = std::make_unique<EngineHold>(win.Engine());
    win.OpenItem(s.Row(s.video));
    for (int t = 0; t <= 20; ++t)
        emit win.Engine()->Playing(t);
    Deliver(win);
    win.Main()->Foot()->Gain()->Change(61, false);
    // The queued open is cancelled first, so the engine's thread can end when the window waits.
    win.Engine()->Stop(false);
    hold.reset();

    win.close();
    QVERIFY(!win.isVisible());
    QCOMPARE(StoredPosition(s.video).toInt(), 20);
    // The report is kept for the next start, not posted now.
    QByteArray record;
    record.append(char(110)).append(char(1)).append(s.course.lid).append(s.course.cid).append(s.video);
    record.append(QByteArray::fromHex("00000004"));
    QCOMPARE(Stored(), QList<QByteArray>{record});
    QSqlQuery gain(QStringLiteral("SELECT val FROM configs WHERE key = 'pgain'"));
    QVERIFY(gain.next());
    QCOMPARE(gain.value(0).toInt(), 61);
    QVERIFY(s.fx->Server().UploadAttempts().isEmpty());
}

void TestWindow::playing()
{
    const QByteArray media = TestMedia::Bytes(TestMedia::Long);
    QVERIFY2(!media.isEmpty(), qPrintable(TestMedia::Error()));
    Setup s;
    QVERIFY(s.Start(media));
    Win& win = *s.win;
    // What the engine tells the window, heard beside it (the window keeps the frames).
    struct {
        int started = 0;
        QList<int> playing;
        QList<bool> seeked;
        QList<int> downloading;
        QList<EngineProbe::Failure> errors;
        int LastPosition() const
        {
            for (int i = playing.size() - 1; i >= 0; --i)
                if (playing[i] >= 0)
                    return playing[i];
            return -1;
        }
    } probe;
    QObject hear;
    Decoder* engine = win.Engine();
    connect(
        engine, &Decoder::Started, &hear, [&probe](WMedia*, int, int) { ++probe.started; },
        Qt::QueuedConnection);
    connect(
        engine, &Decoder::Playing, &hear,
        [&probe](int seconds, bool seeked) {
            probe.playing << seconds;
            probe.seeked << seeked;
        },
        Qt::QueuedConnection);
    connect(
        engine, &Decoder::Downloading, &hear, [&probe](int seconds) { probe.downloading << seconds; },
        Qt::QueuedConnection);
    connect(
        engine, &Decoder::Error, &hear,
        [&probe](int code, int sub, const QString& text) {
            probe.errors << EngineProbe::Failure{code, sub, text};
        },
        Qt::QueuedConnection);
    Player* player = win.Engine()->Presenter();

    // Opened with a click on its row, which leaves the keyboard focus with the window: the
    // window's keys reach the window from there.
    win.show();
    win.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&win));
    QTest::mouseClick(s.Row(s.video), Qt::LeftButton);
    QTRY_VERIFY2_WITH_TIMEOUT(probe.started > 0 || !probe.errors.isEmpty(), qPrintable(ErrorText(win)),
                              60000);
    QVERIFY(QApplication::focusWidget() != s.Row(s.video));
    const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
    QVERIFY2(probe.errors.isEmpty(), qPrintable(QStringLiteral("%1 %2 %3")
                                                    .arg(probe.errors.value(0).code)
                                                    .arg(probe.errors.value(0).sub)
                                                    .arg(probe.errors.value(0).message)));
    QTRY_VERIFY_WITH_TIMEOUT(!probe.downloading.isEmpty() && probe.downloading.last() >= 100, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(player->playing, 20000);

    // Space pauses and plays.
    press(Qt::Key_Space);
    QVERIFY(!player->playing);
    press(Qt::Key_Space);
    QVERIFY(player->playing);

    // Watch more than five seconds, then jump forward and back with the arrow keys.
    QTRY_VERIFY_WITH_TIMEOUT(probe.LastPosition() >= 7, 60000);
    Deliver(win);
    const int before = win.Main()->Foot()->Slider()->value();
    const int seeks = probe.seeked.count(true);
    press(Qt::Key_Right);
    QTRY_VERIFY_WITH_TIMEOUT(probe.seeked.count(true) > seeks, 30000);
    const int ahead = probe.playing[probe.seeked.lastIndexOf(true)];
    QVERIFY2(ahead >= before + 9 && ahead <= before + 12,
             qPrintable(QStringLiteral("%1 %2").arg(before).arg(ahead)));
    Deliver(win);
    press(Qt::Key_Left);
    QTRY_VERIFY_WITH_TIMEOUT(probe.seeked.count(true) > seeks + 1, 30000);
    const int back = probe.playing[probe.seeked.lastIndexOf(true)];
    QVERIFY2(back >= ahead - 11 && back <= ahead - 8,
             qPrintable(QStringLiteral("%1 %2").arg(ahead).arg(back)));
    // So does a double click on the video.
    QTest::mouseDClick(win.Main(), Qt::LeftButton);
    QVERIFY(!player->playing);
    QTest::mouseDClick(win.Main(), Qt::LeftButton);
    QVERIFY(player->playing);
    QTRY_VERIFY_WITH_TIMEOUT(probe.LastPosition() > back, 30000);
    Deliver(win);

    const int position = win.Main()->Foot()->Slider()->value();
    win.CloseItem(false, false);
    QCOMPARE(StoredPosition(s.video).toInt(), position);
    QTRY_COMPARE_WITH_TIMEOUT(s.fx->Server().Uploads().size(), 1, 20000);
    const QByteArray report = s.fx->Server().Uploads()[0];
    QByteArray head;
    head.append(char(110)).append(char(1)).append(s.course.lid).append(s.course.cid).append(s.video);
    QVERIFY(report.startsWith(head));
    QVERIFY(report.size() >= head.size() + 4 && (report.size() - head.size()) % 4 == 0);
    QCOMPARE(qFromBigEndian<qint16>(report.constData() + head.size()),
             qint16(0)); // the first run starts at 0
    QTRY_VERIFY_WITH_TIMEOUT(Stored().isEmpty(), 20000);

    // Closing the window ends playback and keeps rate and volume.
    win.Main()->Foot()->Gain()->Change(33, false);
    win.close();
    QVERIFY(!win.isVisible());
    QSqlQuery gain(QStringLiteral("SELECT val FROM configs WHERE key = 'pgain'"));
    QVERIFY(gain.next());
    QCOMPARE(gain.value(0).toInt(), 33);
}

// The seconds the time label shows as played ("1:02/2:00", or "-0:58/2:00" counting down).
int ShownSeconds(const LTime* label)
{
    QString played = label->text().section(QLatin1Char('/'), 0, 0);
    played.remove(QLatin1Char('-'));
    int seconds = 0;
    for (const QString& part : played.split(QLatin1Char(':')))
        seconds = seconds * 60 + part.toInt();
    return seconds;
}

// The second of the Ramp whose picture is on the screen in the middle of the view, -1 when it
// shows none of the Ramp's colours.
double SecondOnScreen(const QWidget* view)
{
    const QPoint centre = view->mapToGlobal(view->rect().center());
    const QImage patch = view->screen()->grabWindow(0, centre.x() - 4, centre.y() - 4, 8, 8).toImage();
    if (patch.isNull())
        return -1;
    long long red = 0;
    long long green = 0;
    long long blue = 0;
    for (int y = 0; y < patch.height(); ++y)
        for (int x = 0; x < patch.width(); ++x) {
            const QRgb pixel = patch.pixel(x, y);
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
        }
    const long long n = static_cast<long long>(patch.width()) * patch.height();
    return TestMedia::RampSecond(qRgb(int(red / n), int(green / n), int(blue / n)));
}

// Quick presses of the jump keys and the mouse's extra buttons add up, however fast they come:
// each counts from the seek still on its way, a later one replaces a seek not begun yet, and the
// position and the picture shown are those of the place they lead to.
void TestWindow::quickJumps_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("with sound") << int(TestMedia::Ramp);
    // Without sound, pictures go by their timestamps alone.
    QTest::newRow("without sound") << int(TestMedia::SilentRamp);
}

void TestWindow::quickJumps()
{
    QFETCH(int, kind);
    const QByteArray media = TestMedia::Bytes(TestMedia::Kind(kind));
    QVERIFY2(!media.isEmpty(), qPrintable(TestMedia::Error()));
    Setup s;
    QVERIFY(s.Start(media));
    Win& win = *s.win;
    win.show();
    win.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&win));
    QTest::mouseClick(s.Row(s.video), Qt::LeftButton);
    WSlider* slider = win.Main()->Foot()->Slider();
    QTRY_COMPARE_WITH_TIMEOUT(slider->Available(), 1.0, 60000);
    QTRY_VERIFY2_WITH_TIMEOUT(win.Engine()->Presenter()->playing, qPrintable(ErrorText(win)), 30000);
    QWidget* view = win.Main()->VideoWidget();
    QVERIFY(view);
    QTRY_VERIFY_WITH_TIMEOUT(view->isVisible() && SecondOnScreen(view) >= 0, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(slider->value() >= 1, 30000);

    // R and L: the Right and Left keys (10 s on, key frame at or after; 10 s back, key frame at or
    // before); F and B: the Forward and Back buttons released over the video.
    const struct {
        const char* presses;
        int by; // from the position shown before the first press
    } steps[] = {
        {"RRRRRRRRRRRR", 110}, // from 1 or 2: the twelfth would go past the end and is ignored
        {"LLLLR", -30},        // the Right comes while the Lefts' seek waits
        {"FFFB", 20},          {"BBBBBBBBBBBB", -120}, // before the start: the start
        {"RRRRRR", 60},
    };
    for (const auto& step : steps) {
        const int from = slider->value();
        for (const char* press = step.presses; *press; ++press) {
            switch (*press) {
            case 'R':
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
                break;
            case 'L':
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
                break;
            default:
                QTest::mouseRelease(view, *press == 'F' ? Qt::ForwardButton : Qt::BackButton);
            }
        }
        const int target = std::max(0, from + step.by);
        // Key frames lie a second apart, and playing goes on while the test looks.
        const auto near = [target](double second) { return second >= target - 1.5 && second <= target + 6; };
        const auto landed = [&] {
            return near(slider->value()) && near(ShownSeconds(win.Main()->Foot()->Time())) &&
                   near(SecondOnScreen(view));
        };
        // Waited for without failing first, so that a failure says which step and what it saw.
        (void)QTest::qWaitFor(landed, 20000);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(landed(),
                 qPrintable(QStringLiteral("%1 from %2: position %3, label %4, picture %5, focus %6")
                                .arg(QLatin1String(step.presses))
                                .arg(from)
                                .arg(slider->value())
                                .arg(win.Main()->Foot()->Time()->text())
                                .arg(SecondOnScreen(view))
                                .arg(focus ? QLatin1String(focus->metaObject()->className())
                                           : QLatin1String("none"))));
    }
}

VARNIO_TEST_MAIN(TestWindow)
#include "tst_window.moc"
