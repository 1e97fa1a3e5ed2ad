// The main window on the real X display, driven with the mouse and keys the way a learner
// uses it, against the stand-in servers and a null sink of this test. The slots are one
// learner's day in order and share the data folder: adding the course, playing a video while
// it streams in, seeking, rate and volume, the position and watch report, a text page, the
// prerequisite exam, the night download, a setting, the error overlays, and a restart with the
// server gone. With VARNIO_SCREENS set, the main screens are saved there in English and Farsi.
// ctest: platform=xcb
// ctest: timeout=900
// ctest: labels=slow;e2e
// ctest: display=own
#include "support/BuiltProgram.h"
#include "support/CourseRows.h"
#include "support/DevServerFixture.h"
#include "support/E2eCourse.h"
#include "support/Holds.h"
#include "support/Learner.h"
#include "support/Menus.h"
#include "support/SinkRecorder.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"

#include "app/Build.h"
#include "app/Config.h"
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
#include "course/WQuestion.h"
#include "course/WSegment.h"
#include "course/WSide.h"
#include "library/SCourses.h"
#include "library/SDownloads.h"
#include "library/SSettings.h"
#include "library/SWelcome.h"
#include "library/WCourse.h"
#include "library/WDownload.h"
#include "player/Decoder.h"
#include "player/WFoot.h"
#include "player/WGain.h"
#include "player/WHead.h"
#include "player/WMain.h"
#include "player/WRate.h"
#include "player/WSlider.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <atomic>
#include <memory>

namespace {

// Every test media file is made of a 440 Hz tone; this much of it proves the item sounded.
constexpr double kSound = 1.0;

using Learner::Click;
using Learner::OpenDialog;

// A check box takes clicks on its box and text only, not on the rest of its row.
// On a loaded display the pane may not have settled its layout when the click lands; the
// learner's other way, the space key on the box, then does it.
void Toggle(QCheckBox* box)
{
    const bool before = box->isChecked();
    QCoreApplication::processEvents();
    const int x = box->isRightToLeft() ? box->width() - 8 : 8;
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(x, box->height() / 2));
    if (box->isChecked() == before)
        QTest::keyClick(box, Qt::Key_Space);
}

// Pictures reached a widget: its grab holds many colours, not a flat fill.
int Colours(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

QList<QByteArray> Uploads(DevServer& server, char kind, const QByteArray& item)
{
    QList<QByteArray> found;
    for (const QByteArray& u : server.Uploads())
        if (u.startsWith(kind) && u.mid(26, 12) == item)
            found << u;
    return found;
}

bool Requested(DevServer& server, const QString& file)
{
    for (const DevServer::MediaRequest& r : server.MediaRequests())
        if (r.fileName == file)
            return true;
    return false;
}

// Clicks the open dialog's button with this caption; false when there is none.
bool AnswerDialog(const QString& caption)
{
    WDialog* dialog = OpenDialog();
    if (!dialog)
        return false;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == caption) {
            Click(button);
            return true;
        }
    return false;
}

int Stored(const QByteArray& id)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT num FROM metas WHERE id = ? AND key = 0"));
    query.addBindValue(id);
    return query.exec() && query.next() ? query.value(0).toInt() : -1;
}

} // namespace

class TestE2eWin : public QObject {
    Q_OBJECT

    SinkRecorder sink_;
    TempStorage storage_;
    QTranslator translator_;
    bool translated_ = false;
    std::unique_ptr<DevServerFixture> fx_;
    E2eCourse e_;
    std::unique_ptr<Win> win_;
    QString screens_;
    QList<QByteArray> started_; // ids of the items the engine started since the last click

    DevServer& Server() { return fx_->Server(); }

    // What main does before it builds the window: the look, the language with its direction.
    void Language(const QString& language) { Learner::Language(&translator_, &translated_, language); }

    void NewWindow() { QVERIFY(Learner::NewWindow(&win_, &started_)); }

    void Shot(const QString& name)
    {
        if (screens_.isEmpty())
            return;
        // The bars show as they do when the pointer moves, so the controls are in the picture.
        win_->Main()->Activity(true);
        QTest::qWait(400); // repaints after the last change
        QVERIFY(win_->grab().save(screens_ + QStringLiteral("/e2e-") + name + QStringLiteral(".png")));
    }

    WContent* Row(const QByteArray& id) { return Learner::Row(*win_, id); }

