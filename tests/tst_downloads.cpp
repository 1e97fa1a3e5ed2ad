// ctest: timeout=600
#include "app/CourseStore.h"
#include "course/BButton.h"
#include "course/WSide.h"
#include "library/SCourses.h"
#include "library/SDownloader.h"
#include "library/SDownloads.h"
#include "library/WCourse.h"
#include "library/WDownload.h"
#include "player/CacheFile.h"
#include "player/WLoad.h"
#include "support/CourseRows.h"
#include "support/DevServerFixture.h"
#include "support/Dialogs.h"
#include "support/EnvVar.h"
#include "support/FileSizeLimit.h"
#include "support/Holds.h"
#include "support/Menus.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTest>

#include <ctime>
#include <memory>

// Test tables store their values by metatype, and noRequestStorms and resumeNotContinued both have
// a column of faults. The macro specialises a Qt template, so it has to stand at global scope,
// outside the anonymous namespace below.
Q_DECLARE_METATYPE(DevServer::Fault)

namespace {

// Upper bound in milliseconds for a QTRY wait. The macros poll and go on as soon as the condition
// holds, so a passing test does not spend this time; only a hanging one does.
constexpr int kWait = 30000;

// A file that cannot be opened reads as empty, so a missing download shows up as a failed
// comparison with the server's bytes and not as a separate error.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held. The folder must exist already, since QFile creates none. A
// failed check returns from this helper only: the test is marked as failed, but its caller runs
// on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Counts through the default database connection, so the database must be open. A failed query
// gives -1, which cannot be mistaken for an empty table.
int RowCount()
{
    QSqlQuery query;
    query.exec(QStringLiteral("SELECT COUNT(*) FROM downloads"));
    return query.next() ? query.value(0).toInt() : -1;
}

// One media item of the test course, as the server holds it and as the list queues it.
struct Item {
    // Raw bytes; the course document and file names need a text form of it, such as the hex that
    // SetDocument writes.
    QByteArray mid;
    // The content without the cache file's header. A row's size counts these bytes only, so the
    // finished file on disk is longer than this by the header.
    QByteArray payload;
    QString name; // cache file name
    QString path; // on disk
};

// The local time zone for one scope; the C library reads TZ again at once.
class Zone {
public:
    // The variable is set in the initialiser list, so it is in place before tzset reads it.
    explicit Zone(const QByteArray& name) : var_(std::make_unique<EnvVar>("TZ", name)) { tzset(); }
    ~Zone()
    {
        // The variable has to go before tzset runs. An ordinary member would be destroyed only
        // after this body, and the C library would then read the old zone name once more.
        var_.reset();
        tzset();
    }
    Zone(const Zone&) = delete;
    Zone& operator=(const Zone&) = delete;

private:
    std::unique_ptr<EnvVar> var_;
};

// A Windows process keeps the system's time zone, whatever TZ says.
#ifdef Q_OS_WIN
#define VARNIO_SKIP_WITHOUT_ZONES()                                                                          \
    QSKIP("Windows reads no named zone from TZ: a process keeps the system's time zone")
#else
// Expands to an expression that does nothing, so the call with its semicolon is a complete
// statement on either platform.
#define VARNIO_SKIP_WITHOUT_ZONES() (void)0
#endif

} // namespace

// Tests the download list against a local server, a temporary database and a clock the tests set.
// Those that fetch something call Setup, add items, script the server's faults and then queue rows
// in a pane; an open pane may start at once, so faults and partial files have to be in place
// before Queue. They then wait for a row to leave the list or to show an error code, and compare
// the file on disk and the requests the server recorded. Slots ending in _data supply the table
// for the test of the same name.
class TestDownloads : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowTimes_data();
    void windowTimes();
    void offShowsMessageAndDownloadsNothing();
    void allDayWindowReArmsAfterMidnight();
    void windowClosedAndOpenedByTimer();
    void windowOverMidnight();
    void addTwiceLeavesOneRow();
    void downloadsWholeFile();
    void pauseForPlayerFileAndResume();
    void pauseButtonToggles();
    void deleteDownloadingRowStartsNext();
    void completeFileRemovedAtOnce();
    void playerPartialResumedWithItsVersion();
    void redirectMovesHost();
    void status400RestartsFromStart();
    void noRequestStorms_data();
    void noRequestStorms();
    void rowFollowsNewestDocument();
    void resumeNotContinued_data();
    void resumeNotContinued();
    void errorStatus_data();
    void errorStatus();
    void resetErrorsLeavesOthers();
    void everyRowFailingStopsWork();
    void restartListsRowsWithoutErrors();
    void noSpace();
    void unwritableFolder();
    void shortWrite();
    void droppedConnectionResumes();
    void tlsFailureFallsBackToPlainHttp();
    void unplaceableRows_data();
    void unplaceableRows();
    void windowDaylightSaving_data();
    void windowDaylightSaving();
    void windowTimerOverSpringChange();
    void deleteFilesStopsCourseDownloads_data();
    void deleteFilesStopsCourseDownloads();
    void fullDiskMidDownload();

private:
    // Starts the server (untrusted: with a certificate nobody trusts) and opens the database with
    // one course whose folder is folder_.
    void Setup(bool untrusted = false);
    // Every item gets a fresh random id. The version becomes the first byte of the file the server
    // holds, which playerPartialResumedWithItsVersion checks.
    Item AddItem(int size, int version = 3);
    // With open false the window stays unset, so a test can queue rows or adjust the worker first
    // and start the work with its own SetWindow.
    std::unique_ptr<SDownloads> MakePane(bool open = true);
    void Queue(SDownloads* pane, const Item& item)
    {
        // The 0 is the variant; addTwiceLeavesOneRow also queues variant 1. The size passed is
        // that of the payload, without the header.
        pane->Add(lid_, cid_, item.mid, 0, item.payload.size(), item.name);
    }
    // Dereferences fx_, which is null until Setup has run.
    DevServer& Server() { return fx_->Server(); }
    // Queues one item in a new pane and waits until it completed: the row gone from the list
    // and the database, the file equal to the server's.
    void Completes(const Item& item)
    {
        auto pane = MakePane();
        Queue(pane.get(), item);
        // An empty list is the sign of completion, so it is awaited before the file is read. A
        // check that fails in here leaves this helper only, and the calling test still runs its
        // remaining checks.
        QTRY_VERIFY_WITH_TIMEOUT(pane->Rows().isEmpty(), kWait);
        QCOMPARE(ReadFile(item.path), Server().FileBytes(item.name));
        QCOMPARE(RowCount(), 0);
    }
    WDownload* RowOf(SDownloads* pane, const Item& item) const;
    // The stored document of a course: one video element per item.
    void SetDocument(const QByteArray& lid, const QByteArray& cid, const QList<Item>& items);

    // Holds the database and the folders the server's files are downloaded to; cleanup lets the
    // server go before it.
    std::unique_ptr<TempStorage> storage_;
    std::unique_ptr<DevServerFixture> fx_;
    // Set by Setup. One test object serves all tests, so a test that skips Setup still sees the
    // ids and the folder of an earlier one.
    QByteArray lid_;
    QByteArray cid_;
    QString folder_;
    // The panes' clock: the lambda given to SetClock reads this member at each call, so assigning
    // it moves the time for a live pane. The pane's QTimer still runs in real time, which is why
    // tests call CheckWindow themselves after moving the clock.
    QDateTime now_;
};

// Runs before every test and again before every row of a table, so no rows or files carry over.
// Noon lies well inside the all-day window, whose very first instant at midnight counts as closed.
void TestDownloads::init()
{
    storage_ = std::make_unique<TempStorage>();
    QVERIFY(storage_->OpenDatabase());
    now_ = QDateTime(QDate(2026, 3, 10), QTime(12, 0));
}

// Runs after a failed test too. The panes are locals of the tests and are gone by now. Resetting a
// null pointer does nothing, so tests that never called Setup need no special case.
void TestDownloads::cleanup()
{
    fx_.reset();
    storage_.reset();
}

