// The upload queue against the stand-in course server: records are stored before they are
// posted, deleted only when the post succeeded, and posted again after a growing delay, after
// any exchange with the server that worked, and at the next start.
#include "support/CourseRows.h"
#include "support/DevServerFixture.h"
#include "support/GatedCourse.h"
#include "support/Learner.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"

#include "app/Backoff.h"
#include "app/CourseStore.h"
#include "app/Win.h"
#include "course/BLoad.h"
#include "course/MExam.h"
#include "course/WQuestion.h"
#include "player/WMain.h"

#include "course/WSide.h"
#include "library/SWelcome.h"
#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>

#include <QElapsedTimer>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

QList<QByteArray> Stored()
{
    QList<QByteArray> bodies;
    QSqlQuery query(QStringLiteral("SELECT body FROM uploads ORDER BY id"));
    while (query.next())
        bodies << query.value(0).toByteArray();
    return bodies;
}

QByteArray Record(int kind, const QByteArray& lid, const QByteArray& cid, const QByteArray& payload)
{
    QByteArray record;
    record.append(char(109 - kind)).append(char(1)).append(lid).append(cid).append(payload);
    return record;
}

// A watch report of one run, or an exam result of one answer: payloads the server accepts.
QByteArray Payload(int kind, int n)
{
    QByteArray payload = DevServer::RandomId();
    if (kind == -1)
        payload.append(char(0)).append(char(n)).append(char(0)).append(char(n + 3));
    else
        payload.append(char(1)).append(DevServer::RandomId()).append(char(n % 4));
    return payload;
}

// An answer that brings its 600 bytes one a second: it never lets the idle limit fire.
DevServer::Fault Trickling()
{
    DevServer::Fault fault = DevServer::Fault::Trickle(1000);
    fault.overrun = 600;
    fault.times = -1;
    return fault;
}

void Store(const QByteArray& body)
{
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO uploads (body) VALUES (?)"));
    insert.addBindValue(body);
    QVERIFY(insert.exec());
}

} // namespace

class TestUploads : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qRegisterMetaType<QNetworkReply*>(); }
    void init();
    void cleanup();
    void postedExactly_data();
    void postedExactly();
    void serverDownKeepsRecord();
    void storeOnlyWaitsForNextStart();
    void tenStoredRows();
    void insertFailsStillPosts();
    void retriedWhileRunning();
    void retriedAfterExchange();
    void delays_data();
    void delays();
    void queuedPassKeepsPageOpen();
    void oneConnectionForUploads();
    void everyKindHasTimeLimit_data();
    void everyKindHasTimeLimit();

private:
    // The stand-in server with the sample course; inLibrary: the library holds the course
    // with its document, as after an opening.
    bool Serve(bool inLibrary = true);
    DevServer& Server() { return fx_->Server(); }

    std::unique_ptr<TempStorage> storage_;
    std::unique_ptr<DevServerFixture> fx_;
    DevServer::Course c_;
};

void TestUploads::init()
{
    storage_ = std::make_unique<TempStorage>();
    QVERIFY(storage_->OpenDatabase());
}

void TestUploads::cleanup()
{
    Backoff::SetDelays(30000, 600000);
    fx_.reset();
    storage_.reset();
}

bool TestUploads::Serve(bool inLibrary)
{
    fx_ = std::make_unique<DevServerFixture>();
    if (!fx_->Ok()) {
        qWarning("the stand-in server did not start: %s", qPrintable(Server().ErrorString()));
        return false;
    }
    c_ = fx_->AddSampleCourse();
    if (inLibrary)
        CourseRows::Add(c_.lid, c_.cid, c_.info, &c_.data, c_.sync);
    return true;
}

void TestUploads::postedExactly_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("watch report") << -1;
    QTest::newRow("exam result") << -2;
}

void TestUploads::postedExactly()
{
    QFETCH(int, kind);
    QVERIFY(Serve());
    Win win;
    QVERIFY(CourseRows::Open(win, c_.lid, c_.cid));

    const QByteArray payload = Payload(kind, 7);
    win.Upload(kind, payload, false);
    QTRY_COMPARE_WITH_TIMEOUT(Server().Uploads().size(), 1, 20000);
    QCOMPARE(Server().Uploads()[0], Record(kind, c_.lid, c_.cid, payload));
    QTRY_VERIFY_WITH_TIMEOUT(Stored().isEmpty(), 20000);
    const DevServer::ServiceRequest post = Server().ServiceRequests().last();
    QCOMPARE(post.method, QStringLiteral("POST"));
    QCOMPARE(post.path, QStringLiteral("/"));
}

