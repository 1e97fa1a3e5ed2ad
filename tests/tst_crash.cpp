// Crash consistency of the real program: varnio runs as a child process with its own data
// folder against the stand-in servers, is killed (SIGKILL) at random moments while the download
// list fills cache files and stored uploads are being sent, and is started again. Every other
// kill is aimed into a transfer, and the server's view of each kill (a body cut off by it)
// shows that enough of them hit one. After the kills an unkilled run finishes the work; then
// every cache file equals the server's, every stored record reached the server at least once,
// and the database and library are intact.
// ctest: platform=xcb
// ctest: timeout=1200
// ctest: labels=slow
#include "support/BuiltProgram.h"
#include "support/ChildGuard.h"
#include "support/DevServerFixture.h"
#include "support/EnvVar.h"
#include "support/TestMain.h"
#include "support/TestMedia.h"

#include "app/CourseStore.h"
#include "app/Database.h"
#include "player/CacheFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

constexpr int kKills = 20;
constexpr quint32 kSeed = 20261220;
// Of the ten aimed kills, at least this many must land in a body on its way: one may meet a
// scripted cut or the end of a file, not half of them.
constexpr int kMidTransfer = kKills / 4;

// A media body that began after `since` and is on its way with bytes sent.
bool InFlight(const DevServer& server, qint64 since)
{
    for (const DevServer::Transfer& t : server.Transfers())
        if (t.began >= since && t.end == DevServer::Transfer::End::Going && t.sent > 0)
            return true;
    return false;
}

// The body the kill at `at` cut off, from the server's view: on its way at that moment with
// bytes sent, and ended by the connection going away; null when the kill hit none.
const DevServer::Transfer* CutBy(const QList<DevServer::Transfer>& transfers, qint64 at)
{
    for (const DevServer::Transfer& t : transfers)
        if (t.began <= at && t.ended >= at && t.sent > 0 && t.end == DevServer::Transfer::End::Broken)
            return &t;
    return nullptr;
}

// A body that began before `at` and whose end the server has not seen, described for a failure
// message; empty when there is none.
QString GoingOn(const DevServer& server, qint64 at)
{
    for (const DevServer::Transfer& t : server.Transfers())
        if (t.began <= at && t.ended < 0)
            return QStringLiteral("%1 at %2 of %3 bytes, begun %4 ms before the kill")
                .arg(t.fileName)
                .arg(t.sent)
                .arg(t.length)
                .arg(at - t.began);
    return QString();
}

// Waits for the condition, looking at most every intervalMs: each look opens the program's
// database beside it, which should not become a load of its own.
bool Every(int intervalMs, int timeoutMs, const std::function<bool()>& condition)
{
    QElapsedTimer since;
    return QTest::qWaitFor(
        [&] {
            if (since.isValid() && since.elapsed() < intervalMs)
                return false;
            since.start();
            return condition();
        },
        timeoutMs);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short-lived connection of its own to the program's database, read-only.
class Peek {
public:
    explicit Peek(const QString& file)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
            db.setDatabaseName(file);
            // Read-write: a process killed in a transaction leaves a hot journal, which only a
            // writer may roll back, exactly as the next start of the program does.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
            ok_ = db.open();
        }
    }
    ~Peek() { QSqlDatabase::removeDatabase(name_); }
    bool Ok() const { return ok_; }
    QSqlDatabase Db() const { return QSqlDatabase::database(name_, false); }
    int Count(const QString& table) const
    {
        QSqlQuery query(Db());
        if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !query.next())
            return -1;
        return query.value(0).toInt();
    }
    QString Integrity() const
    {
        QSqlQuery query(Db());
        if (!query.exec(QStringLiteral("PRAGMA integrity_check")) || !query.next())
            return query.lastError().text();
        return query.value(0).toString();
    }

private:
    const QString name_ = QStringLiteral("peek");
    bool ok_ = false;
};

} // namespace

class TestCrash : public QObject {
    Q_OBJECT

private slots:
    void killedAtRandomLosesNothing();

private:
    bool Prefill();
    void Start(const QStringList& arguments = {});
    // True when the program has ended (or was not running).
    bool Kill();

    QTemporaryDir home_;
    QString DataFolder() const { return home_.filePath(QStringLiteral("Varnio")); }
    std::unique_ptr<DevServerFixture> fx_;
    std::unique_ptr<QProcess> program_;
    DevServer::Course course_;
    DevServer::Course added_;
    QString storage_;
    QString folder_;
    QStringList files_;
    QList<QByteArray> records_;
};