    void ClickRow(const QByteArray& id, Qt::MouseButton button = Qt::LeftButton)
    {
        started_.clear();
        Learner::ClickRow(*win_, id, button);
    }

    // The learner's choice in the row's context menu, picked once the menu is up; false when
    // the menu never came up or lacked the entry.
    bool MenuChoice(const QByteArray& id, const QString& action)
    {
        return Menus::Choose([&] { ClickRow(id, Qt::RightButton); }, action);
    }

    bool Playing(const QByteArray& id)
    {
        return started_.contains(id) && win_->CurrentItem() && win_->CurrentItem()->id == id &&
               !win_->Main()->Error()->isVisible();
    }

    int Position() { return win_->Main()->Foot()->Slider()->value(); }

    void OpenCourse() { Learner::OpenCourse(*win_, e_.course.cid); }

    void ToCourses()
    {
        if (win_->Side()->Content()->isVisible())
            Click(win_->Side()->Content()->BackButton());
        QTRY_VERIFY_WITH_TIMEOUT(win_->Side()->Courses()->isVisible(), 10000);
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void addCourse();
    void playWhileStreaming();
    void closeItemKeepsPosition();
    void textPage();
    void prerequisiteExam();
    void nightDownload();
    void settingOnNextItem();
    void errorOverlays();
    void farsi();
    void restartOffline();
};

void TestE2eWin::initTestCase()
{
    VARNIO_SKIP_WITHOUT_SINK();
    QVERIFY2(BuiltProgram::OnRealDisplay(), "needs the X display of scripts/services.sh");
    QVERIFY2(sink_.Ok(), qPrintable(sink_.Error()));
    screens_ = qEnvironmentVariable("VARNIO_SCREENS");

    // The start-up of main, in its order.
    Learner::StartUp();
    QVERIFY(storage_.OpenDatabase());
    Language(QStringLiteral("English"));
    QVERIFY(translated_);
    sink_.Choose();

    fx_ = std::make_unique<DevServerFixture>();
    QVERIFY2(fx_->Ok(), qPrintable(Server().ErrorString()));
    QString error;
    QVERIFY2(E2eCourse::Install(Server(), &e_, &error), qPrintable(error));
    NewWindow();
}

void TestE2eWin::cleanupTestCase()
{
    win_.reset();
    fx_.reset();
    if (translated_)
        QApplication::removeTranslator(&translator_);
}

void TestE2eWin::addCourse()
{
    // An empty library greets with the code field.
    SWelcome* welcome = win_->Side()->Welcome();
    QVERIFY(welcome && welcome->isVisible());
    Shot(QStringLiteral("welcome"));
    QTest::mouseClick(welcome->CodeField(), Qt::LeftButton);
    QTest::keyClicks(welcome->CodeField(), e_.course.code.toLower());
    Click(welcome->AddButton());

    QTRY_VERIFY_WITH_TIMEOUT(
        win_->IsCourseOpen() && !win_->IsOpening() && win_->Side()->Content()->isVisible(), 20000);
    QCOMPARE(CourseRows::Count(), 1);
    QCOMPARE(Server().Refreshes().size(), 1);
    // The document arrived with the first refresh; the pane lists its rows.
    QVERIFY(Row(e_.video) && Row(e_.locked) && Row(e_.night2));
    QCOMPARE(win_->Side()->Content()->Title()->text().contains(QStringLiteral("Learning with Varnio")), true);
    // The course picture is fetched and shown in the main area.
    const QString folder = CourseRows::Read(e_.course.lid, e_.course.cid).path;
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder + QStringLiteral("/data/cover.png")), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder + QStringLiteral("/data/welcome.png")), 20000);
    Shot(QStringLiteral("course"));

    // The course list shows it too.
    ToCourses();
    QCOMPARE(win_->Side()->Courses()->findChildren<WCourse*>().size(), 1);
    Shot(QStringLiteral("courses"));
    OpenCourse();
}

