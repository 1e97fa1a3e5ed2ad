// The library as a learner uses it beyond the first course, in the main window against the
// stand-in servers: a whole segment and a whole course to the download list, the list's own
// pause over playback and a restart, the progress it shows through a slowed network, a row
// that waits for the night window and is fetched at once on request, and the course's files
// moved to another folder (and a move cancelled half-way) before the course plays from there.
// The slots are one learner's afternoon in order and share the data folder.
// ctest: timeout=600
#include "support/CourseRows.h"
#include "support/DevServerFixture.h"
#include "support/Dialogs.h"
#include "support/E2eCourse.h"
#include "support/EngineProbe.h"
#include "support/Learner.h"
#include "support/Menus.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"

#include "app/Config.h"
#include "app/Startup.h"
#include "app/WDialog.h"
#include "app/Win.h"
#include "course/BButton.h"
#include "course/SCourse.h"
#include "course/WContent.h"
#include "course/WSegment.h"
#include "course/WSide.h"
#include "library/CourseMove.h"
#include "library/SCourses.h"
#include "library/SDownloader.h"
#include "library/SDownloads.h"
#include "library/SSettings.h"
#include "library/WCourse.h"
#include "library/WDownload.h"
#include "player/Decoder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <memory>

namespace {

constexpr int kWait = 60000;

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestLibrary : public QObject {
    Q_OBJECT

    TempStorage storage_;
    QTranslator translator_;
    std::unique_ptr<DevServerFixture> fx_;
    E2eCourse e_;
    std::unique_ptr<Win> win_;

    DevServer& Server() { return fx_->Server(); }
    SDownloads* Downloads() { return win_->Side()->Downloads(); }
    QString Folder() { return CourseRows::Read(e_.course.lid, e_.course.cid).path; }

    void NewWindow() { QVERIFY(Learner::NewWindow(&win_)); }

    void ToCourses()
    {
        if (win_->IsCourseOpen())
            QTest::mouseClick(win_->Side()->Content()->BackButton(), Qt::LeftButton);
        if (Downloads()->isVisible())
            QTest::mouseClick(Downloads()->BackButton(), Qt::LeftButton);
        if (win_->Side()->Settings()->isVisible())
            QTest::mouseClick(win_->Side()->Settings()->BackButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(win_->Side()->Courses()->isVisible(), 10000);
    }

    WCourse* CourseRow()
    {
        for (WCourse* row : win_->Side()->Courses()->List()->findChildren<WCourse*>())
            if (row->cid == e_.course.cid)
                return row;
        return nullptr;
    }

    void OpenCourse()
    {
        ToCourses();
        WCourse* row = CourseRow();
        QVERIFY(row);
        QTest::mouseClick(row->nameLabel, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            win_->IsCourseOpen() && !win_->IsOpening() && win_->Side()->Content()->isVisible(), 20000);
    }

    WContent* Row(const QByteArray& id)
    {
        for (WContent* row : win_->Side()->Content()->Content()->findChildren<WContent*>())
            if (row->id == id)
                return row;
        return nullptr;
    }

    WDownload* DownloadRow(const QByteArray& mid)
    {
        for (WDownload* row : Downloads()->Rows())
            if (row->mid == mid)
                return row;
        return nullptr;
    }

    QList<QByteArray> Queued()
    {
        QList<QByteArray> ids;
        for (WDownload* row : Downloads()->Rows())
            ids << row->mid + (row->low ? "L" : "");
        return ids;
    }

    void ShowDownloads()
    {
        ToCourses();
        QTest::mouseClick(win_->Side()->Courses()->DownloadsButton(), Qt::LeftButton);
        QTRY_VERIFY(Downloads()->isVisible());
    }

    bool Complete(const QByteArray& id, bool low = false)
    {
        const QString name = E2eCourse::File(id, low);
        return ReadFile(QDir(Folder()).filePath(name)) == Server().FileBytes(name);
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void segmentToDownloadList();
    void courseToDownloadListInLowVariant();
    void learnersPauseOutlastsPlaybackAndRestart();
    void progressAndNightWindow();
    void moveStorageThenPlay();
    void moveCancelledHalfWay();
};

void TestLibrary::initTestCase()
{
    QVERIFY(storage_.OpenDatabase());
    // The English wording, as the program shows it.
    Config::Get().SetLanguage(QStringLiteral("English"));
    QVERIFY(Startup::ApplyLanguage(&translator_));
    // Night download around the clock, as the settings store it.
    Config::Get().dlfrom = 0;
    Config::Get().dltill = 24;
    Config::Get().Write(QStringLiteral("dlfrom"), 0);
    Config::Get().Write(QStringLiteral("dltill"), 24);
    fx_ = std::make_unique<DevServerFixture>();
    QVERIFY2(fx_->Ok(), qPrintable(Server().ErrorString()));
    QString error;
    QVERIFY2(E2eCourse::Install(Server(), &e_, &error), qPrintable(error));
    NewWindow();
    win_->Activate(e_.course.code);
    QTRY_VERIFY_WITH_TIMEOUT(
        win_->IsCourseOpen() && !win_->IsOpening() && win_->Side()->Content()->isVisible(), 20000);
}

void TestLibrary::cleanupTestCase()
{
    win_.reset();
    fx_.reset();
    QApplication::removeTranslator(&translator_);
}

void TestLibrary::segmentToDownloadList()
{
    // The second unit: a video and an audio lecture behind the exam, and a video.
    WContent* locked = Row(e_.locked);
    QVERIFY(locked && locked->segment);
    WSegment* unit = locked->segment;
    QVERIFY(Menus::Choose([&] { QTest::mouseClick(unit->head, Qt::RightButton); },
                          QStringLiteral("Add Section to Download List")));
    QTRY_VERIFY_WITH_TIMEOUT(Downloads()->Rows().isEmpty(), kWait);
    // Fetched were the unit's files and nothing else.
    QSet<QString> fetched;
    for (const DevServer::MediaRequest& request : Server().MediaRequests())
        fetched.insert(request.fileName);
    QCOMPARE(fetched, (QSet<QString>{E2eCourse::File(e_.locked), E2eCourse::File(e_.night1),
                                     E2eCourse::File(e_.night2)}));
    for (const QByteArray& id : {e_.locked, e_.night1, e_.night2})
        QVERIFY(Complete(id));
    QVERIFY(!QFile::exists(QDir(Folder()).filePath(E2eCourse::File(e_.audio))));

    // Complete files are not queued again.
    const int requests = Server().MediaRequests().size();
    QVERIFY(Menus::Choose([&] { QTest::mouseClick(unit->head, Qt::RightButton); },
                          QStringLiteral("Add Section to Download List")));
    QVERIFY(Downloads()->Rows().isEmpty());
    QCOMPARE(Server().MediaRequests().size(), requests);
}

void TestLibrary::courseToDownloadListInLowVariant()
{
    // The learner pauses the list first, so the rows stay to be looked at.
    ShowDownloads();
    QTest::mouseClick(Downloads()->PauseButton(), Qt::LeftButton);
    QVERIFY(Downloads()->Held());

    ToCourses();
    QTest::mouseClick(win_->Side()->Courses()->SettingsButton(), Qt::LeftButton);
    QCheckBox* low = win_->Side()->Settings()->Low();
    QTRY_VERIFY(low->isVisible());
    // A check box takes clicks on its box and text only; the space key on it does the same.
    QTest::mouseClick(low, Qt::LeftButton, Qt::NoModifier, QPoint(8, low->height() / 2));
    if (!low->isChecked())
        QTest::keyClick(low, Qt::Key_Space);
    QVERIFY(Config::Get().vlow);

    ToCourses();
    for (int round = 0; round < 2; ++round) {
        WCourse* row = CourseRow();
        QVERIFY(row);
        QVERIFY(Menus::Choose([&] { QTest::mouseClick(row->nameLabel, Qt::RightButton); },
                              QStringLiteral("Add Course to Download List")));
        // The video in its low variant, the audio lecture as it is, not the unit already on
        // disk; the second time nothing new.
        QCOMPARE(Queued(), (QList<QByteArray>{e_.video + "L", e_.audio}));
    }
    WDownload* lowRow = DownloadRow(e_.video);
    QVERIFY(lowRow->LowLabel());
    QVERIFY(!DownloadRow(e_.audio)->LowLabel());
    ShowDownloads();
    QVERIFY(lowRow->LowLabel()->isVisible());
    QCOMPARE(lowRow->Status()->text(), QStringLiteral("paused"));
}

void TestLibrary::learnersPauseOutlastsPlaybackAndRestart()
{
    // An item played and stopped does not undo the learner's pause.
    OpenCourse();
    EngineProbe probe(*win_->Engine());
    win_->OpenItem(Row(e_.audio));
    QTRY_VERIFY_WITH_TIMEOUT(probe.started > 0 || !probe.errors.isEmpty(), kWait);
    win_->CloseItem(false, true);
    QVERIFY(Downloads()->Held());
    QVERIFY(!Downloads()->Worker()->busy);
    QVERIFY(!QFile::exists(QDir(Folder()).filePath(E2eCourse::File(e_.video, true))));

    // Nor does a restart.
    NewWindow();
    QVERIFY(Downloads()->Held());
    QCOMPARE(Downloads()->Rows().size(), 2);
    ShowDownloads();
    QCOMPARE(DownloadRow(e_.audio)->Status()->text(), QStringLiteral("paused"));
    QVERIFY(!Downloads()->Worker()->busy);
}

void TestLibrary::progressAndNightWindow()
{
    // The window moves to the night while the list is still paused.
    Downloads()->SetClock([] { return QDateTime(QDate::currentDate(), QTime(12, 0)); });
    ToCourses();
    QTest::mouseClick(win_->Side()->Courses()->SettingsButton(), Qt::LeftButton);
    SSettings* settings = win_->Side()->Settings();
    QTRY_VERIFY(settings->isVisible());
    settings->From()->setCurrentIndex(settings->From()->findText(QStringLiteral("22")));
    settings->Till()->setCurrentIndex(settings->Till()->findText(QStringLiteral("23")));
    QVERIFY(!Downloads()->InWindow());

    // Resumed, the rows wait for the window and say when it opens.
    ShowDownloads();
    QTest::mouseClick(Downloads()->PauseButton(), Qt::LeftButton);
    QVERIFY(!Downloads()->Held());
    QVERIFY(!Downloads()->Worker()->busy);
    for (WDownload* row : Downloads()->Rows())
        QCOMPARE(row->Status()->text(), QStringLiteral("starts at 22:00"));

    // "Download Now" fetches one row at once, through a slowed network: it shows its size, speed
    // and time left as it comes in. The others keep waiting.
    Server().ScriptMedia(E2eCourse::File(e_.video, true), {DevServer::Fault::Slow(60000)});
    QPointer<WDownload> row = DownloadRow(e_.video);
    QVERIFY(Menus::Choose([&] { QTest::mouseClick(row, Qt::RightButton); }, QStringLiteral("Download Now")));
    static const QRegularExpression progress(QStringLiteral(
        "^\\d+(\\.\\d)? / \\d+(\\.\\d)? MB \u00B7 \\d+(\\.\\d)? [KM]B/s \u00B7 \\d+ (s|min)$"));
    QTRY_VERIFY_WITH_TIMEOUT(!row || progress.match(row->Status()->text()).hasMatch(), kWait);
    QVERIFY2(row, "the file came in before its progress could be read");
    QTRY_VERIFY_WITH_TIMEOUT(!DownloadRow(e_.video), kWait);
    QVERIFY(Complete(e_.video, true));
    QCOMPARE(Downloads()->Rows().size(), 1);
    QVERIFY(!Downloads()->Worker()->busy);
    for (WDownload* other : Downloads()->Rows())
        QCOMPARE(other->Status()->text(), QStringLiteral("starts at 22:00"));

    // Back to the whole day for the rest.
    ToCourses();
    QTest::mouseClick(win_->Side()->Courses()->SettingsButton(), Qt::LeftButton);
    QTRY_VERIFY(settings->isVisible());
    settings->From()->setCurrentIndex(settings->From()->findText(QStringLiteral("0")));
    settings->Till()->setCurrentIndex(settings->Till()->findText(QStringLiteral("24")));
    QTRY_VERIFY_WITH_TIMEOUT(Downloads()->Rows().isEmpty(), kWait);
    QVERIFY(Complete(e_.audio));
}

void TestLibrary::moveStorageThenPlay()
{
    ToCourses();
    const QString old = Folder();
    const QStringList names = QDir(old).entryList(QDir::Files);
    QVERIFY(names.contains(E2eCourse::File(e_.video, true)));
    QTemporaryDir target;
    const QString folder = target.filePath(QStringLiteral("moved"));
    QVERIFY(QDir().mkpath(folder));

    // The folder chooser's answer; the learner then chooses to move the files.
    CourseRow()->Relocate(folder);
    QTRY_VERIFY(!Dialogs::Texts().isEmpty());
    QVERIFY(Dialogs::Click(QStringLiteral("Move Files")));
    QTRY_VERIFY_WITH_TIMEOUT(Folder() == folder, kWait);
    QTRY_VERIFY(Dialogs::Texts().isEmpty());
    for (const QString& name : names) {
        QVERIFY2(!QFile::exists(QDir(old).filePath(name)), qPrintable(name));
        QCOMPARE(ReadFile(QDir(folder).filePath(name)), Server().FileBytes(name));
    }
    QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("data/welcome.png"))));
    QVERIFY(QDir(folder).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());

