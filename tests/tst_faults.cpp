// The content network misbehaving in randomised sequences (fixed seeds, printed) against both
// downloaders: the player's Downloader and the download list's worker. Whatever the sequence,
// nothing crashes or hangs, and the file ends byte-identical to the server's.
// ctest: timeout=1200
// ctest: labels=slow
#include "support/CourseRows.h"
#include "support/DevServerFixture.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"
#include "support/TestMedia.h"

#include "app/CallQueue.h"
#include "course/MediaItem.h"
#include "library/SDownloader.h"
#include "library/SDownloads.h"
#include "library/WDownload.h"
#include "player/CacheFile.h"
#include "player/Downloader.h"
#include "player/EX.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <memory>
#include <mutex>

// QTest::addColumn and QFETCH carry a Fault through QVariant in bodyPastTheFile, which needs the
// type registered. The macro must stand outside any namespace and before that use.
Q_DECLARE_METATYPE(DevServer::Fault)

namespace {

// Milliseconds. This is the ceiling for the QTRY waits, which return as soon as their condition
// holds, so raising it costs time only when a test fails.
constexpr int kWait = 120000;

// A file that can't be opened reads as empty, so a missing download fails the comparison with the
// server's bytes instead of needing a check of its own.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reports the first property that is set, in the order tested. dropAfter is compared with >= 0
// because a drop after 0 bytes is a real fault, while 0 in the other fields means unset.
QString Describe(const DevServer::Fault& f)
{
    if (f.status)
        return QStringLiteral("status %1").arg(f.status);
    if (f.dropAfter >= 0)
        return QStringLiteral("drop after %1").arg(f.dropAfter);
    if (f.stallMs)
        return QStringLiteral("stall %1 ms").arg(f.stallMs);
    if (f.bytesPerSecond)
        return QStringLiteral("trickle %1 B/s").arg(f.bytesPerSecond);
    return QStringLiteral("none");
}

// The player's downloader on a thread of its own, with this thread in the decoder's place.
class PlayerFetch {
public:
    // The Downloader works on file_ and mutex_ of this object and has no parent, which
    // moveToThread requires. Init is queued so that it runs on thread_. The file is unbuffered, so
    // tests can read the result through a second handle while this object is still alive.
    explicit PlayerFetch(const QString& path)
    {
        file_.setFileName(path);
        file_.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
        downloader_ = new Downloader(file_, mutex_);
        downloader_->moveToThread(&thread_);
        calls_.moveToThread(&thread_);
        thread_.start();
        QMetaObject::invokeMethod(downloader_, &Downloader::Init, Qt::QueuedConnection);
    }
    // The order matters: stop and Abort end the transfer, busy clearing shows that it has ended,
    // and only then may the object be deleted. The file is closed last, once no thread can write
    // to it.
    ~PlayerFetch()
    {
        downloader_->stop = true;
        QMetaObject::invokeMethod(downloader_, &Downloader::Abort, Qt::QueuedConnection);
        while (downloader_->busy)
            QThread::msleep(20);
        // Deleted on its own thread, where its network objects live.
        Downloader* downloader = downloader_;
        // calls_ lives on thread_, so this has to come before quit(): the call needs that thread's
        // event loop still running.
        calls_.Await([downloader] { delete downloader; });
        thread_.quit();
        thread_.wait();
        file_.close();
    }
    Downloader& Get() { return *downloader_; }

private:
    // file_ and mutex_ are lent to the Downloader and have to outlive it. The destructor deletes
    // it explicitly before any member goes.
    QFile file_;
    std::mutex mutex_;
    QThread thread_;
    CallQueue calls_;
    Downloader* downloader_ = nullptr;
};

} // namespace

// The class has Q_OBJECT inside a .cpp, so the .moc include at the end of the file has to stay.
// QTest runs init() and cleanup() around every data row, so each seed starts with new storage.
class TestFaults : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void playerSequences_data();
    void playerSequences();
    void playerFatal_data();
    void playerFatal();
    void managerSequences_data();
    void managerSequences();
    void bodyPastTheFile_data();
    void bodyPastTheFile();
    void redirectLoopWaits();
    void sizesBeyond32Bits();