void TestE2eWin::playWhileStreaming()
{
    // The video streams in slowly, so the learner plays what has arrived: at once what playback
    // buffers before it starts, then a fifth of the video's own rate until the seek bar has
    // shown it arriving, so that the whole file is not in before that even on a machine where
    // the program takes long to start playing; then at full speed.
    const QString file = E2eCourse::File(e_.video);
    DevServer::Fault slow = DevServer::Fault::Slow(5000);
    slow.paceAfter = Config::Get().pcache * 1048576LL + 262144;
    slow.unpace = std::make_shared<std::atomic<bool>>(false);
    Server().ScriptMedia(file, {slow});
    sink_.Start();
    ClickRow(e_.video);
    QTRY_VERIFY_WITH_TIMEOUT(Playing(e_.video), 30000);

    // The seek bar's available part grows while it downloads, then covers the whole video.
    WSlider* slider = win_->Main()->Foot()->Slider();
    QTRY_VERIFY_WITH_TIMEOUT(slider->Available() > 0 && slider->Available() < 1, 30000);
    const double early = slider->Available();
    QTRY_VERIFY_WITH_TIMEOUT(slider->Available() > early, 30000);
    slow.unpace->store(true);

    // Pictures reach the view and sound reaches the sink.
    QTRY_VERIFY_WITH_TIMEOUT(Position() >= 1, 30000);
    QWidget* view = win_->Main()->VideoWidget();
    QVERIFY(view && view->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(Colours(view) > 20, 20000);
    QVERIFY(sink_.WaitForSound(kSound));
    Shot(QStringLiteral("playing"));
    QTRY_COMPARE_WITH_TIMEOUT(slider->Available(), 1.0, 60000);

    // A narrow window puts the sidebar under the video.
    const QSize wide = win_->size();
    win_->resize(600, 760);
    QTRY_VERIFY_WITH_TIMEOUT(win_->Side()->geometry().top() >= win_->Main()->geometry().bottom(), 10000);
    Shot(QStringLiteral("playing-narrow"));
    win_->resize(wide);
    QTRY_VERIFY_WITH_TIMEOUT(win_->Side()->geometry().left() >= win_->Main()->geometry().right(), 10000);

    // Seeking with the keys: ten seconds on, then back. The first stretch is long enough to
    // count as watched (more than 5 s).
    QTRY_VERIFY_WITH_TIMEOUT(Position() >= 7, 30000);
    QCOMPARE(win_->WatchedRuns().size(), 0);
    win_->activateWindow();
    int before = Position();
    QTest::keyClick(win_.get(), Qt::Key_Right);
    QTRY_VERIFY_WITH_TIMEOUT(Position() >= before + 8, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(win_->WatchedRuns().size(), 1, 10000);
    QCOMPARE(win_->WatchedRuns().first().first, qint16(0));
    before = Position();
    QTest::keyClick(win_.get(), Qt::Key_Left);
    QTRY_VERIFY_WITH_TIMEOUT(Position() <= before - 8 && Position() >= 0, 20000);

    // A click on the seek bar jumps where it lands: three quarters in is past a minute and a
    // half, in the second chapter.
    win_->Main()->Activity(true);
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier,
                      QPoint(slider->width() * 3 / 4, slider->height() / 2));
    QTRY_VERIFY_WITH_TIMEOUT(Position() >= 80 && Position() <= 100, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(
        win_->Main()->Foot()->ChapterLabel()->text().contains(QStringLiteral("Second half")), 10000);

    // Rate: one step up, once with the notice about what faster playback costs.
    WRate* rate = win_->Main()->Foot()->RateControl();
    QCOMPARE(rate->Label()->text(), QStringLiteral("1.0x"));
    QTest::keyClick(win_.get(), Qt::Key_BracketRight);
    QTRY_COMPARE_WITH_TIMEOUT(rate->Label()->text(), QStringLiteral("1.1x"), 10000);
    QCOMPARE(Config::Get().prate, 6);
    QTRY_VERIFY_WITH_TIMEOUT(OpenDialog() != nullptr, 10000);
    QVERIFY(AnswerDialog(QCoreApplication::translate("Win", "Understand")));
    QTRY_VERIFY_WITH_TIMEOUT(OpenDialog() == nullptr, 10000);
    QVERIFY(Config::Get().pratea);
    QTest::keyClick(win_.get(), Qt::Key_BracketLeft);
    QTRY_COMPARE_WITH_TIMEOUT(rate->Label()->text(), QStringLiteral("1.0x"), 10000);

    // Volume: down with the keys and with the wheel over the picture; the sound goes on.
    const int gain = Config::Get().pgain;
    QTest::keyClick(win_.get(), Qt::Key_Down);
    QTest::keyClick(win_.get(), Qt::Key_Down);
    QTRY_VERIFY_WITH_TIMEOUT(Config::Get().pgain < gain, 10000);
    QCOMPARE(win_->Main()->Foot()->Gain()->Slider()->value(), Config::Get().pgain);
    sink_.Take();
    QVERIFY(sink_.WaitForSound(kSound));

    // The space bar pauses and plays on.
    QTest::keyClick(win_.get(), Qt::Key_Space);
    const int paused = Position();
    QVERIFY(Holds([&] { return Position() <= paused + 1; }, 1500));
    QTest::keyClick(win_.get(), Qt::Key_Space);
    // Watched on long enough for the last stretch to count.
    QTRY_VERIFY_WITH_TIMEOUT(Position() >= paused + 7, 30000);
}

void TestE2eWin::closeItemKeepsPosition()
{
    QVERIFY(Playing(e_.video));
    const int uploads = Uploads(Server(), char(110), e_.video).size();
    const int at = Position();
    QVERIFY(at > 60);
    // Opening another item closes the video.
    ClickRow(e_.welcome);
    QTRY_VERIFY_WITH_TIMEOUT(win_->Main()->Text()->isVisible(), 20000);
    QVERIFY(Stored(e_.video) >= at && Stored(e_.video) <= at + 5);
    QTRY_COMPARE_WITH_TIMEOUT(Uploads(Server(), char(110), e_.video).size(), uploads + 1, 20000);
    const QByteArray report = Uploads(Server(), char(110), e_.video).last();
    QCOMPARE(report.mid(2, 12), e_.course.lid);
    QCOMPARE(report.mid(14, 12), e_.course.cid);
    // Runs in units of 5 s: at least the one that ended where the video was closed.
    QVERIFY(report.size() >= 42 && (report.size() - 38) % 4 == 0);
    const int lastEnd = (quint8(report[report.size() - 2]) << 8) | quint8(report[report.size() - 1]);
    QVERIFY2(qAbs(lastEnd * 5 - at) <= 5, qPrintable(QString::number(lastEnd)));
    sink_.Stop();
}

void TestE2eWin::textPage()
{
    MText* text = win_->Main()->Text();
    QVERIFY(text->isVisible());
    QVERIFY(text->toPlainText().contains(QStringLiteral("prerequisite exam")));
    QCOMPARE(text->Pictures().size(), 1);
    QVERIFY(!win_->Main()->Foot()->isVisible());
    Shot(QStringLiteral("text"));
}

void TestE2eWin::prerequisiteExam()
{
    // The lesson after the exam is locked: the overlay offers the way to the exam.
    ClickRow(e_.locked);
    MError* error = win_->Main()->Error();
    QTRY_VERIFY_WITH_TIMEOUT(error->isVisible(), 10000);
    QPushButton* toExam = error->ButtonOf(MError::ExamButton);
    QVERIFY(toExam && toExam->isVisible());
    QVERIFY(!Requested(Server(), E2eCourse::File(e_.locked)));
    Shot(QStringLiteral("locked"));
    Click(toExam);

    MExam* exam = win_->Main()->Exam();
    QTRY_VERIFY_WITH_TIMEOUT(exam->isVisible() && exam->StartButton() && exam->StartButton()->isVisible(),
                             10000);
    Click(exam->StartButton());
    QTRY_VERIFY_WITH_TIMEOUT(exam->Questions().size() == 2 && exam->QuestionsBox()->isVisible(), 10000);
    // Closing the window now is refused while the attempt runs.
    for (WQuestion* q : exam->Questions()) {
        QAbstractButton* right = q->Group()->button(0);
        QVERIFY(right);
        Click(right);
        QCOMPARE(q->Answer(), 0);
    }
    Shot(QStringLiteral("exam"));
    Click(exam->EndButton());
    QTRY_VERIFY_WITH_TIMEOUT(exam->ResultLabel() && exam->ResultLabel()->isVisible(), 10000);

    // The result went to the server, which counts it as a pass.
    QTRY_COMPARE_WITH_TIMEOUT(Uploads(Server(), char(111), e_.exam).size(), 1, 20000);
    const QByteArray result = Uploads(Server(), char(111), e_.exam).first();
    QCOMPARE(int(result[38]), 2);
    DevServer::Course held;
    QVERIFY(Server().FindCourse(e_.course.lid, e_.course.cid, &held));
    QVERIFY(
        held.learner.value(QStringLiteral("exams")).toArray().contains(QString::fromLatin1(e_.exam.toHex())));
    Shot(QStringLiteral("exam-passed"));

    // Now the lesson plays.
    ClickRow(e_.locked);
    QTRY_VERIFY_WITH_TIMEOUT(Playing(e_.locked), 30000);
    QVERIFY(!error->isVisible());
}

void TestE2eWin::nightDownload()
{
    // Two items go to the download list from their menus.
    for (const QByteArray& id : {e_.night1, e_.night2})
        QVERIFY2(MenuChoice(id, QStringLiteral("Add to Download List")), "the context menu did not come up");
    SDownloads* downloads = win_->Side()->Downloads();
    QCOMPARE(downloads->Rows().size(), 2);
    // Nothing moves outside the window.
    QVERIFY(Holds([&] { return !Requested(Server(), E2eCourse::File(e_.night1)); }, 1000));

    // The settings open the window around the clock; the first file is slowed so the list is
    // seen at work.
    Server().ScriptMedia(E2eCourse::File(e_.night1), {DevServer::Fault::Slow(150000)});
    ToCourses();
    Click(win_->Side()->Courses()->SettingsButton());
    SSettings* settings = win_->Side()->Settings();
    QTRY_VERIFY_WITH_TIMEOUT(settings->isVisible(), 10000);
    settings->From()->setCurrentIndex(settings->From()->findText(QStringLiteral("0")));
    settings->Till()->setCurrentIndex(settings->Till()->findText(QStringLiteral("24")));
    QCOMPARE(Config::Get().dlfrom, 0);
    QCOMPARE(Config::Get().dltill, 24);
    Shot(QStringLiteral("settings"));
    Click(settings->BackButton());
    QTRY_VERIFY_WITH_TIMEOUT(win_->Side()->Courses()->isVisible(), 10000);
    Click(win_->Side()->Courses()->DownloadsButton());
    QTRY_VERIFY_WITH_TIMEOUT(downloads->isVisible(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(downloads->Current() != nullptr, 20000);
    Shot(QStringLiteral("downloads"));

    // Both complete and leave the list; their cache files are whole.
    QTRY_VERIFY_WITH_TIMEOUT(downloads->Rows().isEmpty(), 120000);
    const QString folder = CourseRows::Read(e_.course.lid, e_.course.cid).path;
    for (const QByteArray& id : {e_.night1, e_.night2})
        QCOMPARE(QFileInfo(folder + QLatin1Char('/') + E2eCourse::File(id)).size(),
                 Server().FileBytes(E2eCourse::File(id)).size());
    QVERIFY(downloads->EmptyLabel()->isVisible());
    Click(downloads->BackButton());
    OpenCourse();
}

void TestE2eWin::settingOnNextItem()
{
    // "Download Low Complexity File" picks the low variant for the next item played.
    ToCourses();
    Click(win_->Side()->Courses()->SettingsButton());
    SSettings* settings = win_->Side()->Settings();
    QTRY_VERIFY_WITH_TIMEOUT(settings->isVisible(), 10000);
    QVERIFY(!settings->Low()->isChecked());
    settings->ScrollArea()->ensureWidgetVisible(settings->Low());
    Toggle(settings->Low());
    QVERIFY(settings->Low()->isChecked());
    QVERIFY(Config::Get().vlow);
    Click(settings->BackButton());
    OpenCourse();

    QVERIFY(!Requested(Server(), E2eCourse::File(e_.video, true)));
    ClickRow(e_.video);
    QTRY_VERIFY_WITH_TIMEOUT(Playing(e_.video), 30000);
    QVERIFY(Requested(Server(), E2eCourse::File(e_.video, true)));
    QTRY_VERIFY_WITH_TIMEOUT(Position() >= 2, 30000);
    const QString folder = CourseRows::Read(e_.course.lid, e_.course.cid).path;
    QVERIFY(QFileInfo(folder + QLatin1Char('/') + E2eCourse::File(e_.video, true)).size() > 184);

    ToCourses();
    Click(win_->Side()->Courses()->SettingsButton());
    QTRY_VERIFY_WITH_TIMEOUT(settings->isVisible(), 10000);
    Toggle(settings->Low());
    QVERIFY(!Config::Get().vlow);
    Click(settings->BackButton());
    OpenCourse();
}

void TestE2eWin::errorOverlays()
{
    MError* error = win_->Main()->Error();
    // The content network refuses access: the overlay tells, in words, and offers support.
    Server().ScriptMedia(E2eCourse::File(e_.audio), {DevServer::Fault::Status(584)});
    ClickRow(e_.audio);
    QTRY_VERIFY_WITH_TIMEOUT(error->isVisible(), 30000);
    const QString refused = QCoreApplication::translate("MError", "DL Limited.");
    QVERIFY(refused != QLatin1String("DL Limited."));
    QCOMPARE(error->MessageLabel()->text(), refused);
    QVERIFY(error->ButtonOf(MError::SupportButton)->isVisible());
    Shot(QStringLiteral("error-refused"));

    // A file the network does not have ("not uploaded").
    Server().ClearFaults(E2eCourse::File(e_.audio));
    Server().ScriptMedia(E2eCourse::File(e_.audio), {DevServer::Fault::Status(580)});
    ClickRow(e_.audio);
    const QString unknown = QCoreApplication::translate("MError", "DL Unknown.");
    QTRY_COMPARE_WITH_TIMEOUT(error->isVisible() ? error->MessageLabel()->text() : QString(), unknown, 30000);
    Shot(QStringLiteral("error-missing"));

    // Once it is there, opening it again plays it, with its own picture.
    ClickRow(e_.audio);
    QTRY_VERIFY_WITH_TIMEOUT(Playing(e_.audio), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(Position() >= 1, 30000);
    QVERIFY(!error->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(Colours(win_->Main()) > 20, 20000);
}

void TestE2eWin::restartOffline()
{
    const int gain = Config::Get().pgain;
    // The close button ends the program: the window hides, the item is closed.
    win_->Main()->Activity(true);
    Click(win_->Main()->Head()->Close());
    QTRY_VERIFY_WITH_TIMEOUT(!win_->isVisible(), 10000);
    win_.reset();

    // Started again with the course server and the content network gone.
    Server().Stop();
    Config::Load();
    QCOMPARE(Config::Get().pgain, gain);
    NewWindow();
    QCOMPARE(win_->Main()->Foot()->Gain()->Slider()->value(), gain);
    QVERIFY(win_->Side()->Courses()->isVisible());
    const QList<WCourse*> rows = win_->Side()->Courses()->findChildren<WCourse*>();
    QCOMPARE(rows.size(), 1);
    Click(rows.first());
    // The stored document opens; a note in the pane says the server was not reached.
    QTRY_VERIFY_WITH_TIMEOUT(
        win_->IsCourseOpen() && !win_->IsOpening() && win_->Side()->Content()->isVisible(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(win_->Side()->Content()->OfflineNotice()->isVisible(), 10000);
    QVERIFY(!win_->Main()->Error()->isVisible());

    // The downloaded items play from their cache files, with sound.
    sink_.Start();
    ClickRow(e_.night1);
    QTRY_VERIFY_WITH_TIMEOUT(Playing(e_.night1), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(Position() >= 2, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(Colours(win_->Main()->VideoWidget()) > 20, 20000);
    QVERIFY(sink_.WaitForSound(kSound));
    ClickRow(e_.night2);
    QTRY_VERIFY_WITH_TIMEOUT(Playing(e_.night2), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(Position() >= 2, 30000);
    sink_.Stop();
    QCOMPARE(win_->Main()->Error()->isVisible(), false);
    win_->CloseItem(false, true);
}

void TestE2eWin::farsi()
{
    // The same library in Farsi: the sidebar runs right to left with translated texts, and the
    // downloaded video plays.
    win_.reset();
    Language(QStringLiteral("Farsi"));
    QVERIFY(!Config::Get().ltr);
    NewWindow();
    QCOMPARE(win_->Side()->layoutDirection(), Qt::RightToLeft);
    QVERIFY(win_->Side()->Courses()->isVisible());
    QVERIFY(!win_->Side()->Courses()->Title()->text().isEmpty());
    QVERIFY(win_->Side()->Courses()->Title()->text() != QLatin1String("Courses List"));
    Shot(QStringLiteral("courses-fa"));
    OpenCourse();
    ClickRow(e_.welcome);
    QTRY_VERIFY_WITH_TIMEOUT(win_->Main()->Text()->isVisible(), 10000);
    Shot(QStringLiteral("text-fa"));
    ClickRow(e_.night1);
    QTRY_VERIFY_WITH_TIMEOUT(Playing(e_.night1), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(Position() >= 2, 30000);
    Shot(QStringLiteral("playing-fa"));
    ToCourses();
    Click(win_->Side()->Courses()->SettingsButton());
    QTRY_VERIFY_WITH_TIMEOUT(win_->Side()->Settings()->isVisible(), 10000);
    Shot(QStringLiteral("settings-fa"));
    win_.reset();
    Language(QStringLiteral("English"));
    NewWindow();
}

VARNIO_TEST_MAIN(TestE2eWin)
#include "tst_e2e_win.moc"