bool TestCrash::Prefill()
{
    // The child is given the same data folder.
    const EnvVar data("VARNIO_DATA_HOME", DataFolder().toUtf8());
    storage_ = Database::StorageFolder();
    bool ok = Database::Open();
    if (ok) {
        folder_ = storage_ + QStringLiteral("course");
        QDir().mkpath(folder_);
        QSqlQuery query;
        query.prepare(
            QStringLiteral("REPLACE INTO courses (lid, cid, info, path, last) VALUES (?, ?, ?, ?, ?)"));
        query.addBindValue(course_.lid);
        query.addBindValue(course_.cid);
        query.addBindValue(QJsonDocument(course_.info).toJson(QJsonDocument::Compact));
        query.addBindValue(folder_);
        query.addBindValue(1);
        ok = query.exec();
        CourseStore::SetAccess(course_.lid, course_.cid, course_.access);
        // English without the first-run choice; the download window open all day.
        for (const auto& config : {qMakePair(QStringLiteral("plang"), QByteArray("English")),
                                   qMakePair(QStringLiteral("dlfrom"), QByteArray("0")),
                                   qMakePair(QStringLiteral("dltill"), QByteArray("24"))}) {
            QSqlQuery write;
            write.prepare(QStringLiteral("REPLACE INTO configs (key, val) VALUES (?, ?)"));
            write.addBindValue(config.first);
            write.addBindValue(config.second);
            ok = ok && write.exec();
        }
        for (int i = 0; i < files_.size(); ++i) {
            QSqlQuery insert;
            insert.prepare(QStringLiteral(
                "INSERT INTO downloads (lid, cid, mid, low, size, name) VALUES (?, ?, ?, ?, ?, ?)"));
            insert.addBindValue(course_.lid);
            insert.addBindValue(course_.cid);
            insert.addBindValue(QByteArray::fromHex(files_[i].left(24).toLatin1()));
            insert.addBindValue(0);
            insert.addBindValue(fx_->Server().FileBytes(files_[i]).size() - 184);
            insert.addBindValue(QStringLiteral("Video %1").arg(i + 1));
            ok = ok && insert.exec();
        }
        for (const QByteArray& record : qAsConst(records_)) {
            QSqlQuery insert;
            insert.prepare(QStringLiteral("INSERT INTO uploads (body) VALUES (?)"));
            insert.addBindValue(record);
            ok = ok && insert.exec();
        }
    }
    Database::Close();
    return ok;
}

void TestCrash::Start(const QStringList& arguments)
{
    program_ = std::make_unique<QProcess>();
    QProcessEnvironment env = BuiltProgram::OnScreen();
    env.insert(QStringLiteral("VARNIO_DATA_HOME"), DataFolder());
    program_->setProcessEnvironment(env);
    program_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program_->setStandardOutputFile(QProcess::nullDevice());
    program_->start(BuiltProgram::Path(QStringLiteral("varnio")), arguments);
    QVERIFY2(program_->waitForStarted(30000), qPrintable(program_->errorString()));
    ChildGuard::Watch(*program_);
}

bool TestCrash::Kill()
{
    bool ended = true;
    if (program_ && program_->state() != QProcess::NotRunning) {
        program_->kill();
        ended = program_->waitForFinished(30000);
    }
    program_.reset();
    return ended;
}