private:
    void Setup(bool untrusted);
    QString AddFile(int size, quint32 seed);

    // Declared before fx_, so the storage also outlives the server if the members are destroyed
    // without cleanup().
    std::unique_ptr<TempStorage> storage_;
    std::unique_ptr<DevServerFixture> fx_;
    DevServer::Course course_;
    QString folder_;
};

// The server is not started here: each test calls Setup itself, since the certificate option can
// depend on its seed.
void TestFaults::init()
{
    storage_ = std::make_unique<TempStorage>();
    QVERIFY(storage_->OpenDatabase());
}

void TestFaults::cleanup()
{
    fx_.reset();
    storage_.reset();
}

// Must run after init(), whose storage supplies the root folder, and before AddFile, which needs
// fx_ and the ids in course_.
void TestFaults::Setup(bool untrusted)
{
    DevServer::Options options;
    options.untrusted = untrusted;
    fx_ = std::make_unique<DevServerFixture>(options);
    QVERIFY2(fx_->Ok(), qPrintable(fx_->Server().ErrorString()));
    course_ = fx_->AddSampleCourse();
    folder_ = storage_->Root() + QStringLiteral("/course");
    QVERIFY(CourseRows::AddFolder(course_, folder_));
}

// size is the payload alone; the file the server holds is 184 bytes longer because of its header.
// With size 150000, FileBytes returns 150184 bytes. The same seed gives the same noise, but the
// name is random on each run.
QString TestFaults::AddFile(int size, quint32 seed)
{
    const QString name = CacheFile::FileName(DevServer::RandomId(), false);
    fx_->Server().AddMedia(course_.lid, course_.cid, name, TestMedia::Noise(size, seed));
    return name;
}

void TestFaults::playerSequences_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 12; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestFaults::playerSequences()
{
    QFETCH(quint32, seed);
    Setup(false);
    // One generator supplies the size, the faults and the partial file. Adding, removing or moving
    // a draw changes every later value, and with it what each seed tests.
    QRandomGenerator random(seed);
    const int size = 100000 + random.bounded(150000);
    const QString name = AddFile(size, seed);
    const QByteArray whole = fx_->Server().FileBytes(name);

    // Three host pairs, so that up to two 3xx answers still leave one.
    QList<DevServer::Fault> faults;
    int redirects = 0;
    // 4 to 9 faults. The expected result below is error 0 for every mix, so each fault drawn here
    // has to be one the player recovers from; playerFatal covers the others.
    const int count = 4 + random.bounded(6);
    for (int i = 0; i < count; ++i) {
        switch (random.bounded(6)) {
        case 0:
            // bounded() excludes its limit, so the cut falls before the last byte and the answer
            // is never complete.
            faults << DevServer::Fault::Drop(random.bounded(whole.size()));
            break;
        case 1:
            faults << DevServer::Fault::Stall(200 + random.bounded(2300));
            break;
        case 2:
            faults << DevServer::Fault::Slow(100000 + random.bounded(400000));
            break;
        case 3:
            faults << DevServer::Fault::Status(500);
            break;
        case 4:
            // 400 to 499. Like the 500 above, these are expected to be retried, unlike the 503 and
            // 584 in playerFatal.
            faults << DevServer::Fault::Status(400 + random.bounded(100));
            break;
        default:
            // Statuses run from 301 to 308. From the third such draw on, a drop within the first
            // 1000 bytes takes its place, because three moves would use up all three pairs and end
            // in error 580.
            if (redirects < 2) {
                ++redirects;
                faults << DevServer::Fault::Status(301 + random.bounded(8));
            } else {
                faults << DevServer::Fault::Drop(random.bounded(1000));
            }
            break;
        }
    }
    QStringList described;
    for (const DevServer::Fault& f : qAsConst(faults))
        described << Describe(f);
    qInfo("player seed %u, %d bytes: %s", seed, whole.size(),
          qPrintable(described.join(QStringLiteral(", "))));
    fx_->Server().ScriptMedia(name, faults);

    // A partial file to resume from, now and then.
    const QString path = QDir(folder_).filePath(name);
    // About half the seeds resume. The length runs from 0 to one byte short of the whole, so it
    // can be empty or end inside the 184-byte header. The block closes the file before PlayerFetch
    // opens it.
    if (random.bounded(2)) {
        QFile partial(path);
        QVERIFY(partial.open(QIODevice::WriteOnly));
        partial.write(whole.left(random.bounded(whole.size())));
    }

    PlayerFetch fetch(path);
    Downloader& downloader = fetch.Get();
    downloader.SetPrefix(CacheFile::MediaPrefix(course_.lid, course_.access, course_.cid));
    try {
        // Prepare takes the name without its last five characters and the size without the header.
        // The mask 0b111 offers three host pairs. It can throw EX, which is caught so that the
        // failure shows its code.
        downloader.Prepare(name.left(name.size() - 5), size, 0b111);
    } catch (const EX& ex) {
        QFAIL(qPrintable(QStringLiteral("Prepare failed with %1").arg(ex.code)));
    }
    // Relies on busy being set by the time Prepare returns; otherwise the wait would pass at once.
    // error is read only after busy clears, when it is final.
    QTRY_VERIFY_WITH_TIMEOUT(!downloader.busy, kWait);
    QCOMPARE(int(downloader.error), 0);
    QCOMPARE(ReadFile(path), whole);
}