void TestDownloads::Setup(bool untrusted)
{
    DevServer::Options options;
    options.untrusted = untrusted;
    fx_ = std::make_unique<DevServerFixture>(options);
    // A failure here or below returns from Setup alone; the test that called it carries on.
    QVERIFY2(fx_->Ok(), qPrintable(Server().ErrorString()));
    const DevServer::Course course = fx_->AddSampleCourse();
    lid_ = course.lid;
    cid_ = course.cid;
    // One level below the storage root, so that unplaceableRows can tell a file that landed in the
    // root from one in the course's folder.
    folder_ = storage_->Root() + QStringLiteral("/course");
    QVERIFY(CourseRows::AddFolder(course, folder_));
}

// Registers the item with the server only. A file on disk or a row in the list is left to the
// test, which can so choose what the download starts from.
Item TestDownloads::AddItem(int size, int version)
{
    Item item;
    item.mid = DevServer::RandomId();
    item.payload = TestMedia::Noise(size, quint32(size));
    item.name = CacheFile::FileName(item.mid, false);
    item.path = folder_ + QLatin1Char('/') + item.name;
    Server().AddMedia(lid_, cid_, item.name, item.payload, version);
    return item;
}

std::unique_ptr<SDownloads> TestDownloads::MakePane(bool open)
{
    auto pane = std::make_unique<SDownloads>();
    // The clock comes before the window, because SetWindow already judges whether the window is
    // open now.
    pane->SetClock([this] { return now_; });
    if (open)
        pane->SetWindow(0, 24);
    return pane;
}

// Gives null once the row has left the list. It compares the id alone, so with both variants of an
// item queued it would return the one listed first.
WDownload* TestDownloads::RowOf(SDownloads* pane, const Item& item) const
{
    for (WDownload* row : pane->Rows()) {
        if (row->mid == item.mid)
            return row;
    }
    return nullptr;
}

// The wait is the time in milliseconds to the next change: to the end while the window is open, to
// the next start while it is closed. Both edges are outside the window.
void TestDownloads::windowTimes_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("till");
    QTest::addColumn<bool>("open");
    QTest::addColumn<qint64>("wait");

    // QTest insists that a value has the exact type of its column. With h as a qint64 the products
    // below fit, while a bare 0 would be an int and has to be converted.
    const qint64 h = 3600 * 1000;
    QTest::newRow("all day, noon") << QTime(12, 0) << 0 << 24 << true << 12 * h;
    QTest::newRow("all day, last second") << QTime(23, 59, 59) << 0 << 24 << true << qint64(1000);
    // The start itself does not count as open: at exactly 00:00 the window is closed with nothing
    // left to wait. This is why the pane's timer adds a second to the wait.
    QTest::newRow("all day, midnight") << QTime(0, 0) << 0 << 24 << false << qint64(0);
    QTest::newRow("before") << QTime(21, 0) << 22 << 23 << false << h;
    QTest::newRow("inside") << QTime(22, 30) << 22 << 23 << true << h / 2;
    // At its end the window is closed already, and the next start is 22:00 tomorrow: 23 hours from
    // 23:00.
    QTest::newRow("at the end") << QTime(23, 0) << 22 << 23 << false << 23 * h;
    QTest::newRow("after, till midnight") << QTime(1, 0) << 22 << 24 << false << 21 * h;
    QTest::newRow("inside, till midnight") << QTime(23, 30) << 22 << 24 << true << h / 2;
    QTest::newRow("morning") << QTime(20, 0) << 5 << 20 << false << 9 * h;
    // An end at or before the start wraps past midnight.
    QTest::newRow("night, evening before") << QTime(21, 0) << 22 << 6 << false << h;
    QTest::newRow("night, late evening") << QTime(23, 0) << 22 << 6 << true << 7 * h;
    // The window began the evening before: from 03:30 to 06:00 are two and a half hours, hence 5 *
    // h / 2.
    QTest::newRow("night, small hours") << QTime(3, 30) << 22 << 6 << true << 5 * h / 2;
    QTest::newRow("night, at its end") << QTime(6, 0) << 22 << 6 << false << 16 * h;
    QTest::newRow("night, noon") << QTime(12, 0) << 22 << 6 << false << 10 * h;
    QTest::newRow("one hour over midnight") << QTime(0, 30) << 23 << 1 << true << h / 2;
    // Equal hours mean a full day and not an empty window: from 09:00 to 05:00 the next day are 20
    // hours.
    QTest::newRow("end equal to start, inside") << QTime(9, 0) << 5 << 5 << true << 20 * h;
    QTest::newRow("end equal to start, at the start") << QTime(5, 0) << 5 << 5 << false << qint64(0);
}

// Tests the calculation alone, without pane, timer or server. The tests below check how a pane
// applies it.
void TestDownloads::windowTimes()
{
    QFETCH(QTime, now);
    QFETCH(int, from);
    QFETCH(int, till);
    QFETCH(bool, open);
    QFETCH(qint64, wait);
    const DownloadWindow window = DownloadWindow::At(QDateTime(QDate(2026, 3, 10), now), from, till);
    QCOMPARE(window.open, open);
    QCOMPARE(window.wait, wait);
}

void TestDownloads::offShowsMessageAndDownloadsNothing()
{
    Setup();
    const Item item = AddItem(50000);
    auto pane = MakePane(false);
    Queue(pane.get(), item);
    // A start of -1 switches downloading off, with a row already waiting in the list.
    pane->SetWindow(-1, 0);
    // The pane is never shown, so isVisible would be false for all its children. isHidden tells
    // whether the widget itself was hidden, and so works without a window.
    QVERIFY(!pane->OffLabel()->isHidden());
    QVERIFY(pane->PauseButton()->isHidden());
    QVERIFY(pane->EmptyLabel()->isHidden());
    QVERIFY(!pane->InWindow());
    // Resuming and resetting errors both start work in other tests; with downloading off neither
    // may.
    pane->SetPaused(false, {});
    pane->ResetErrors();
    // Holds needs the condition to stay true for the whole 300 ms, since a request sent by mistake
    // would arrive only after some turns of the event loop.
    QVERIFY(Holds([&] { return Server().MediaRequests().isEmpty() && !QFile::exists(item.path); }, 300));

    pane->SetWindow(0, 24);
    QVERIFY(pane->OffLabel()->isHidden());
    QVERIFY(!pane->PauseButton()->isHidden());
}

void TestDownloads::allDayWindowReArmsAfterMidnight()
{
    now_ = QDateTime(QDate(2026, 3, 10), QTime(23, 59));
    SDownloads pane;
    pane.SetClock([this] { return now_; });
    pane.SetWindow(0, 24);
    QVERIFY(pane.InWindow());
    QVERIFY(pane.Timer().isActive());
    QVERIFY(pane.Timer().isSingleShot());
    QCOMPARE(pane.Timer().timerType(), Qt::VeryCoarseTimer);
    // One minute is left until midnight, plus one second so that the timer fires past the edge.
    // Fired at exactly 00:00 it would find the new day's window still closed, as the midnight row
    // of windowTimes shows.
    QCOMPARE(pane.Timer().interval(), 60 * 1000 + 1000);

    // The timer fires one second past midnight: the window of the new day is open again.
    now_ = QDateTime(QDate(2026, 3, 11), QTime(0, 0, 1));
    pane.CheckWindow();
    QVERIFY(pane.InWindow());
    // At 00:00:01 the window has 86399 seconds left; with the extra second the interval is exactly
    // one day, 86400000 ms.
    QCOMPARE(pane.Timer().interval(), (24 * 3600 - 1) * 1000 + 1000);
}