    // The course plays the moved file without fetching it again.
    const int requests = Server().MediaRequests().size();
    OpenCourse();
    EngineProbe probe(*win_->Engine());
    win_->OpenItem(Row(e_.audio));
    QTRY_VERIFY_WITH_TIMEOUT(probe.started > 0 || !probe.errors.isEmpty(), kWait);
    QVERIFY(probe.errors.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(probe.LastPosition() >= 1, kWait);
    win_->CloseItem(false, true);
    for (int i = requests; i < Server().MediaRequests().size(); ++i)
        QVERIFY(Server().MediaRequests().at(i).fileName != E2eCourse::File(e_.audio));
    // The course lives there from now on.
    target.setAutoRemove(false);
}

void TestLibrary::moveCancelledHalfWay()
{
    ToCourses();
    const QString old = Folder();
    const QStringList names = QDir(old).entryList(QDir::Files);
    QTemporaryDir target;
    CourseMove::SetStepBytes(16 * 1024);
    CourseRow()->Relocate(target.path());
    QTRY_VERIFY(!Dialogs::Texts().isEmpty());
    QVERIFY(Dialogs::Click(QStringLiteral("Move Files")));
    // The progress dialog is up before the first step; the learner cancels half-way through.
    auto* move = win_->findChild<CourseMove*>();
    QVERIFY(move && move->Dialog());
    QProgressBar* bar = move->Dialog()->findChild<QProgressBar*>();
    QVERIFY(bar);
    bool cancelled = false;
    connect(bar, &QProgressBar::valueChanged, this, [&](int value) {
        if (cancelled || value < 500)
            return;
        cancelled = true;
        QTest::mouseClick(Dialogs::Button(move->Dialog(), QStringLiteral("Cancel")), Qt::LeftButton);
    });
    QTRY_VERIFY_WITH_TIMEOUT(cancelled && !win_->findChild<CourseMove*>(), kWait);
    CourseMove::SetStepBytes(4 * 1024 * 1024);

    // Nothing lost: the course keeps its folder and every file, the copies are gone.
    QCOMPARE(Folder(), old);
    for (const QString& name : names)
        QCOMPARE(ReadFile(QDir(old).filePath(name)), Server().FileBytes(name));
    QVERIFY(QDir(target.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    QVERIFY(QDir(target.path() + QStringLiteral("/data")).entryList(QDir::Files).isEmpty());
}

VARNIO_TEST_MAIN(TestLibrary)
#include "tst_library.moc"