void TestFaults::playerFatal_data()
{
    // In this column 0 stands for a dropped connection; any other number is the HTTP status to
    // answer with.
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<int>("error");
    QTest::newRow("503") << QList<int>{503} << 503;
    QTest::newRow("drop then 584") << QList<int>{0, 584} << 584;
    // Each move costs a pair, so three of them leave none of the three in 0b111, and the error is
    // 580 rather than the last status.
    QTest::newRow("every pair moved") << QList<int>{302, 307, 301} << 580;
}

void TestFaults::playerFatal()
{
    QFETCH(QList<int>, statuses);
    QFETCH(int, error);
    Setup(false);
    const QString name = AddFile(50000, 7);
    QList<DevServer::Fault> faults;
    for (int status : statuses)
        faults << (status ? DevServer::Fault::Status(status) : DevServer::Fault::Drop(100));
    // Qt's client now and then resends a cut request by itself, which uses up the next fault
    // unseen; the last answer stays, so the downloader's own retry meets it whatever Qt did.
    faults.last().times = -1;
    fx_->Server().ScriptMedia(name, faults);
    const QString path = QDir(folder_).filePath(name);
    PlayerFetch fetch(path);
    Downloader& downloader = fetch.Get();
    downloader.SetPrefix(CacheFile::MediaPrefix(course_.lid, course_.access, course_.cid));
    downloader.Prepare(name.left(name.size() - 5), 50000, 0b111);
    QTRY_VERIFY_WITH_TIMEOUT(!downloader.busy, kWait);
    QCOMPARE(int(downloader.error), error);
}