void TestDownloads::windowClosedAndOpenedByTimer()
{
    Setup();
    const Item item = AddItem(30000);
    now_ = QDateTime(QDate(2026, 3, 10), QTime(21, 0));
    auto pane = MakePane(false);
    Queue(pane.get(), item);
    pane->SetWindow(22, 23);
    QVERIFY(!pane->InWindow());
    // From 21:00 to the start at 22:00 is one hour, and the extra second carries the timer past
    // the start.
    QCOMPARE(pane->Timer().interval(), 3600 * 1000 + 1000);
    QVERIFY(Holds([&] { return Server().MediaRequests().isEmpty(); }, 200));

    now_ = QDateTime(QDate(2026, 3, 10), QTime(22, 0, 1));
    // Takes the place of the timer, which would need a real hour to fire.
    pane->CheckWindow();
    QVERIFY(pane->InWindow());
    QTRY_VERIFY_WITH_TIMEOUT(pane->Rows().isEmpty(), kWait);
    QCOMPARE(ReadFile(item.path), Server().FileBytes(item.name));
}

// From 22 Till 6: the list downloads through the night, across midnight, and stops at six.
void TestDownloads::windowOverMidnight()
{
    now_ = QDateTime(QDate(2026, 3, 10), QTime(23, 59));
    SDownloads pane;
    pane.SetClock([this] { return now_; });
    pane.SetWindow(22, 6);
    QVERIFY(pane.InWindow());
    // From 23:59 to 06:00 are six hours and one minute. The timer runs across midnight in one
    // piece, with no stop at the change of date.
    QCOMPARE(pane.Timer().interval(), (6 * 3600 + 60) * 1000 + 1000);

    now_ = QDateTime(QDate(2026, 3, 11), QTime(0, 0, 1));
    pane.CheckWindow();
    QVERIFY(pane.InWindow());
    QCOMPARE(pane.Timer().interval(), (6 * 3600 - 1) * 1000 + 1000);

    now_ = QDateTime(QDate(2026, 3, 11), QTime(6, 0, 1));
    pane.CheckWindow();
    QVERIFY(!pane.InWindow());
    // Closed since 06:00, the list next starts at 22:00: 16 hours less the second that has passed.
    QCOMPARE(pane.Timer().interval(), (16 * 3600 - 1) * 1000 + 1000);
}

void TestDownloads::addTwiceLeavesOneRow()
{
    Setup();
    const Item item = AddItem(1000);
    // With the window unset the rows stay put. Downloaded rows would leave the list and upset the
    // counts.
    auto pane = MakePane(false);
    QVERIFY(!pane->EmptyLabel()->isHidden());
    Queue(pane.get(), item);
    Queue(pane.get(), item);
    // The second Add of the same item and variant adds nothing, neither to the list nor to the
    // table.
    QCOMPARE(pane->Rows().size(), 1);
    QCOMPARE(RowCount(), 1);
    QVERIFY(pane->EmptyLabel()->isHidden());
    // The other variant of the same item is a row of its own.
    pane->Add(lid_, cid_, item.mid, 1, 500, item.name);
    QCOMPARE(pane->Rows().size(), 2);
}

void TestDownloads::downloadsWholeFile()
{
    Setup();
    const Item first = AddItem(400000);
    const Item second = AddItem(1000);
    auto pane = MakePane(false);
    Queue(pane.get(), first);
    Queue(pane.get(), second);
    // Both rows are queued before the window opens, so one SetWindow has to see the whole list
    // through, the second row following without a further call.
    pane->SetWindow(0, 24);
    QTRY_VERIFY_WITH_TIMEOUT(pane->Rows().isEmpty(), kWait);
    // Compares the complete file, header included, and not just the payload.
    QCOMPARE(ReadFile(first.path), Server().FileBytes(first.name));
    QCOMPARE(ReadFile(second.path), Server().FileBytes(second.name));
    QCOMPARE(RowCount(), 0);
    QVERIFY(!pane->EmptyLabel()->isHidden());

    const QList<DevServer::MediaRequest> requests = Server().MediaRequests();
    QVERIFY(!requests.isEmpty());
    // The plainest request there is: with nothing on disk and no failure yet, it goes to host 0
    // without TLS, as attempt 0, for format 3 from byte 0.
    const DevServer::MediaRequest& request = requests.first();
    QVERIFY(!request.playerForm);
    QCOMPARE(request.host, 0);
    QCOMPARE(request.tls, false);
    QCOMPARE(request.attempt, 0);
    QCOMPARE(request.format, 3);
    QCOMPARE(request.bytes, qint64(0));
    QCOMPARE(request.query.queryItemValue(QStringLiteral("v")), QStringLiteral("33"));
}

void TestDownloads::pauseForPlayerFileAndResume()
{
    Setup();
    const Item item = AddItem(300000);
    // The slow answer keeps the download running long enough to be interrupted.
    Server().ScriptMedia(item.name, {DevServer::Fault::Slow(60000)});
    auto pane = MakePane();
    Queue(pane.get(), item);
    // Waits until bytes have reached the disk, so that the pause cuts off a real partial file.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(item.path).size() > 1000, kWait);

    pane->SetPaused(true, item.mid);
    // Returns only once the worker has let go of the file the player opens next.
    QVERIFY(!pane->Worker()->busy);
    QVERIFY(pane->Paused());
    const qint64 partial = QFileInfo(item.path).size();
    QVERIFY(partial < item.payload.size());
    // The size must not grow after the pause: a late write would change the file under the player.
    QVERIFY(Holds([&] { return QFileInfo(item.path).size() == partial; }, 300));
    QCOMPARE(pane->Rows().size(), 1);
    // The row stays in the list and carries -1 while paused. Resuming needs no ResetErrors.
    QCOMPARE(pane->Rows().first()->code, -1);

    pane->SetPaused(false, {});
    QTRY_VERIFY_WITH_TIMEOUT(pane->Rows().isEmpty(), kWait);
    QCOMPARE(ReadFile(item.path), Server().FileBytes(item.name));
    // The resumed request starts at exactly the size seen during the pause, so nothing was fetched
    // twice and nothing left out.
    QCOMPARE(Server().MediaRequests().last().bytes, partial);
}

void TestDownloads::pauseButtonToggles()
{
    Setup();
    const Item item = AddItem(20000);
    auto pane = MakePane();
    pane->PauseButton()->click();
    QVERIFY(pane->Paused());
    // Queued while paused: adding a row must not start the worker behind the pause.
    Queue(pane.get(), item);
    QVERIFY(Holds([&] { return Server().MediaRequests().isEmpty(); }, 200));
    pane->PauseButton()->click();
    QVERIFY(!pane->Paused());
    QTRY_VERIFY_WITH_TIMEOUT(pane->Rows().isEmpty(), kWait);
    QCOMPARE(ReadFile(item.path), Server().FileBytes(item.name));
}