void TestUploads::serverDownKeepsRecord()
{
    QVERIFY(Serve());
    QByteArray record;
    {
        Win win;
        QVERIFY(CourseRows::Open(win, c_.lid, c_.cid));
        Server().Stop();
        int failedPosts = 0;
        QObject::connect(win.Network(), &QNetworkAccessManager::finished, &win, [&](QNetworkReply* reply) {
            if (reply->operation() == QNetworkAccessManager::PostOperation && reply->error())
                ++failedPosts;
        });
        const QByteArray payload = Payload(-1, 1);
        record = Record(-1, c_.lid, c_.cid, payload);
        win.Upload(-1, payload, false);
        QTRY_COMPARE_WITH_TIMEOUT(failedPosts, 1, 20000);
        QTest::qWait(0);
        QCOMPARE(Stored(), QList<QByteArray>{record});
    }
    // The next start posts it and lets it go once the server took it (a new server, once the
    // old one has put its environment back).
    fx_.reset();
    fx_ = std::make_unique<DevServerFixture>();
    QVERIFY(fx_->Ok());
    Server().AddCourse(c_);
    Win win;
    QTRY_COMPARE_WITH_TIMEOUT(Server().Uploads(), QList<QByteArray>{record}, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(Stored().isEmpty(), 20000);
}

void TestUploads::storeOnlyWaitsForNextStart()
{
    QVERIFY(Serve());
    const QByteArray kept = Payload(-1, 2);
    const QByteArray sent = Payload(-1, 3);
    {
        Win win;
        QVERIFY(CourseRows::Open(win, c_.lid, c_.cid));
        win.Upload(-1, kept, true);
        QCOMPARE(Stored(), QList<QByteArray>{Record(-1, c_.lid, c_.cid, kept)});
        // A later record of the same run is posted at once; the stored one is not.
        win.Upload(-1, sent, false);
        QTRY_COMPARE_WITH_TIMEOUT(Server().UploadAttempts().size(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(Stored(), QList<QByteArray>{Record(-1, c_.lid, c_.cid, kept)}, 20000);
        QCOMPARE(Server().UploadAttempts(), QList<QByteArray>{Record(-1, c_.lid, c_.cid, sent)});
    }
    Win win;
    QTRY_COMPARE_WITH_TIMEOUT(Server().Uploads().size(), 2, 20000);
    QCOMPARE(Server().Uploads()[1], Record(-1, c_.lid, c_.cid, kept));
    QTRY_VERIFY_WITH_TIMEOUT(Stored().isEmpty(), 20000);
}

void TestUploads::tenStoredRows()
{
    QVERIFY(Serve(false));
    QList<QByteArray> records;
    for (int i = 0; i < 10; ++i) {
        records << Record(i % 2 ? -2 : -1, c_.lid, c_.cid, Payload(i % 2 ? -2 : -1, i));
        Store(records.last());
    }
    // The first four posts that arrive are refused; the others' success sends those four again
    // at once, each of them on one request, so every record is taken exactly once.
    Server().SetUploadFailure(503, 4);
    Win win;
    QTRY_COMPARE_WITH_TIMEOUT(Server().UploadAttempts().size(), 14, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(Stored().isEmpty(), 20000);
    const QList<QByteArray> attempts = Server().UploadAttempts();
    QCOMPARE(QSet<QByteArray>(attempts.begin(), attempts.end()),
             QSet<QByteArray>(records.begin(), records.end()));
    QList<QByteArray> taken = Server().Uploads();
    QCOMPARE(taken.size(), 10);
    std::sort(taken.begin(), taken.end());
    std::sort(records.begin(), records.end());
    QCOMPARE(taken, records);
}

void TestUploads::insertFailsStillPosts()
{
    QVERIFY(Serve());
    Win win;
    QVERIFY(CourseRows::Open(win, c_.lid, c_.cid));
    QSqlQuery drop;
    QVERIFY(drop.exec(QStringLiteral("DROP TABLE uploads")));
    const QByteArray payload = Payload(-1, 4);
    win.Upload(-1, payload, false);
    QTRY_COMPARE_WITH_TIMEOUT(Server().Uploads(), QList<QByteArray>{Record(-1, c_.lid, c_.cid, payload)},
                              20000);
}

void TestUploads::retriedWhileRunning()
{
    // Short delays, so the growing wait is seen in a test's time.
    Backoff::SetDelays(200, 800);
    QVERIFY(Serve());
    {
        Win win;
        QVERIFY(CourseRows::Open(win, c_.lid, c_.cid));
        // The server refuses the record three times; it still arrives in this run, once.
        Server().SetUploadFailure(503, 3);
        const QByteArray payload = Payload(-2, 5);
        win.Upload(-2, payload, false);
        QTRY_COMPARE_WITH_TIMEOUT(Server().Uploads(), QList<QByteArray>{Record(-2, c_.lid, c_.cid, payload)},
                                  20000);
        QTRY_VERIFY_WITH_TIMEOUT(Stored().isEmpty(), 20000);
        QCOMPARE(Server().UploadAttempts().size(), 4);
    }
    Backoff::SetDelays(30000, 600000);
}

void TestUploads::retriedAfterExchange()
{
    QVERIFY(Serve());
    // Every upload is refused while the window starts, so the stored record waits its first
    // delay of 30 s.
    const QByteArray record = Record(-1, c_.lid, c_.cid, Payload(-1, 6));
    Store(record);
    Server().SetUploadFailure(503, -1);
    Win win;
    QTRY_COMPARE_WITH_TIMEOUT(Server().UploadAttempts().size(), 1, 20000);
    Server().SetUploadFailure(0);
    // Opening a course is an exchange that works: the record goes right after it, long before
    // its delay is over.
    QElapsedTimer clock;
    clock.start();
    QVERIFY(CourseRows::Open(win, c_.lid, c_.cid));
    QTRY_COMPARE_WITH_TIMEOUT(Server().Uploads(), QList<QByteArray>{record}, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(Stored().isEmpty(), 20000);
    QVERIFY(clock.elapsed() < 25000);
}

void TestUploads::delays_data()
{
    QTest::addColumn<QString>("events");
    QTest::addColumn<QList<int>>("waits");
    // f: a try failed (the wait it starts is listed); s: a try succeeded; d: wait for Due.
    // Delays here are 10 ms doubling to 160 ms; the program's are 30 s doubling to 10 min.
    QTest::newRow("doubling to the cap") << "fdfdfdfdfdfdf" << QList<int>{10, 20, 40, 80, 160, 160, 160};
    QTest::newRow("failure while waiting") << "ffdf" << QList<int>{10, 20};
    QTest::newRow("success starts again") << "fdfdsf" << QList<int>{10, 20, 10};
    QTest::newRow("success cancels the wait") << "fsf" << QList<int>{10, 10};
}

void TestUploads::delays()
{
    QFETCH(QString, events);
    QFETCH(QList<int>, waits);
    {
        Backoff program;
        QCOMPARE(program.Delay(), 30000);
        program.Failed();
        QCOMPARE(program.Delay(), 60000);
    }
    Backoff::SetDelays(10, 160);
    Backoff backoff;
    QSignalSpy due(&backoff, &Backoff::Due);
    QList<int> scheduled;
    for (QChar event : events) {
        if (event == QLatin1Char('f')) {
            const bool waiting = backoff.Scheduled();
            const int delay = backoff.Delay();
            backoff.Failed();
            if (!waiting)
                scheduled << delay;
        } else if (event == QLatin1Char('s')) {
            backoff.Succeeded();
            QVERIFY(!backoff.Scheduled());
        } else {
            const int before = due.size();
            QTRY_COMPARE(due.size(), before + 1);
            QVERIFY(!backoff.Scheduled());
        }
    }
    Backoff::SetDelays(30000, 600000);
    QCOMPARE(scheduled, waits);
}

// The learner passes the exam while the server does not take its result yet: the refreshes of
// later openings bring a learner record without the pass, and the page behind the exam stays
// open, also at the next start, until the server has the result.
void TestUploads::queuedPassKeepsPageOpen()
{
    // An upload refused just before the server takes results again is tried again soon, not
    // after the program's first delay.
    Backoff::SetDelays(200, 800);
    fx_ = std::make_unique<DevServerFixture>();
    QVERIFY2(fx_->Ok(), qPrintable(Server().ErrorString()));
    const GatedCourse gated = GatedCourse::Make();
    const DevServer::Course& c = gated.course;
    Server().AddCourse(c);
    CourseRows::Add(c.lid, c.cid, c.info, &c.data, c.sync);
    CourseStore::SetAccess(c.lid, c.cid, c.access);
    Server().SetUploadFailure(503);

    std::unique_ptr<Win> win;
    QVERIFY(Learner::NewWindow(&win));
    Learner::OpenCourse(*win, c.cid);
    QVERIFY(!GatedPage::Opens(*win, gated.page));
    Learner::ClickRow(*win, gated.exam);
    MExam* exam = win->Main()->Exam();
    QTRY_VERIFY_WITH_TIMEOUT(exam->isVisible() && exam->StartButton() && exam->StartButton()->isVisible(),
                             10000);
    Learner::Click(exam->StartButton());
    QTRY_VERIFY_WITH_TIMEOUT(exam->Questions().size() == 2 && exam->QuestionsBox()->isVisible(), 10000);
    for (WQuestion* question : exam->Questions())
        Learner::Click(question->Group()->button(0));
    Learner::Click(exam->EndButton());
    QTRY_VERIFY_WITH_TIMEOUT(exam->ResultLabel() && exam->ResultLabel()->isVisible(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!Server().UploadAttempts().isEmpty(), 20000);
    QCOMPARE(Stored().size(), 1);
    QVERIFY(GatedPage::Opens(*win, gated.page));

    for (int start = 0; start < 2; ++start) {
        if (start == 1)
            QVERIFY(Learner::NewWindow(&win));
        const int refreshes = Server().Refreshes().size();
        Learner::OpenCourse(*win, c.cid);
        QCOMPARE(Server().Refreshes().size(), refreshes + 1);
        QVERIFY2(GatedPage::Opens(*win, gated.page), start == 0 ? "reopened" : "next start");
        QCOMPARE(CourseStore::Learner(c.lid, c.cid), gated.Passed());
    }
    DevServer::Course held;
    QVERIFY(Server().FindCourse(c.lid, c.cid, &held));
    QCOMPARE(held.learner.value(QStringLiteral("exams")).toArray(), QJsonArray());

    // Once the server has the result, its own record lists the pass.
    Server().SetUploadFailure(0);
    win->SendStored();
    QTRY_VERIFY_WITH_TIMEOUT(Stored().isEmpty(), 20000);
    Learner::OpenCourse(*win, c.cid);
    QTRY_COMPARE_WITH_TIMEOUT(CourseStore::Learner(c.lid, c.cid), gated.Passed(), 20000);
    QVERIFY(GatedPage::Opens(*win, gated.page));
}

// Eight stored records whose answers trickle in: they go one at a time, so the learner's
// activation meanwhile finds a connection of its own and the course opens.
void TestUploads::oneConnectionForUploads()
{
    QVERIFY(Serve(false));
    for (int i = 0; i < 8; ++i)
        Store(Record(-1, c_.lid, c_.cid, Payload(-1, i)));
    Server().ScriptService(DevServer::Service::Upload, {Trickling()});
    Win win;
    QTRY_COMPARE_WITH_TIMEOUT(Server().UploadAttempts().size(), 1, 20000);
    win.Activate(c_.code);
    QTRY_VERIFY_WITH_TIMEOUT(win.IsCourseOpen() && !win.IsOpening() &&
                                 CourseRows::Read(c_.lid, c_.cid).last.toLongLong() > 0,
                             20000);
    QCOMPARE(Server().UploadAttempts().size(), 1);
}

void TestUploads::everyKindHasTimeLimit_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("activation") << int(DevServer::Service::Activation);
    QTest::newRow("exam check") << int(DevServer::Service::ExamCheck);
    QTest::newRow("upload") << int(DevServer::Service::Upload);
}

// A trickling answer to any request kind ends at the overall limit, as the refresh's does: the
// learner hears that the activation or the exam check failed, an upload is tried again later.
void TestUploads::everyKindHasTimeLimit()
{
    QFETCH(int, kind);
    Backoff::SetDelays(200, 800);
    QVERIFY(Serve(kind != int(DevServer::Service::Activation)));
    Server().ScriptService(DevServer::Service(kind), {Trickling()});
    Win win;
    win.SetNetworkLimits(60000, 1500);
    switch (DevServer::Service(kind)) {
    case DevServer::Service::Activation: {
        win.Activate(c_.code);
        QLabel* message = win.Side()->Welcome()->Message();
        QTRY_VERIFY_WITH_TIMEOUT(message->isVisible(), 20000);
        QVERIFY2(message->text().startsWith(QStringLiteral("Code Failed ")), qPrintable(message->text()));
        break;
    }
    case DevServer::Service::ExamCheck: {
        int error = -1;
        win.ExamCheck(DevServer::RandomId(), [&error](int e, int) { error = e; });
        QTRY_VERIFY_WITH_TIMEOUT(error != -1, 20000);
        QVERIFY(error != 0);
        break;
    }
    default:
        win.Upload(-1, Payload(-1, 1), false);
        // Given up and asked again after the retry delay; the record stays until taken.
        QTRY_VERIFY_WITH_TIMEOUT(Server().UploadAttempts().size() >= 2, 20000);
        QCOMPARE(Stored().size(), 1);
        break;
    }
}

VARNIO_TEST_MAIN(TestUploads)
#include "tst_uploads.moc"