void TestFaults::managerSequences_data()
{
    QTest::addColumn<quint32>("seed");
    // These seeds are also multiplied by ten to seed the files: seed 101 with three files uses
    // 1010, 1011 and 1012, so no two files share their noise.
    for (quint32 seed = 101; seed <= 110; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestFaults::managerSequences()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    // Now and then a certificate nobody trusts: every HTTPS attempt then fails its handshake.
    const bool untrusted = random.bounded(3) == 0;
    Setup(untrusted);
    const int files = 1 + random.bounded(3);
    QStringList names;
    QString described;
    for (int n = 0; n < files; ++n) {
        const int size = 50000 + random.bounded(150000);
        const QString name = AddFile(size, seed * 10 + n);
        names << name;
        QList<DevServer::Fault> faults;
        QStringList parts;
        const int count = 2 + random.bounded(5);
        for (int i = 0; i < count; ++i) {
            DevServer::Fault f;
            switch (random.bounded(6)) {
            case 0:
                f = DevServer::Fault::Drop(random.bounded(size));
                break;
            case 1:
                f = DevServer::Fault::Stall(200 + random.bounded(2000));
                break;
            case 2:
                f = DevServer::Fault::Slow(100000 + random.bounded(400000));
                break;
            case 3:
                f = DevServer::Fault::Status(400);
                break;
            case 4:
                // 300 to 319, with no cap on how many are drawn, unlike the player's sequences:
                // the download list has to get past any number of them.
                f = DevServer::Fault::Status(300 + random.bounded(20));
                break;
            default:
                // Closes the connection before the first byte. Status 0 means no status is forced,
                // so Describe prints this as "drop after 0".
                f = DevServer::Fault::Status(0);
                f.dropAfter = 0;
                break;
            }
            faults << f;
            parts << Describe(f);
        }
        fx_->Server().ScriptMedia(name, faults);
        described += QStringLiteral(" [%1: %2]").arg(size).arg(parts.join(QStringLiteral(", ")));
    }
    qInfo("manager seed %u%s:%s", seed, untrusted ? " untrusted TLS" : "", qPrintable(described));

    auto pane = std::make_unique<SDownloads>();
    // A fixed clock keeps the download window independent of the time of day at which the test
    // runs.
    pane->SetClock([] { return QDateTime(QDate(2026, 3, 10), QTime(12, 0)); });
    // A step is 100 ms, so failed attempts are repeated after 200 ms and long fault lists still
    // fit in kWait.
    pane->Worker()->SetRetrySteps(2);
    for (const QString& name : qAsConst(names)) {
        // The first 24 characters of the name are the item's id in hex, giving 12 bytes.
        const QByteArray mid = QByteArray::fromHex(name.left(24).toLatin1());
        pane->Add(course_.lid, course_.cid, mid, 0, fx_->Server().FileBytes(name).size() - 184, name);
    }
    pane->SetWindow(0, 24);
    // A row leaves the list when its download is finished, so an empty list means all files are
    // done. The count below checks that the database rows went too.
    QTRY_VERIFY_WITH_TIMEOUT(pane->Rows().isEmpty(), kWait);
    for (const QString& name : qAsConst(names))
        QCOMPARE(ReadFile(QDir(folder_).filePath(name)), fx_->Server().FileBytes(name));
    QSqlQuery rows(QStringLiteral("SELECT COUNT(*) FROM downloads"));
    QVERIFY(rows.next());
    QCOMPARE(rows.value(0).toInt(), 0);
    pane.reset();
}

void TestFaults::bodyPastTheFile_data()
{
    QTest::addColumn<bool>("player");
    QTest::addColumn<DevServer::Fault>("fault");
    QTest::addColumn<bool>("fileError");
    const DevServer::Fault endless = DevServer::Fault::Endless(2000000);
    const DevServer::Fault longer = DevServer::Fault::Overrun(300000, true);
    const DevServer::Fault pastLength = DevServer::Fault::Overrun(300000, false);
    for (bool player : {true, false}) {
        const char* who = player ? "player: " : "download list: ";
        QTest::newRow(qPrintable(who + QStringLiteral("endless body"))) << player << endless << true;
        QTest::newRow(qPrintable(who + QStringLiteral("longer than the item"))) << player << longer << true;
        // The client reads no further than Content-Length: the file is whole and good.
        QTest::newRow(qPrintable(who + QStringLiteral("past its Content-Length")))
            << player << pastLength << false;
    }
}

void TestFaults::bodyPastTheFile()
{
    // Nothing is written past header + size, whatever the body brings; more is an error of the
    // file, as a wrong header is.
    QFETCH(bool, player);
    QFETCH(DevServer::Fault, fault);
    QFETCH(bool, fileError);
    Setup(false);
    const int size = 150000;
    const QString name = AddFile(size, 11);
    const QByteArray whole = fx_->Server().FileBytes(name);
    // The fault repeats for every request; otherwise a retry could get a good answer and hide the
    // outcome under test.
    fault.times = -1;
    fx_->Server().ScriptMedia(name, {fault});
    const QString path = QDir(folder_).filePath(name);
    if (player) {
        PlayerFetch fetch(path);
        Downloader& downloader = fetch.Get();
        downloader.SetPrefix(CacheFile::MediaPrefix(course_.lid, course_.access, course_.cid));
        downloader.Prepare(name.left(name.size() - 5), size, 0b1);
        QTRY_VERIFY_WITH_TIMEOUT(!downloader.busy, kWait);
        // Error 15 is the player's form of what the download list shows as "File Version." below.
        QCOMPARE(int(downloader.error), fileError ? 15 : 0);
    } else {
        auto pane = std::make_unique<SDownloads>();
        pane->SetClock([] { return QDateTime(QDate(2026, 3, 10), QTime(12, 0)); });
        pane->Worker()->SetRetrySteps(2);
        const QByteArray mid = QByteArray::fromHex(name.left(24).toLatin1());
        pane->Add(course_.lid, course_.cid, mid, 0, size, name);
        // Taken before the window is set, while the row is sure to be listed. value(0) gives null
        // on an empty list, which the next check catches.
        WDownload* row = pane->Rows().value(0);
        QVERIFY(row);
        pane->SetWindow(0, 24);
        // The pane is never shown, so isVisible() would stay false; isVisibleTo(pane) asks whether
        // the icon would show if the pane did.
        if (fileError)
            QTRY_VERIFY_WITH_TIMEOUT(row->ErrorIcon() && row->ErrorIcon()->isVisibleTo(pane.get()) &&
                                         row->ErrorIcon()->toolTip() == QStringLiteral("File Version."),
                                     kWait);
        else
            QTRY_VERIFY_WITH_TIMEOUT(pane->Rows().isEmpty(), kWait);
        // Destroyed before the file is measured, so the worker can't change it in between. row
        // dangles from here on.
        pane.reset();
    }
    // Holds for the error cases too: the surplus is refused, but the 150184 correct bytes stay.
    // Comparing sizes first gives a readable number when the file is too long.
    QCOMPARE(QFileInfo(path).size(), qint64(whole.size()));
    QCOMPARE(ReadFile(path), whole);
}

void TestFaults::redirectLoopWaits()
{
    // Host 0 moves the file to host 0, for good: after a few moves each further one waits the
    // row's retry delay, as other failures do.
    Setup(false);
    const QString name = AddFile(50000, 12);
    DevServer::Fault loop = DevServer::Fault::Status(300);
    loop.times = -1;
    fx_->Server().ScriptMedia(name, {loop});
    auto pane = std::make_unique<SDownloads>();
    pane->SetClock([] { return QDateTime(QDate(2026, 3, 10), QTime(12, 0)); });
    constexpr int Steps = 5; // 500 ms
    pane->Worker()->SetRetrySteps(Steps);
    pane->Add(course_.lid, course_.cid, QByteArray::fromHex(name.left(24).toLatin1()), 0, 50000, name);
    QElapsedTimer clock;
    clock.start();
    pane->SetWindow(0, 24);
    QTRY_VERIFY_WITH_TIMEOUT(fx_->Server().MediaRequests().size() >= 8, kWait);
    const qint64 elapsed = clock.elapsed();
    const int requests = fx_->Server().MediaRequests().size();
    pane.reset();
    // The first request, the moves followed at once, then at most one per delay.
    const qint64 allowed = 1 + 2 + elapsed / (Steps * 100) + 1;
    QVERIFY2(requests <= allowed,
             qPrintable(QStringLiteral("%1 requests in %2 ms").arg(requests).arg(elapsed)));
}

void TestFaults::sizesBeyond32Bits()
{
    // A file of more than 2^31 bytes, of which the stand-in serves only the tail: the sizes go
    // from the document through the download list and both downloaders without wrapping.
    const qint64 gap = (qint64(1) << 31) + 4096;
    const QByteArray tail = TestMedia::Noise(60000, 13);
    const qint64 payload = gap + tail.size();
    const QJsonObject element{{QStringLiteral("size"), QJsonArray{double(payload), 5000000000.0}}};
    const MediaItem item = MediaItem::FromJson(element);
    QCOMPARE(item.size[0], payload);
    QCOMPARE(item.size[1], qint64(5000000000));
    QCOMPARE(Downloader::Shortfall(payload, -1), -1);
    // Whole mebibytes, rounded up: 2147547744 bytes needed with 1048576 free gives 2048. A free
    // space of -1 comes back as -1 above.
    QCOMPARE(Downloader::Shortfall(payload, 1048576), int((payload - 1048576 + 1048575) / 1048576));

    for (bool player : {true, false}) {
        Setup(false);
        const QString name = CacheFile::FileName(DevServer::RandomId(), false);
        fx_->Server().AddLargeMedia(course_.lid, course_.cid, name, gap, tail);
        const QByteArray head = fx_->Server().FileBytes(name).left(184);
        // A partial file that holds the header, the gap (sparse) and the first 10000 tail bytes.
        const QString path = QDir(folder_).filePath(name);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(head), qint64(184));
            QVERIFY(file.seek(184 + gap));
            QCOMPARE(file.write(tail.left(10000)), qint64(10000));
        }
        if (player) {
            PlayerFetch fetch(path);
            Downloader& downloader = fetch.Get();
            downloader.SetPrefix(CacheFile::MediaPrefix(course_.lid, course_.access, course_.cid));
            // Reports 2^40 bytes free, so the result doesn't depend on the space left on the test
            // machine's disk.
            downloader.SetSpace([](const QString&) { return Downloader::Space{qint64(1) << 40, QString()}; });
            downloader.Prepare(name.left(name.size() - 5), payload, 0b1);
            QTRY_VERIFY_WITH_TIMEOUT(!downloader.busy, kWait);
            QCOMPARE(int(downloader.error), 0);
            // bytes counts the whole file, header and resumed part included, not just the 50000
            // bytes fetched here.
            QCOMPARE(qint64(downloader.bytes), 184 + payload);
        } else {
            auto pane = std::make_unique<SDownloads>();
            pane->SetClock([] { return QDateTime(QDate(2026, 3, 10), QTime(12, 0)); });
            pane->Worker()->SetSpaceProbe([](const QString&) { return qint64(1) << 40; });
            pane->Add(course_.lid, course_.cid, QByteArray::fromHex(name.left(24).toLatin1()), 0, payload,
                      name);
            QCOMPARE(pane->Rows().value(0)->size, payload);
            pane->SetWindow(0, 24);
            QTRY_VERIFY_WITH_TIMEOUT(pane->Rows().isEmpty(), kWait);
            QSqlQuery rows(QStringLiteral("SELECT COUNT(*) FROM downloads"));
            QVERIFY(rows.next());
            QCOMPARE(rows.value(0).toInt(), 0);
            pane.reset();
        }
        QFile file(path);
        // Size and tail are enough to show that resuming wrote at the right offset; reading back
        // the gap would mean loading over 2 GB.
        QCOMPARE(file.size(), 184 + payload);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.seek(184 + gap));
        QCOMPARE(file.readAll(), tail);
        // Only the tail was asked for, from where the file ended.
        const QList<DevServer::MediaRequest> requests = fx_->Server().MediaRequests();
        QVERIFY(!requests.isEmpty());
        // The offset is 2147497928, which a 32-bit int would turn negative.
        QCOMPARE(requests.first().bytes, 184 + gap + 10000);
        file.close();
        // Frees the name's disk space, and dropping the server drops its request log, so first()
        // in the next pass sees that pass's own request.
        QFile::remove(path);
        fx_.reset();
    }
}

VARNIO_TEST_MAIN(TestFaults)
#include "tst_faults.moc"