void TestDownloads::deleteDownloadingRowStartsNext()
{
    Setup();
    const Item slow = AddItem(300000);
    const Item next = AddItem(20000);
    Server().ScriptMedia(slow.name, {DevServer::Fault::Slow(50000)});
    auto pane = MakePane();
    Queue(pane.get(), slow);
    Queue(pane.get(), next);
    // The removal has to hit a running download, so some bytes must have arrived first.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(slow.path).size() > 1000, kWait);
    QCOMPARE(pane->Current(), RowOf(pane.get(), slow));

    pane->Remove(RowOf(pane.get(), slow));
    // The row is gone as soon as Remove returns; only the other item remains, and its download
    // starts without a further call.
    QCOMPARE(pane->Rows().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(pane->Rows().isEmpty(), kWait);
    QCOMPARE(ReadFile(next.path), Server().FileBytes(next.name));
    // Removing the row leaves the partial file on disk. It is neither deleted nor, as the upper
    // bound shows, finished after all.
    const qint64 partial = QFileInfo(slow.path).size();
    QVERIFY(partial > 0);
    QVERIFY(partial < Server().FileBytes(slow.name).size());
    QCOMPARE(RowCount(), 0);
}

void TestDownloads::completeFileRemovedAtOnce()
{
    Setup();
    const Item item = AddItem(5000);
    // Written before the item is queued, since an open pane acts on Queue. The file holds header
    // and payload, while the row names only the 5000 payload bytes; the completeness check has to
    // count the header in.
    WriteFile(item.path, Server().FileBytes(item.name));
    auto pane = MakePane();
    Queue(pane.get(), item);
    QTRY_VERIFY_WITH_TIMEOUT(pane->Rows().isEmpty(), kWait);
    QVERIFY(Server().MediaRequests().isEmpty());
    QCOMPARE(RowCount(), 0);
}

void TestDownloads::playerPartialResumedWithItsVersion()
{
    Setup();
    // Version 1 differs from the format 3 that is asked for when there is no file. The version of
    // the bytes on disk has to win, or parts of two formats would be joined in one file.
    const Item item = AddItem(100000, 1);
    const QByteArray whole = Server().FileBytes(item.name);
    QCOMPARE(whole.at(0), char(1));
    // Ends 12345 bytes into the payload, past the header, so the resume starts in the middle of
    // the content.
    const int present = CacheFile::HeaderSize(1) + 12345;
    WriteFile(item.path, whole.left(present));
    auto pane = MakePane();
    Queue(pane.get(), item);
    QTRY_VERIFY_WITH_TIMEOUT(pane->Rows().isEmpty(), kWait);
    QCOMPARE(ReadFile(item.path), whole);
    const DevServer::MediaRequest request = Server().MediaRequests().first();
    QCOMPARE(request.format, 1);
    QCOMPARE(request.bytes, qint64(present));
}

void TestDownloads::redirectMovesHost()
{
    Setup();
    const Item item = AddItem(20000);
    Server().ScriptMedia(item.name, {DevServer::Fault::Status(302, 0)});
    Completes(item);
    const QList<DevServer::MediaRequest> requests = Server().MediaRequests();
    // Exactly two requests: the redirect is followed once, to host 2, and does not count as a
    // failed attempt, so the second is again attempt 0 without TLS.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).status, 302);
    QCOMPARE(requests.at(1).host, 2);
    QCOMPARE(requests.at(1).attempt, 0);
    QCOMPARE(requests.at(1).tls, false);
}

void TestDownloads::status400RestartsFromStart()
{
    Setup();
    const Item item = AddItem(30000);
    // A partial file the server no longer accepts to continue.
    WriteFile(item.path, Server().FileBytes(item.name).left(5000));
    // The fault is tied to the request from byte 5000, so the restart from byte 0 gets a normal
    // answer. The lambda is there only to set that field inside the list.
    Server().ScriptMedia(item.name, {[] {
                             DevServer::Fault fault = DevServer::Fault::Status(400);
                             fault.fromByte = 5000;
                             return fault;
                         }()});
    auto pane = MakePane();
    Queue(pane.get(), item);
    QTRY_VERIFY_WITH_TIMEOUT(pane->Rows().isEmpty(), kWait);
    QCOMPARE(ReadFile(item.path), Server().FileBytes(item.name));
    const QList<DevServer::MediaRequest> requests = Server().MediaRequests();
    QVERIFY(requests.size() >= 2);
    // The restart asks from byte 0 and for format 0, where the first request for a missing file
    // asks for format 3. Host and attempt stay at 0: the refusal counts against the partial file,
    // not against the host.
    QCOMPARE(requests.at(1).bytes, qint64(0));
    QCOMPARE(requests.at(1).format, 0);
    QCOMPARE(requests.at(1).host, 0);
    QCOMPARE(requests.at(1).attempt, 0);
}

// A host that answers every request alike: the row asks again only after its retry delay, the
// partial file is discarded once, and a host whose whole file is short of the size says so.
void TestDownloads::noRequestStorms_data()
{
    QTest::addColumn<DevServer::Fault>("fault");
    QTest::addColumn<int>("code");      // the row's error once it ends; 0: it stays, retrying
    QTest::addColumn<qint64>("onDisk"); // the file's bytes then
    // A times of -1 keeps the fault in force for every request, so no retry can succeed.
    DevServer::Fault refused = DevServer::Fault::Status(400);
    refused.times = -1;
    DevServer::Fault shorter = DevServer::Fault::Shorter(600000);
    shorter.times = -1;
    // The 5000 bytes on disk are discarded, and with each answer refused nothing takes their
    // place.
    QTest::newRow("400 for good") << refused << 0 << qint64(0);
    // The server's copy lacks 600000 of the 1100000 payload bytes, so the header and 500000 bytes
    // end up on disk.
    QTest::newRow("whole file short of the size")
        << shorter << SDownloads::CodeShort << qint64(CacheFile::HeaderSize(3) + 1100000 - 600000);
}

void TestDownloads::noRequestStorms()
{
    QFETCH(DevServer::Fault, fault);
    QFETCH(int, code);
    QFETCH(qint64, onDisk);
    Setup();
    const Item item = AddItem(1100000);
    // Starts from a partial file in both cases, so discarding it is part of what is tested.
    WriteFile(item.path, Server().FileBytes(item.name).left(5000));
    Server().ScriptMedia(item.name, {fault});
    auto pane = MakePane();
    pane->Worker()->SetRetrySteps(10);
    Queue(pane.get(), item);
    QTRY_VERIFY_WITH_TIMEOUT(!Server().MediaRequests().isEmpty(), kWait);
    // The code before this answered with thousands of requests in these five seconds.
    QVERIFY2(Holds([this] { return Server().MediaRequests().size() < 20; }, 5000),
             qPrintable(QString::number(Server().MediaRequests().size())));
    qInfo("%d requests in 5 s", int(Server().MediaRequests().size()));
    // QFileInfo gives size 0 for a missing file as well, so the refused case passes whether the
    // file was emptied or removed.
    QCOMPARE(QFileInfo(item.path).size(), onDisk);
    QCOMPARE(ReadFile(item.path), Server().FileBytes(item.name).left(int(onDisk)));
    WDownload* row = RowOf(pane.get(), item);
    QVERIFY(row);
    // Code 0 means the row has no error and is still being retried; a short file ends it with
    // CodeShort.
    QCOMPARE(row->code, code);
    if (code == SDownloads::CodeShort) {
        // The two numbers are what arrived and what was expected. In units of 1048576 bytes,
        // 500000 is about 0.48 and 1100000 about 1.05, shown as 0.5 and 1.0.
        const QString text =
            WDownload::tr("DL Short %1 %2.").arg(QStringLiteral("0.5"), QStringLiteral("1.0"));
        QCOMPARE(row->Status()->text(), text);
        QCOMPARE(row->ErrorIcon()->toolTip(), text);
        QVERIFY(!row->ErrorIcon()->isHidden());
        QVERIFY(!pane->ResetButton()->isHidden());
    }
}

// The host came back with a shorter file under the same id, and the course's document with its
// size: a row queued with the old size takes the new one and completes.
void TestDownloads::rowFollowsNewestDocument()
{
    Setup();
    Item item = AddItem(30000);
    // A prefix of the old payload: the server is about to hold 20000 bytes where the row will ask
    // for 30000.
    const QByteArray shorter = item.payload.left(20000);
    WriteFile(item.path, Server().FileBytes(item.name).left(10000));
    Server().AddMedia(lid_, cid_, item.name, shorter);
    Item newer = item;
    newer.payload = shorter;
    // Only the stored document learns the new size. Completes still passes the old item, so the
    // row itself has to look the size up.
    SetDocument(lid_, cid_, {newer});
    Completes(item); // queued with the size of the document the row was queued from
}

// A resumed answer that does not continue the file on disk restarts it from byte 0; nothing
// is spliced.
void TestDownloads::resumeNotContinued_data()
{
    QTest::addColumn<DevServer::Fault>("fault");
    QTest::addColumn<bool>("other"); // serve another, longer file of the course from byte 0
    QTest::newRow("offset ignored") << DevServer::Fault::IgnoreOffset(false) << false;
    QTest::newRow("offset ignored, named in a Content-Range")
        << DevServer::Fault::IgnoreOffset(true) << false;
    // The fault here is a placeholder. The other file needs a running server, so the test builds
    // the real fault after Setup.
    QTest::newRow("another file") << DevServer::Fault() << true;
    // No longer than what the file lacks: only its first bytes, a header, give it away.
    DevServer::Fault shorter = DevServer::Fault::IgnoreOffset(false);
    // The full file is the header and 30000 bytes, so a copy 25000 shorter is the header and 5000
    // bytes. On disk are 5000 bytes, so the header and 25000 bytes are missing: the answer would
    // fit in, and its length gives nothing away.
    shorter.shorter = 25000;
    QTest::newRow("a shorter copy from byte 0") << shorter << false;
}

void TestDownloads::resumeNotContinued()
{
    QFETCH(DevServer::Fault, fault);
    QFETCH(bool, other);
    Setup();
    const Item item = AddItem(30000);
    if (other)
        fault = DevServer::Fault::OtherFile(AddItem(40000).name);
    WriteFile(item.path, Server().FileBytes(item.name).left(5000));
    Server().ScriptMedia(item.name, {fault});
    Completes(item);
    const QList<DevServer::MediaRequest> requests = Server().MediaRequests();
    // One resume from byte 5000 and one restart from byte 0. More requests would mean that the bad
    // answer was tried again, fewer that it was taken as it came.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).bytes, qint64(5000));
    QCOMPARE(requests.at(1).bytes, qint64(0));
}

void TestDownloads::errorStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("tip");
    QTest::newRow("expired") << 498 << QStringLiteral("DL Expired.");
    QTest::newRow("limited") << 499 << QStringLiteral("DL Limited.");
    // These statuses have no text of their own: the icon appears, but its tip stays empty.
    QTest::newRow("not found") << 404 << QString();
    QTest::newRow("refused") << 584 << QString();
}