void TestCrash::killedAtRandomLosesNothing()
{
    fx_ = std::make_unique<DevServerFixture>();
    QVERIFY2(fx_->Ok(), qPrintable(fx_->Server().ErrorString()));
    DevServer& server = fx_->Server();
    course_ = fx_->AddSampleCourse();
    added_ = fx_->AddSampleCourse();

    // Files trickle in, so that most kills land in the middle of one; a third of the requests
    // are cut as well.
    QElapsedTimer test;
    test.start();
    QRandomGenerator random(kSeed);
    qInfo("seed %u", kSeed);
    for (int i = 0; i < 3; ++i) {
        const QString name = CacheFile::FileName(DevServer::RandomId(), false);
        server.AddMedia(course_.lid, course_.cid, name, TestMedia::Noise(600000 + 100000 * i, kSeed + i));
        DevServer::Fault slow = DevServer::Fault::Slow(60000);
        slow.times = -1;
        server.ScriptMedia(name, {DevServer::Fault::Drop(150000), slow});
        files_ << name;
    }
    // Stored records of both kinds; the server refuses the first attempts, so some stay queued
    // across kills.
    for (int i = 0; i < 6; ++i) {
        QByteArray record;
        record.append(char(i % 2 ? 111 : 110)).append(char(1)).append(course_.lid).append(course_.cid);
        record.append(DevServer::RandomId());
        if (i % 2) // exam result: correct count, then one answered question
            record.append(char(1)).append(DevServer::RandomId()).append(char(i));
        else // watch report: one run
            record.append(char(0)).append(char(i)).append(char(0)).append(char(10 + i));
        records_ << record;
    }
    server.SetUploadFailure(500, 9);
    QVERIFY(Prefill());
    const QString db = storage_ + QStringLiteral("kl5.db");

    int midTransfer = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const qint64 started = DevServer::Now();
        // The first start also adds a second course by its activation code.
        Start(kill == 0 ? QStringList{added_.code} : QStringList());
        if (kill == 0) {
            // The added course is part of the library that must survive.
            QVERIFY2(Every(100, 60000, [&] { return Peek(db).Count(QStringLiteral("courses")) >= 2; }),
                     "the activation code added no course");
        }
        // Aimed: a random moment into a body on its way (while files are left to fetch; after
        // a cut the list waits its retry delay first).
        const bool aimed = kill % 2 == 1;
        if (aimed) {
            Every(100, 60000, [&] {
                return InFlight(server, started) || Peek(db).Count(QStringLiteral("downloads")) == 0;
            });
        }
        const int ms = aimed ? random.bounded(1000) : 300 + random.bounded(2700);
        QTest::qWait(ms);
        QVERIFY2(program_->state() == QProcess::Running, "the program ended by itself");
        const qint64 at = DevServer::Now();
        QVERIFY2(Kill(), "the killed program did not end");
        // The server sees the connections of the dead process end.
        QVERIFY2(QTest::qWaitFor([&] { return GoingOn(server, at).isEmpty(); }, 30000),
                 qPrintable(QStringLiteral("a transfer went on after the kill: ") + GoingOn(server, at)));
        const QList<DevServer::Transfer> transfers = server.Transfers();
        const DevServer::Transfer* cut = CutBy(transfers, at);
        if (cut)
            ++midTransfer;
        Peek peek(db);
        QVERIFY(peek.Ok());
        QCOMPARE(peek.Integrity(), QStringLiteral("ok"));
        qInfo("kill %d%s after %d ms (%lld s into the test): %s; %d downloads, %d uploads queued", kill + 1,
              aimed ? " aimed" : "", ms, test.elapsed() / 1000,
              cut ? qPrintable(QStringLiteral("cut %1 at %2 of %3 bytes")
                                   .arg(cut->fileName)
                                   .arg(cut->sent)
                                   .arg(cut->length))
                  : "no transfer on its way",
              peek.Count(QStringLiteral("downloads")), peek.Count(QStringLiteral("uploads")));
    }
    qInfo("%d of %d kills landed mid-transfer", midTransfer, kKills);
    QVERIFY2(midTransfer >= kMidTransfer,
             qPrintable(QStringLiteral("only %1 kills landed mid-transfer").arg(midTransfer)));

    // One run that is not killed finishes the work.
    Start();
    const bool finished = Every(500, 300000, [&] {
        const Peek peek(db);
        return program_->state() != QProcess::Running ||
               (peek.Ok() && peek.Count(QStringLiteral("downloads")) == 0 &&
                peek.Count(QStringLiteral("uploads")) == 0);
    });
    QVERIFY2(program_->state() == QProcess::Running, "the program ended by itself");
    QVERIFY2(finished, "the last run did not finish the queued work");
    qInfo("the last run finished the work %lld s into the test", test.elapsed() / 1000);
    Kill();

    for (const QString& name : qAsConst(files_))
        QVERIFY2(ReadFile(QDir(folder_).filePath(name)) == server.FileBytes(name), qPrintable(name));
    const QList<QByteArray> uploads = server.Uploads();
    for (const QByteArray& record : qAsConst(records_))
        QVERIFY(uploads.contains(record));

    Peek peek(db);
    QVERIFY(peek.Ok());
    QCOMPARE(peek.Integrity(), QStringLiteral("ok"));
    QSqlQuery courses(peek.Db());
    QVERIFY(courses.exec(QStringLiteral("SELECT lid, cid, info, path FROM courses")));
    int found = 0;
    while (courses.next()) {
        const QByteArray lid = courses.value(0).toByteArray();
        QVERIFY(!courses.value(3).toString().isEmpty());
        QVERIFY(QJsonDocument::fromJson(courses.value(2).toByteArray()).isObject());
        if (lid == course_.lid || lid == added_.lid)
            ++found;
    }
    QCOMPARE(found, 2);
    QSqlQuery ver(peek.Db());
    QVERIFY(ver.exec(QStringLiteral("SELECT val FROM configs WHERE key='ver'")) && ver.next());
    QCOMPARE(ver.value(0).toByteArray(), QByteArray("1"));
}

VARNIO_TEST_MAIN(TestCrash)
#include "tst_crash.moc"