void TestDownloads::errorStatus()
{
    QFETCH(int, status);
    QFETCH(QString, tip);
    Setup();
    const Item failing = AddItem(10000);
    const Item good = AddItem(10000);
    DevServer::Fault fault = DevServer::Fault::Status(status);
    fault.times = -1;
    Server().ScriptMedia(failing.name, {fault});
    auto pane = MakePane();
    // The failing item goes first, so the good one completes only if the list steps over the
    // error.
    Queue(pane.get(), failing);
    Queue(pane.get(), good);
    // The failing row stays, skipped; the next one completes.
    QTRY_COMPARE_WITH_TIMEOUT(pane->Rows().size(), 1, kWait);
    WDownload* row = pane->Rows().first();
    QCOMPARE(row->mid, failing.mid);
    // For a refused request the row's code is the HTTP status itself.
    QCOMPARE(row->code, status);
    QVERIFY(row->ErrorIcon() && !row->ErrorIcon()->isHidden());
    QCOMPARE(row->ErrorIcon()->toolTip(), tip);
    QVERIFY(!pane->ResetButton()->isHidden());
    QCOMPARE(ReadFile(good.path), Server().FileBytes(good.name));

    // The fault is cleared before the reset, because ResetErrors may send the next request at
    // once.
    Server().ClearFaults(failing.name);
    pane->ResetErrors();
    QVERIFY(pane->ResetButton()->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(pane->Rows().isEmpty(), kWait);
    QCOMPARE(ReadFile(failing.path), Server().FileBytes(failing.name));
}

void TestDownloads::resetErrorsLeavesOthers()
{
    Setup();
    const Item failing = AddItem(10000);
    const Item waiting = AddItem(10000);
    DevServer::Fault fault = DevServer::Fault::Status(498);
    fault.times = -1;
    Server().ScriptMedia(failing.name, {fault});
    auto pane = MakePane();
    Queue(pane.get(), failing);
    QTRY_COMPARE_WITH_TIMEOUT(pane->Rows().first()->code, 498, kWait);
    // Paused, so that the second item is not fetched when queued and the first, once reset, cannot
    // fail again before its code is read.
    pane->SetPaused(true, {});
    Queue(pane.get(), waiting);
    pane->ResetErrors();
    QCOMPARE(RowOf(pane.get(), failing)->code, 0);
    QVERIFY(RowOf(pane.get(), failing)->ErrorIcon()->isHidden());
    QCOMPARE(RowOf(pane.get(), waiting)->code, 0);
    // The icon is created with a row's first error: a row that never failed has none, while the
    // reset row keeps its icon, hidden.
    QVERIFY(!RowOf(pane.get(), waiting)->ErrorIcon());
}

void TestDownloads::everyRowFailingStopsWork()
{
    Setup();
    const Item a = AddItem(10000);
    const Item b = AddItem(10000);
    DevServer::Fault fault = DevServer::Fault::Status(499);
    fault.times = -1;
    Server().ScriptMedia(a.name, {fault});
    Server().ScriptMedia(b.name, {fault});
    auto pane = MakePane();
    Queue(pane.get(), a);
    Queue(pane.get(), b);
    QTRY_VERIFY_WITH_TIMEOUT(RowOf(pane.get(), a)->code == 499 && RowOf(pane.get(), b)->code == 499, kWait);
    const int count = Server().MediaRequests().size();
    // One request per row: a row with such an error is not asked for again on its own.
    QCOMPARE(count, 2);
    // Resuming and checking the window both look for work. With errors on every row there is none
    // to find, and the worker must stay idle.
    pane->SetPaused(true, {});
    pane->SetPaused(false, {});
    pane->CheckWindow();
    QVERIFY(Holds([&] { return Server().MediaRequests().size() == count; }, 300));
    QVERIFY(!pane->Worker()->busy);

    pane->ResetErrors();
    // The faults are still in force, so after the reset each row is asked for once more and fails
    // again, which makes two further requests.
    QTRY_COMPARE_WITH_TIMEOUT(Server().MediaRequests().size(), count + 2, kWait);
}

void TestDownloads::restartListsRowsWithoutErrors()
{
    Setup();
    const Item a = AddItem(10000);
    const Item b = AddItem(10000);
    DevServer::Fault fault = DevServer::Fault::Status(498);
    fault.times = -1;
    Server().ScriptMedia(a.name, {fault});
    Server().ScriptMedia(b.name, {fault});
    {
        // This pane ends with its scope, so the next one can know the rows only from the database.
        auto pane = MakePane();
        Queue(pane.get(), a);
        Queue(pane.get(), b);
        QTRY_VERIFY_WITH_TIMEOUT(RowOf(pane.get(), b) && RowOf(pane.get(), b)->code == 498, kWait);
    }
    // No window is set here, so the rows are looked at as loaded, before any download could change
    // them.
    SDownloads pane;
    QCOMPARE(pane.Rows().size(), 2);
    QVERIFY(pane.EmptyLabel()->isHidden());
    // The order in which the items were queued survives the restart; the error codes do not.
    QCOMPARE(pane.Rows().at(0)->mid, a.mid);
    QCOMPARE(pane.Rows().at(1)->mid, b.mid);
    for (WDownload* row : pane.Rows()) {
        QCOMPARE(row->code, 0);
        QVERIFY(!row->ErrorIcon());
        QVERIFY(row->Status()->text().isEmpty());
        QCOMPARE(row->size, 10000);
    }
}

void TestDownloads::noSpace()
{
    Setup();
    const Item item = AddItem(10000);
    auto pane = MakePane(false);
    // The probe has to be in place before the window opens, since space is checked before the
    // first request. 9999 bytes are too few even for the payload.
    pane->Worker()->SetSpaceProbe([](const QString&) { return qint64(9999); });
    Queue(pane.get(), item);
    pane->SetWindow(0, 24);
    QTRY_COMPARE_WITH_TIMEOUT(pane->Rows().first()->code, 1, kWait);
    // The tip names the volume ("/", or a drive such as "C:\\") and how much more it needs.
    const QString volume = QDir::toNativeSeparators(QStorageInfo(storage_->Root()).rootPath());
    const QString tip = pane->Rows().first()->ErrorIcon()->toolTip();
    // The missing file takes 10000 + 184 = 10184 bytes, so 185 are lacking. Even so small a
    // shortage shows as 0.1, not as 0.0.
    QVERIFY2(tip.startsWith(QStringLiteral("File Space %1 0.1").arg(volume)), qPrintable(tip));
    QVERIFY(Server().MediaRequests().isEmpty());

    // Room enough for the missing bytes only.
    pane->Worker()->SetSpaceProbe([](const QString&) { return qint64(10000 + 184); });
    pane->ResetErrors();
    QTRY_VERIFY_WITH_TIMEOUT(pane->Rows().isEmpty(), kWait);
}

void TestDownloads::unwritableFolder()
{
    Setup();
    const Item item = AddItem(10000);
    // A folder under a regular file cannot exist, even for root.
    const QString blocker = storage_->Root() + QStringLiteral("/plain");
    WriteFile(blocker, "x");
    QSqlQuery query;
    // No WHERE is needed, as Setup stored a single course. The path is read when the row's turn
    // comes, so it is changed before the pane exists.
    query.prepare(QStringLiteral("UPDATE courses SET path=?"));
    query.addBindValue(blocker + QStringLiteral("/course"));
    QVERIFY(query.exec());
    auto pane = MakePane();
    Queue(pane.get(), item);
    QTRY_COMPARE_WITH_TIMEOUT(pane->Rows().first()->code, 2, kWait);
    // The tip ends in the number of the QFile error. The file is opened before the server is
    // asked, so no request is made for a folder that cannot take the file.
    QCOMPARE(pane->Rows().first()->ErrorIcon()->toolTip(),
             QStringLiteral("File Open %1.").arg(int(QFileDevice::OpenError)));
    QVERIFY(Server().MediaRequests().isEmpty());
}

void TestDownloads::shortWrite()
{
    if (!FileSizeLimit::Supported())
        QSKIP("Windows has no per-process file size limit to make a write come up short");
    Setup();
    const Item item = AddItem(600000);
    auto pane = MakePane(false);
    // A much larger value than the 1 or 2 of the other tests, so that no retry comes in before the
    // list is paused; one request is counted below.
    pane->Worker()->SetRetrySteps(600);
    // Queuing writes to the database, so it is done before the limit, which applies to every file
    // of the process, takes effect.
    Queue(pane.get(), item);

    // The file size limit of the process makes the cache file take fewer bytes than arrive.
    FileSizeLimit limit(256 * 1024);
    QVERIFY(limit.Active());
    pane->SetWindow(0, 24);
    // The results are only noted here and checked after Lift, so that the process no longer runs
    // under the limit when a check reports.
    const bool stuck = QTest::qWaitFor([&] { return QFileInfo(item.path).size() == 256 * 1024; }, kWait);
    // A write beyond the limit was refused (the write goes on to the limit and tries the rest
    // there, which raises the signal); only then is the list paused.
    const bool refused = QTest::qWaitFor([] { return FileSizeLimit::Refused(); }, kWait);
    pane->SetPaused(true, {});
    QTRY_VERIFY_WITH_TIMEOUT(!pane->Worker()->busy, kWait);
    limit.Lift();
    QVERIFY(stuck);
    QVERIFY(refused);

    // Code 3 marks a failed write, as against 1 for lack of space and 2 for a file that does not
    // open.
    QTRY_COMPARE_WITH_TIMEOUT(pane->Rows().first()->code, 3, kWait);
    QVERIFY(pane->Rows().first()->ErrorIcon()->toolTip().startsWith(QStringLiteral("File Write ")));
    QCOMPARE(Server().MediaRequests().size(), 1);

    // With room again the file is finished from where it stopped.
    pane->ResetErrors();
    pane->SetPaused(false, {});
    QTRY_VERIFY_WITH_TIMEOUT(pane->Rows().isEmpty(), kWait);
    QCOMPARE(ReadFile(item.path), Server().FileBytes(item.name));
    // The resume starts at 262144, the bytes that did reach the disk. Those that arrived but were
    // not written are fetched again.
    QCOMPARE(Server().MediaRequests().last().bytes, qint64(256 * 1024));
}

void TestDownloads::droppedConnectionResumes()
{
    Setup();
    const Item item = AddItem(200000);
    // Cuts the connection after 70000 bytes, roughly a third of the way through.
    Server().ScriptMedia(item.name, {DevServer::Fault::Drop(70000)});
    auto pane = MakePane(false);
    pane->Worker()->SetRetrySteps(1);
    Queue(pane.get(), item);
    pane->SetWindow(0, 24);
    QTRY_VERIFY_WITH_TIMEOUT(pane->Rows().isEmpty(), kWait);
    QCOMPARE(ReadFile(item.path), Server().FileBytes(item.name));
    const QList<DevServer::MediaRequest> requests = Server().MediaRequests();
    QVERIFY(requests.size() >= 2);
    QVERIFY(requests.first().faulted);
    // Resumed, not restarted; bytes that came with the failure itself are not kept, so the
    // resume may start a little earlier than the drop.
    const DevServer::MediaRequest& last = requests.last();
    // A dropped connection changes the attempt but not the host.
    QCOMPARE(last.host, 0);
    QVERIFY(last.bytes > 0 && last.bytes <= 70000);
    // Qt may quietly send a request again when the close meets it still reading the head;
    // otherwise the failure is the worker's and its retry is the next, TLS, attempt.
    if (requests.size() == 2) {
        QCOMPARE(last.attempt, 1);
        QCOMPARE(last.tls, true);
    }
}

void TestDownloads::tlsFailureFallsBackToPlainHttp()
{
    // A certificate nobody trusts: every HTTPS attempt fails at the handshake.
    Setup(true);
    const Item item = AddItem(50000);
    // The plain connection breaks off as well, so the worker has to go on to its TLS attempt, fail
    // there and come back to plain HTTP with the partial file.
    DevServer::Fault drop = DevServer::Fault::Drop(10000);
    drop.tls = 0;
    Server().ScriptMedia(item.name, {drop});
    auto pane = MakePane(false);
    pane->Worker()->SetRetrySteps(1);
    Queue(pane.get(), item);
    pane->SetWindow(0, 24);
    QTRY_VERIFY_WITH_TIMEOUT(pane->Rows().isEmpty(), kWait);
    QCOMPARE(ReadFile(item.path), Server().FileBytes(item.name));
    const QList<DevServer::MediaRequest> requests = Server().MediaRequests();
    QVERIFY(requests.size() >= 2);
    QCOMPARE(requests.first().attempt, 0);
    const DevServer::MediaRequest& last = requests.last();
    QVERIFY(last.bytes > 0 && last.bytes <= 10000);
    // No TLS request ever got through; the one that finished the file was plain.
    for (const DevServer::MediaRequest& request : requests)
        QVERIFY(!request.tls);
    // Even attempts are plain and odd ones use TLS: attempt 0 is cut off, 1 fails at the handshake
    // and so never reaches the server's list, and 2 fetches the rest.
    QCOMPARE(last.attempt % 2, 0);
    // Without a quiet resend by Qt (see above) the plain retry is attempt 2: attempt 1 was the
    // TLS one that failed.
    if (requests.size() == 2)
        QCOMPARE(last.attempt, 2);
}

void TestDownloads::unplaceableRows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("code");
    QTest::newRow("course gone") << QStringLiteral("course") << int(SDownloads::CodeMissing);
    QTest::newRow("no folder") << QStringLiteral("folder") << int(SDownloads::CodeMissing);
    QTest::newRow("no access segment") << QStringLiteral("access") << int(SDownloads::CodeMissing);
    QTest::newRow("short id") << QStringLiteral("id") << int(SDownloads::CodeMissing);
    QTest::newRow("unknown version") << QStringLiteral("version") << int(SDownloads::CodeVersion);
}

void TestDownloads::unplaceableRows()
{
    QFETCH(QString, kind);
    QFETCH(int, code);
    Setup();
    Item item = AddItem(10000);
    const Item good = AddItem(10000);
    QSqlQuery query;
    // The table's row is spoiled after Setup and before the pane exists, so the pane meets the
    // broken state when it first tries the row.
    if (kind == QLatin1String("course"))
        QVERIFY(query.exec(QStringLiteral("DELETE FROM courses")));
    if (kind == QLatin1String("folder"))
        QVERIFY(query.exec(QStringLiteral("UPDATE courses SET path=''")));
    if (kind == QLatin1String("access"))
        CourseStore::Forget(lid_, cid_);
    // Only the id changes. Queue still passes the proper file name, so the row has to be refused
    // because of the id itself.
    if (kind == QLatin1String("id"))
        item.mid = QByteArray::fromHex("2e2e2f2e2e2f");
    // A file of 501 bytes whose first byte, the version, is 7. It must survive as it is, which the
    // size check below confirms.
    if (kind == QLatin1String("version"))
        WriteFile(item.path, QByteArray(1, char(7)) + QByteArray(500, 'x'));

    auto pane = MakePane(false);
    Queue(pane.get(), item);
    Queue(pane.get(), good);
    pane->SetWindow(0, 24);
    QTRY_VERIFY_WITH_TIMEOUT(RowOf(pane.get(), item)->code == code, kWait);
    WDownload* row = RowOf(pane.get(), item);
    QVERIFY(row->ErrorIcon() && !row->ErrorIcon()->isHidden());
    QVERIFY(!row->ErrorIcon()->toolTip().isEmpty());
    QVERIFY(!pane->ResetButton()->isHidden());
    if (kind == QLatin1String("version"))
        QCOMPARE(QFileInfo(item.path).size(), qint64(501));
    // A row that cannot be placed must be refused before the server is asked for its file.
    for (const DevServer::MediaRequest& request : Server().MediaRequests())
        QVERIFY(request.fileName != item.name);
    // The rows after it are not held up.
    if (kind == QLatin1String("version") || kind == QLatin1String("id")) {
        QTRY_COMPARE_WITH_TIMEOUT(pane->Rows().size(), 1, kWait);
        QCOMPARE(ReadFile(good.path), Server().FileBytes(good.name));
    }
    // Only the course's folder is ever written.
    const QStringList files = QDir(storage_->Root()).entryList(QDir::Files);
    QVERIFY2(!files.contains(item.name), qPrintable(files.join(',')));
}

// Overwrites the document of a course that is already stored. An UPDATE that matches no row still
// succeeds, so the check at the end does not notice a wrong id.
void TestDownloads::SetDocument(const QByteArray& lid, const QByteArray& cid, const QList<Item>& items)
{
    QJsonArray data;
    // The first entry of the size array belongs to variant 0, the one Queue uses; it is the
    // payload's size, without the header.
    for (const Item& item : items)
        data.append(QJsonObject{{QStringLiteral("_id"), QString::fromLatin1(item.mid.toHex())},
                                {QStringLiteral("type"), QStringLiteral("vid")},
                                {QStringLiteral("cdn"), QJsonArray{1, 0}},
                                {QStringLiteral("size"), QJsonArray{item.payload.size(), 0}}});
    QSqlQuery query;
    query.prepare(QStringLiteral("UPDATE courses SET data = ?, info = ? WHERE lid = ? AND cid = ?"));
    query.addBindValue(QJsonDocument(data).toJson(QJsonDocument::Compact));
    query.addBindValue(QJsonDocument(QJsonObject{{QStringLiteral("name"), QString::fromLatin1(cid.toHex())}})
                           .toJson(QJsonDocument::Compact));
    query.addBindValue(lid);
    query.addBindValue(cid);
    QVERIFY(query.exec());
}

// Berlin moves its clocks on 2026-03-29 from 02:00 to 03:00 and on 2026-10-25 from 03:00 back
// to 02:00: the window's edges are local hours, and those days are 23 and 25 hours long.
void TestDownloads::windowDaylightSaving_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("till");
    QTest::addColumn<bool>("open");
    QTest::addColumn<qint64>("wait");

    // The local times below are built under the same zone in which the test later reads them, so
    // that both agree on the offset from UTC.
    const Zone zone("Europe/Berlin");
    const QDate spring(2026, 3, 29);
    const QDate autumn(2026, 10, 25);
    const qint64 m = 60 * 1000;
    const qint64 h = 60 * m;
    // From the hour the clocks skip: the window opens when they jump, at 03:00.
    QTest::newRow("spring, eve of a skipped start")
        << QDateTime(spring.addDays(-1), QTime(22, 0)) << 2 << 5 << false << 4 * h;
    QTest::newRow("spring, before a skipped start")
        << QDateTime(spring, QTime(1, 30)) << 2 << 5 << false << 30 * m;
    QTest::newRow("spring, after a skipped start")
        << QDateTime(spring, QTime(3, 10)) << 2 << 5 << true << 110 * m;
    // An end at 02:00 does not exist on this day either; the window closes at the jump, 30 minutes
    // after 01:30.
    QTest::newRow("spring, skipped end") << QDateTime(spring, QTime(1, 30)) << 1 << 2 << true << 30 * m;
    QTest::newRow("spring, all day") << QDateTime(spring, QTime(12, 0)) << 0 << 24 << true << 12 * h;
    // From 00:30 to midnight the clock shows 23.5 hours, of which one is skipped: 22.5 hours
    // remain.
    QTest::newRow("spring, all day from midnight")
        << QDateTime(spring, QTime(0, 30)) << 0 << 24 << true << 22 * h + 30 * m;
    // From 01:30 to 04:00 the clock shows 2.5 hours, but the hour from 02:00 runs twice: 3.5
    // hours.
    QTest::newRow("autumn, over the repeated hour")
        << QDateTime(autumn, QTime(1, 30)) << 1 << 4 << true << 3 * h + 30 * m;
    QTest::newRow("autumn, eve") << QDateTime(autumn.addDays(-1), QTime(23, 0)) << 5 << 6 << false << 7 * h;
    QTest::newRow("autumn, all day from midnight")
        << QDateTime(autumn, QTime(0, 30)) << 0 << 24 << true << 24 * h + 30 * m;
    // By noon the change is over, so the wait until 01:00 the next day is the plain 13 hours.
    QTest::newRow("autumn, after") << QDateTime(autumn, QTime(12, 0)) << 1 << 4 << false << 13 * h;
}

void TestDownloads::windowDaylightSaving()
{
    QFETCH(QDateTime, now);
    QFETCH(int, from);
    QFETCH(int, till);
    QFETCH(bool, open);
    QFETCH(qint64, wait);
    VARNIO_SKIP_WITHOUT_ZONES();
    // The table's zone ended with its function, so it has to be set again before the times are
    // used.
    const Zone zone("Europe/Berlin");
    const DownloadWindow window = DownloadWindow::At(now, from, till);
    QCOMPARE(window.open, open);
    QCOMPARE(window.wait, wait);
}

void TestDownloads::windowTimerOverSpringChange()
{
    VARNIO_SKIP_WITHOUT_ZONES();
    // Declared first and so destroyed last: the pane lives entirely within the Berlin zone.
    const Zone zone("Europe/Berlin");
    Setup();
    const Item item = AddItem(1000);
    now_ = QDateTime(QDate(2026, 3, 28), QTime(22, 0));
    auto pane = MakePane(false);
    Queue(pane.get(), item);
    pane->SetWindow(2, 5);
    // The night's window opens at 03:00 summer time, four hours on; the timer does not spin.
    QVERIFY(!pane->InWindow());
    QCOMPARE(pane->Timer().interval(), 4 * 3600 * 1000 + 1000);
    // The row names the hour at which the clock will really stand when the window opens, not the 2
    // that was set.
    QCOMPARE(pane->Rows().first()->Status()->text(), QStringLiteral("Starts At 03:00."));

    now_ = QDateTime(QDate(2026, 3, 29), QTime(3, 0, 1));
    pane->CheckWindow();
    QVERIFY(pane->InWindow());
    // At 03:00:01 the window has two hours less one second left, and the timer's extra second
    // makes that exactly two hours.
    QCOMPARE(pane->Timer().interval(), 2 * 3600 * 1000);
    QTRY_VERIFY_WITH_TIMEOUT(pane->Rows().isEmpty(), kWait);
}

void TestDownloads::deleteFilesStopsCourseDownloads_data()
{
    // The text is that of the menu entry and also of the button that confirms it in the dialog.
    QTest::addColumn<QString>("entry");
    QTest::newRow("files") << QStringLiteral("Delete Files");
    QTest::newRow("course") << QStringLiteral("Delete Course");
}

// The learner deletes a course's files (or the course) from the course list while one of its
// files downloads and another waits: both leave the list, nothing is written or fetched for
// the course after, and another course's download goes on.
void TestDownloads::deleteFilesStopsCourseDownloads()
{
    QFETCH(QString, entry);
    Setup();
    const Item running = AddItem(400000);
    const Item queued = AddItem(30000);
    Server().ScriptMedia(running.name, {DevServer::Fault::Slow(40000)});
    SetDocument(lid_, cid_, {running, queued});

    // The second course shows that the deletion stops only the rows of its own course.
    const DevServer::Course other = fx_->AddSampleCourse();
    const QString otherFolder = storage_->Root() + QStringLiteral("/other");
    QVERIFY(CourseRows::AddFolder(other, otherFolder, -1));
    const QByteArray otherMid = DevServer::RandomId();
    const QString otherName = CacheFile::FileName(otherMid, false);
    const QByteArray otherPayload = TestMedia::Noise(20000, 20000);
    Server().AddMedia(other.lid, other.cid, otherName, otherPayload);

    // The deletion starts in the course list and must reach the download list, so the test needs
    // the panel that holds both. The pane belongs to it and lives as long as it does.
    WSide side(nullptr);
    side.Init();
    SDownloads* pane = side.Downloads();
    pane->SetClock([this] { return now_; });
    pane->SetWindow(0, 24);
    Queue(pane, running);
    Queue(pane, queued);
    // Queued last, so this item has its turn only after the deleted course's rows are out of the
    // way.
    pane->Add(other.lid, other.cid, otherMid, 0, otherPayload.size(), otherName);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(running.path).size() > 1000, kWait);
    QCOMPARE(pane->Current(), RowOf(pane, running));

    side.resize(350, 600);
    side.ShowCourses();
    side.show();
    // The click below is a real mouse event on a label, so the panel has to be laid out and on
    // screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&side));
    WCourse* row = nullptr;
    for (WCourse* course : side.Courses()->List()->findChildren<WCourse*>())
        if (course->cid == cid_)
            row = course;
    QVERIFY(row);
    QVERIFY(Menus::Choose([&] { QTest::mouseClick(row->nameLabel, Qt::RightButton); }, entry));
    // The menu entry only opens the confirmation; nothing is deleted until its button is clicked.
    QTRY_VERIFY(!Dialogs::Texts().isEmpty());
    QVERIFY(Dialogs::Click(entry));

    // Before the files go, the course's rows are gone and the worker has let go of its file.
    QVERIFY(!pane->Worker()->busy);
    QVERIFY(!RowOf(pane, running));
    QVERIFY(!RowOf(pane, queued));
    // The row left in the table is the other course's.
    QCOMPARE(RowCount(), 1);
    if (entry == QLatin1String("Delete Files"))
        QVERIFY(!QFile::exists(running.path));
    // Zero if the file is gone. It is compared after the other download has ended, which leaves a
    // stray write time to show.
    const qint64 left = QFileInfo(running.path).size();

    QTRY_VERIFY_WITH_TIMEOUT(pane->Rows().isEmpty(), kWait);
    QCOMPARE(ReadFile(otherFolder + QLatin1Char('/') + otherName), Server().FileBytes(otherName));
    QCOMPARE(QFileInfo(running.path).size(), left);
    QVERIFY(!QFile::exists(queued.path));
    for (const DevServer::MediaRequest& request : Server().MediaRequests())
        QVERIFY(request.fileName != queued.name);
    QCOMPARE(RowCount(), 0);
}

// The volume fills while a file downloads: the row shows why at once, is not tried again while
// there is no room, and goes on by itself from where it stopped once there is.
void TestDownloads::fullDiskMidDownload()
{
    if (!FileSizeLimit::Supported())
        QSKIP("Windows has no per-process file size limit to make a write come up short");
    Setup();
    const Item item = AddItem(600000);
    constexpr qint64 capacity = 256 * 1024;
    // The worker calls the probe, which need not happen on the test's thread. The flag is declared
    // before the pane because the probe keeps a reference to it and must not outlive it.
    std::atomic<bool> full{true};
    auto pane = MakePane(false);
    pane->Worker()->SetRetrySteps(2);
    // A volume that ends at capacity bytes: it says so once the file has begun.
    pane->Worker()->SetSpaceProbe([&full](const QString& path) {
        const qint64 size = QFileInfo(path).size();
        if (!full)
            return qint64(1) << 40;
        // An empty or missing file gives -1, no usable answer, so the download may begin. A true
        // figure would fail the row at the start as in noSpace, since 262144 bytes cannot hold the
        // whole file.
        return size == 0 ? qint64(-1) : std::max<qint64>(0, capacity - size);
    });
    Queue(pane.get(), item);

    // The limit makes the writes really stop at the size the probe reports as the volume's end.
    FileSizeLimit limit(capacity);
    QVERIFY(limit.Active());
    pane->SetWindow(0, 24);
    // The same stopped write as in shortWrite, but the probe now reports no room left, so the row
    // gets code 1, lack of space, and not 3.
    const bool shown = QTest::qWaitFor([&] { return pane->Rows().first()->code == 1; }, kWait);
    // From here on the file could grow. Only the probe's answer still holds the row back.
    limit.Lift();
    QVERIFY(shown);

    WDownload* row = pane->Rows().first();
    QVERIFY(row->ErrorIcon() && !row->ErrorIcon()->isHidden());
    QVERIFY(!row->Spinner() || row->Spinner()->isHidden());
    const QString tip = row->ErrorIcon()->toolTip();
    // What is lacking is the rest of the file: 600000 + 184 - 262144 = 338040 bytes.
    QVERIFY2(tip.contains(QStringLiteral("/")) &&
                 tip.contains(WDownload::Megabytes(item.payload.size() + 184 - capacity)),
             qPrintable(tip));
    QVERIFY(!pane->ResetButton()->isHidden());
    QTRY_VERIFY(!pane->Worker()->busy);
    // Not tried again while the volume stays full, however often it is looked at.
    QSignalSpy looks(&pane->SpaceTimer(), &QTimer::timeout);
    QVERIFY(looks.wait(kWait) && looks.wait(kWait) && looks.wait(kWait));
    QCOMPARE(Server().MediaRequests().size(), 1);
    QCOMPARE(row->code, 1);
    QCOMPARE(QFileInfo(item.path).size(), capacity);

    // Nothing else is called: no reset and no new window. The next look finds room, clears the
    // error and resumes at byte 262144.
    full = false;
    QTRY_VERIFY_WITH_TIMEOUT(pane->Rows().isEmpty(), kWait);
    QCOMPARE(ReadFile(item.path), Server().FileBytes(item.name));
    QCOMPARE(Server().MediaRequests().last().bytes, capacity);
    QVERIFY(pane->ResetButton()->isHidden());
}

// The class is declared in a .cpp file, so its moc output has to be included here, after the full
// declaration.
VARNIO_TEST_MAIN(TestDownloads)
#include "tst_downloads.moc"
