// Opening a course against the stand-in course server: the refresh and its reply, the stored
// row, the offline rule, pictures and the exam-start question; then replies no honest server
// sends.
#include "support/CourseRows.h"
#include "support/DevServerFixture.h"
#include "support/GatedCourse.h"
#include "support/Learner.h"
#include "support/Pictures.h"
#include "support/ScriptedService.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"

#include "app/CourseStore.h"
#include "app/Database.h"
#include "app/ServiceReply.h"
#include "app/Win.h"
#include "course/MError.h"
#include "course/SCourse.h"
#include "course/WContent.h"
#include "course/WSide.h"
#include "player/WMain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <memory>

namespace {

// QJsonObject keeps its keys sorted, so equal objects give equal bytes here whatever order they
// were filled in. refreshWithCrs relies on that when it compares a stored row with the server's
// course byte for byte.
QByteArray Json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
QByteArray Json(const QJsonArray& array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// An empty string means no error is showing. isVisible() also needs every parent widget to be
// visible, so an error inside a window that is not shown reads as no error too.
QString ErrorText(Win& win)
{
    MError* error = win.Main()->Error();
    return error->isVisible() ? error->MessageLabel()->text() : QString();
}

// -1 means there is no content list or it is hidden, which keeps that apart from a visible list
// with 0 rows. findChildren searches the whole tree, so nested rows count as well.
int ContentRows(Win& win)
{
    SCourse* content = win.Side()->Content();
    return content && content->isVisible() ? content->findChildren<WContent*>().size() : -1;
}

// Matches the full path exactly, so "x.png" does not pick up "/img/sub/x.png". The result covers
// all that the server has logged, so counts add up over several openings in one test.
QList<DevServer::ServiceRequest> PictureRequests(DevServer& server, const QString& name)
{
    QList<DevServer::ServiceRequest> found;
    for (const DevServer::ServiceRequest& r : server.ServiceRequests())
        if (r.path == QStringLiteral("/img/") + name)
            found << r;
    return found;
}

// Storage, database, stand-in server and window, in the order the program brings them up.
struct Setup {
    // Declared first and so destroyed last: members go in reverse order after the destructor body
    // has run, and the database and its folder outlive the window and the server.
    TempStorage storage;
    std::unique_ptr<DevServerFixture> fx;
    std::unique_ptr<Win> win;

    // Stops at the first step that fails and leaves win null. A test must therefore check the
    // result before it dereferences s.win.
    bool Start()
    {
        if (!storage.OpenDatabase())
            return false;
        fx = std::make_unique<DevServerFixture>();
        if (!fx->Ok())
            return false;
        win = std::make_unique<Win>();
        return true;
    }
    // The window goes before the server it talks to, so it never runs with the fixture already
    // gone.
    ~Setup()
    {
        win.reset();
        fx.reset();
    }
};

} // namespace

// QTest calls each private slot as a test and pairs it with the _data slot of the same name,
// running it once per row. Each run builds its own storage, server and window, so nothing carries
// over between rows or tests. Most use Setup; badReplies and examCheckHeader put a ScriptedService
// in place of the fixture, because they need to choose the raw reply.
class TestSync : public QObject {
    Q_OBJECT
private slots:
    void refreshWithoutCrs();
    void refreshWithCrs();
    void statusUpdateRequired();
    void networkFailure_data();
    void networkFailure();
    void secondClickWhileOpening();
    void missingRow();
    void pictureNamedTwice();
    void pictureNamesOutsideData_data();
    void pictureNamesOutsideData();
    void examCheck();
    void badReplies_data();
    void badReplies();
    void examCheckHeader_data();
    void examCheckHeader();
    void untrustedRefreshKeepsRecord_data();
    void untrustedRefreshKeepsRecord();
};

// The row is stored with the same stamp the server's course has, so the stored document is
// current. The test expects the row to come through unchanged apart from its time of last opening.
void TestSync::refreshWithoutCrs()
{
    Setup s;
    QVERIFY(s.Start());
    DevServer::Course c = s.fx->AddSampleCourse();
    QJsonObject storedInfo = c.info;
    // Makes the stored info differ from the server's. Were the refresh to overwrite the row, the
    // comparison of info below would show it; with equal names it would pass unnoticed.
    storedInfo.insert(QStringLiteral("name"), QStringLiteral("Stored name"));
    CourseRows::Add(c.lid, c.cid, storedInfo, &c.data, c.sync);
    const CourseRows::Row before = CourseRows::Read(c.lid, c.cid);

    QVERIFY(CourseRows::Open(*s.win, c.lid, c.cid));
    QVERIFY(s.win->IsCourseOpen());

    // The refresh: 11, 1, lid, cid and the stored stamp as a big-endian 64-bit number.
    const QList<QByteArray> refreshes = s.fx->Server().Refreshes();
    QCOMPARE(refreshes.size(), 1);
    QByteArray expected;
    // The ids are 12 bytes each, so the whole message is 1 + 1 + 12 + 12 + 8 = 34 bytes: lid
    // starts at offset 2, cid at 14 and the stamp at 26.
    expected.append(char(11)).append(char(1)).append(c.lid).append(c.cid);
    char stamp[8];
    qToBigEndian<qint64>(c.sync, stamp);
    expected.append(stamp, 8);
    QCOMPARE(refreshes[0], expected);

    const CourseRows::Row after = CourseRows::Read(c.lid, c.cid);
    QCOMPARE(after.info, before.info);
    QCOMPARE(after.data, before.data);
    QCOMPARE(after.sync, before.sync);
    // The one column that is expected to move. A row that was never opened reads 0 here, as
    // secondClickWhileOpening checks for its second course.
    QVERIFY(after.last.toLongLong() > 0);
    QVERIFY(ContentRows(*s.win) > 0);
    QCOMPARE(ErrorText(*s.win), QString());
    // The test never stores a learner record or an access segment itself; it expects both to match
    // the server's course after the refresh.
    QCOMPARE(s.win->Learner(), c.learner);
    QCOMPARE(CourseStore::Access(c.lid, c.cid), c.access);
    QVERIFY(QDir(after.path).exists(QStringLiteral("data")));
}

void TestSync::refreshWithCrs()
{
    Setup s;
    QVERIFY(s.Start());
    DevServer::Course c = s.fx->AddSampleCourse();
    // c is a local copy, so changing it does not reach the server. It has to be handed over again
    // with AddCourse before the window opens the course.
    c.learner =
        QJsonObject{{QStringLiteral("exams"), QJsonArray{QStringLiteral("0123456789abcdef01234567")}}};
    s.fx->Server().AddCourse(c);
    // As imported from the old database: no document, no stamp.
    CourseRows::Add(c.lid, c.cid, QJsonObject{{QStringLiteral("name"), QStringLiteral("Old")}}, nullptr, 0);
    QCOMPARE(CourseRows::Count(), 1);

    QVERIFY(CourseRows::Open(*s.win, c.lid, c.cid));
    const CourseRows::Row row = CourseRows::Read(c.lid, c.cid);
    // Name, document and stamp must all be the server's now. "Old" surviving in info would mean
    // that only part of the row was replaced.
    QCOMPARE(row.info, Json(c.info));
    QCOMPARE(row.data.toByteArray(), Json(c.data));
    QCOMPARE(row.sync.toLongLong(), c.sync);
    QCOMPARE(s.win->Learner(), c.learner);
    QCOMPARE(CourseStore::Learner(c.lid, c.cid), c.learner);
    QVERIFY(!CourseStore::MediaPrefix(c.lid, c.cid).isEmpty());
    QVERIFY(ContentRows(*s.win) > 0);
}

// A stored document does not help here: unlike a lost connection, status 550 must keep the course
// shut even though the row could be shown.
void TestSync::statusUpdateRequired()
{
    Setup s;
    QVERIFY(s.Start());
    DevServer::Course c = s.fx->AddSampleCourse();
    CourseRows::Add(c.lid, c.cid, c.info, &c.data, c.sync);
    s.fx->Server().SetRefreshStatus(550);

    QVERIFY(CourseRows::Open(*s.win, c.lid, c.cid));
    QCOMPARE(ErrorText(*s.win), QStringLiteral("App UpReq."));
    QVERIFY(s.win->Side()->isEnabled());
    // CourseRows::Open returning true does not mean that the course is open, as this pair of
    // checks shows. Ask IsCourseOpen() for that.
    QVERIFY(!s.win->IsCourseOpen());
    QCOMPARE(ContentRows(*s.win), -1);
}

void TestSync::networkFailure_data()
{
    QTest::addColumn<bool>("document");
    QTest::newRow("stored document") << true;
    QTest::newRow("no stored document") << false;
}

void TestSync::networkFailure()
{
    QFETCH(bool, document);
    Setup s;
    QVERIFY(s.Start());
    DevServer::Course c = s.fx->AddSampleCourse();
    // A row without a document gets stamp 0, the same pairing that refreshWithCrs uses for an
    // imported course.
    CourseRows::Add(c.lid, c.cid, c.info, document ? &c.data : nullptr, document ? c.sync : 0);
    const QJsonObject kept{{QStringLiteral("exams"), QJsonArray{QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaa")}}};
    // Stored by hand with an exam id of its own, so that finding it on the window later proves it
    // came from the store.
    CourseStore::SetLearner(c.lid, c.cid, kept);
    // Stopped only after the fixture has supplied the course, and before the opening, so the
    // refresh meets a refused connection rather than an error status.
    s.fx->Server().Stop();

    QVERIFY(CourseRows::Open(*s.win, c.lid, c.cid));
    QVERIFY(s.win->Side()->isEnabled());
    QCOMPARE(s.win->IsCourseOpen(), document);
    if (document) {
        // Opened from the row, with the learner record kept from the last refresh; a note in
        // the pane says so instead of an error over the main area.
        QCOMPARE(ErrorText(*s.win), QString());
        QVERIFY(s.win->Side()->Content()->OfflineNotice()->isVisible());
        QVERIFY(ContentRows(*s.win) > 0);
        QCOMPARE(s.win->Learner(), kept);
    } else {
        // Nothing to show: kind 3 with the network's reason in words.
        QCOMPARE(ErrorText(*s.win), QStringLiteral("App Net Reason Net Refused.."));
        QCOMPARE(ContentRows(*s.win), -1);
    }
}

void TestSync::secondClickWhileOpening()
{
    Setup s;
    QVERIFY(s.Start());
    DevServer::Course a = s.fx->AddSampleCourse();
    DevServer::Course b = s.fx->AddSampleCourse();
    CourseRows::Add(a.lid, a.cid, a.info, &a.data, a.sync);
    CourseRows::Add(b.lid, b.cid, b.info, &b.data, b.sync);
    // Holds the first reply back for 1.5 s, so that the second Course() call surely arrives while
    // the first opening is still under way.
    s.fx->Server().SetRefreshDelay(1500);

    // Calls the window directly instead of CourseRows::Open, because the test needs control back
    // while the opening is still running.
    s.win->Course(a.lid, a.cid, false);
    QVERIFY(s.win->IsOpening());
    QVERIFY(!s.win->Side()->isEnabled());
    s.win->Course(b.lid, b.cid, false);
    // Waits for both signs of the end: the opening flag cleared and the side pane usable again.
    // The limit of 20 s leaves ample room above the 1.5 s delay.
    QTRY_VERIFY_WITH_TIMEOUT(!s.win->IsOpening() && s.win->Side()->isEnabled(), 20000);
    QCOMPARE(s.fx->Server().Refreshes().size(), 1);
    // Skips the two leading bytes and the 12 of lid, 2 + 12 = 14, to read the cid. It shows that
    // the single refresh was for the first course and the second click was dropped, not queued.
    QCOMPARE(s.fx->Server().Refreshes()[0].mid(14, 12), a.cid);
    QVERIFY(s.win->IsCourseOpen());
    QVERIFY(CourseRows::Read(a.lid, a.cid).last.toLongLong() > 0);
    QCOMPARE(CourseRows::Read(b.lid, b.cid).last.toLongLong(), 0);
}

void TestSync::missingRow()
{
    Setup s;
    QVERIFY(s.Start());
    DevServer::Course c = s.fx->AddSampleCourse();
    QVERIFY(CourseRows::Open(*s.win, c.lid, c.cid));
    QVERIFY(!s.win->IsCourseOpen());
    // With no row there is nothing to refresh, so the opening must end before any request goes
    // out.
    QVERIFY(s.fx->Server().Refreshes().isEmpty());
    // The user can try again.
    CourseRows::Add(c.lid, c.cid, c.info, &c.data, c.sync);
    QVERIFY(CourseRows::Open(*s.win, c.lid, c.cid));
    QVERIFY(s.win->IsCourseOpen());
}

void TestSync::pictureNamedTwice()
{
    Setup s;
    QVERIFY(s.Start());
    DevServer::Course c = s.fx->AddSampleCourse();
    // Names the picture in both forms a document can use: a single "img" and an "imgs" list, the
    // latter one level down in "items".
    const QJsonArray data{QJsonObject{{QStringLiteral("img"), QStringLiteral("twice.png")}},
                          QJsonObject{{QStringLiteral("items"),
                                       QJsonArray{QJsonObject{{QStringLiteral("imgs"),
                                                               QJsonArray{QStringLiteral("twice.png")}}}}}}};
    const QByteArray png = Pictures::Png(Qt::green);
    s.fx->Server().SetPicture(QStringLiteral("twice.png"), png);
    const QString folder = CourseRows::Add(c.lid, c.cid, c.info, &data, c.sync);

    QVERIFY(CourseRows::Open(*s.win, c.lid, c.cid));
    // Asked for once in an opening, however often the document names it.
    QTRY_COMPARE_WITH_TIMEOUT(PictureRequests(s.fx->Server(), QStringLiteral("twice.png")).size(), 1, 20000);
    const QString file = QDir(folder).filePath(QStringLiteral("data/twice.png"));
    // The request is logged before the file is written, so seeing the request is not enough and
    // the file needs a wait of its own.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file), 20000);
    QFile picture(file);
    QVERIFY(picture.open(QIODevice::ReadOnly));
    QCOMPARE(picture.readAll(), png);

    // Stored pictures are not asked for again; a missing one is asked for again.
    s.win->CloseCourse();
    QVERIFY(CourseRows::Open(*s.win, c.lid, c.cid));
    // The count runs over both openings, one request in each. Waiting for the second one first
    // shows that the new opening has got as far as its pictures; checking twice.png straight away
    // could pass merely because nothing had been asked for yet.
    QTRY_COMPARE_WITH_TIMEOUT(PictureRequests(s.fx->Server(), QStringLiteral("cover.png")).size(), 2, 20000);
    QCOMPARE(PictureRequests(s.fx->Server(), QStringLiteral("twice.png")).size(), 1);
    QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("data/cover.png"))));
}

void TestSync::pictureNamesOutsideData_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent part") << QStringLiteral("../x.png");
    QTest::newRow("backslash parent") << QStringLiteral("..\\x.png");
    QTest::newRow("sub-folder") << QStringLiteral("sub/x.png");
    QTest::newRow("parent") << QStringLiteral("..");
    QTest::newRow("self") << QStringLiteral(".");
    // Names the system would cut short or read as something else.
    QTest::newRow("NUL inside") << QStringLiteral("x.png") + QChar(0) + QStringLiteral(".exe");
    QTest::newRow("control character") << QStringLiteral("x\n.png");
    // Windows reserves device names in any letter case and also with an extension, so "nul.png"
    // and "com1.png" reach a device and not a file.
    QTest::newRow("device CON") << QStringLiteral("CON");
    QTest::newRow("device nul.png") << QStringLiteral("nul.png");
    QTest::newRow("device COM1 with extension") << QStringLiteral("com1.png");
    QTest::newRow("device LPT9") << QStringLiteral("LPT9");
    QTest::newRow("device with space") << QStringLiteral("AUX .png");
    // On NTFS a colon selects a named stream, so this would write a hidden part of x.png.
    QTest::newRow("stream colon") << QStringLiteral("x.png:hidden");
    // Win32 drops trailing dots and spaces from a name, so this row and the next would both end up
    // as x.png.
    QTest::newRow("trailing dot") << QStringLiteral("x.png.");
    QTest::newRow("trailing space") << QStringLiteral("x.png ");
    QTest::newRow("wildcard") << QStringLiteral("x*.png");
}

void TestSync::pictureNamesOutsideData()
{
    QFETCH(QString, name);
    Setup s;
    QVERIFY(s.Start());
    DevServer::Course c = s.fx->AddSampleCourse();
    // The bad name goes in twice, as the course's own picture and as the first one in the
    // document, so both ways to a download are covered.
    c.info.insert(QStringLiteral("img"), name);
    // last.png follows the bad name on purpose: once it has been requested, the bad name has had
    // its turn, and its absence from the log means something.
    const QJsonArray data{QJsonObject{{QStringLiteral("img"), name}},
                          QJsonObject{{QStringLiteral("img"), QStringLiteral("last.png")}}};
    const QString folder = CourseRows::Add(c.lid, c.cid, c.info, &data, c.sync);
    QVERIFY(CourseRows::Open(*s.win, c.lid, c.cid));
    // The plain name after it is asked for; the bad one never is.
    QTRY_COMPARE_WITH_TIMEOUT(PictureRequests(s.fx->Server(), QStringLiteral("last.png")).size(), 1, 20000);
    for (const DevServer::ServiceRequest& r : s.fx->Server().ServiceRequests())
        QVERIFY2(!r.path.startsWith(QStringLiteral("/img/")) || r.path == QStringLiteral("/img/last.png"),
                 qPrintable(r.path));
    // The row's folder may hold nothing but "data", so a file that escaped one level up would show
    // here. "data" itself must be empty too, since the test gives the server no picture for
    // last.png.
    const QStringList beside = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QCOMPARE(beside, QStringList{QStringLiteral("data")});
    QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("x.png"))));
    QVERIFY(QDir(folder).entryList(QStringList{QStringLiteral("data")}, QDir::Dirs).size() == 1);
    QCOMPARE(QDir(folder + QStringLiteral("/data")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

void TestSync::examCheck()
{
    Setup s;
    QVERIFY(s.Start());
    DevServer::Course c = s.fx->AddSampleCourse();
    CourseRows::Add(c.lid, c.cid, c.info, &c.data, c.sync);
    QVERIFY(CourseRows::Open(*s.win, c.lid, c.cid));
    const QByteArray exam = DevServer::RandomId();
    s.fx->Server().SetExamWait(exam, 90);

    // -1 marks "not answered yet". QNetworkReply::NoError is 0, so the wait below ends on success
    // as well as on failure.
    int error = -1;
    int wait = -1;
    s.win->ExamCheck(exam, [&](int e, int w) {
        error = e;
        wait = w;
    });
    QTRY_VERIFY_WITH_TIMEOUT(error >= 0, 20000);
    QCOMPARE(error, 0);
    QCOMPARE(wait, 90);
    QByteArray body;
    // The exam question carries lid and the exam id but no cid: 1 + 1 + 12 bytes, then the exam.
    body.append(char(0x32)).append(char(1)).append(c.lid).append(exam);
    QCOMPARE(s.fx->Server().ServiceRequests().last().body, body);

    // An exam the server does not let the learner reach: an error and no header.
    error = -1;
    s.win->ExamCheck(DevServer::RandomId(), [&](int e, int w) {
        error = e;
        wait = w;
    });
    QTRY_VERIFY_WITH_TIMEOUT(error >= 0, 20000);
    // Qt reports HTTP status 403 as ContentAccessDenied.
    QCOMPARE(error, int(QNetworkReply::ContentAccessDenied));
    QCOMPARE(wait, 0);
}

void TestSync::badReplies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("dropAfter"); // cut the body after this many bytes (-1: whole)
    const QByteArray lid(12, '\x01');
    QTest::newRow("array") << QByteArray("[1,2,3]") << qint64(-1);
    QTest::newRow("crs a number") << QByteArray(R"({"crs":5,"learner":[],"access":7})") << qint64(-1);
    QTest::newRow("crs of wrong types")
        << QByteArray(R"({"crs":{"info":[1],"data":{"a":1},"sync":"x"}})") << qint64(-1);
    // Well-formed JSON with a wrong type at nearly every level. The stamp 1e300 is far beyond a
    // 64-bit integer, and the access value tries to climb out of its folder.
    QTest::newRow("data of wrong elements")
        << QByteArray(
               R"({"crs":{"info":{"name":5,"img":[]},"data":[5,"x",null,{"items":7},{"img":{}},)"
               R"({"imgs":"y"},{"type":"vid","_id":"zz"}],"sync":1e300},"learner":"x","access":"../.."})")
        << qint64(-1);
    QTest::newRow("truncated json") << QByteArray(R"({"crs":{"info":{"name":"A")") << qint64(-1);
    // The body is valid as a whole, but only its first 10 bytes arrive: {"crs":{"i and then the
    // connection ends.
    QTest::newRow("cut transfer") << QByteArray(R"({"crs":{"info":{"name":"Cut"},"data":[]},"learner":{}})")
                                  << qint64(10);
    // 200,000 open brackets. Qt's parser gives up with an error at its nesting limit, long before
    // that depth could exhaust the stack.
    QTest::newRow("deep nesting") << QByteArray(200000, '[') << qint64(-1);
    QByteArray huge = "{\"crs\":{\"info\":{\"name\":\"Huge\"},\"data\":[";
    // Grows in steps of about 1 KB until it reaches 24 MiB. Each element ends in a comma, so the
    // closing "{}" is needed to keep the array valid; this reply is large but correct.
    while (huge.size() < 24 * 1024 * 1024)
        huge += "{\"type\":\"txt\",\"name\":\"t\",\"text\":\"" + QByteArray(1000, 'x') + "\"},";
    huge += "{}]},\"learner\":{}}";
    QTest::newRow("huge") << huge << qint64(-1);
    // The byte 0xff cannot occur in UTF-8, so this fails as JSON from its first byte.
    QTest::newRow("huge garbage") << QByteArray(16 * 1024 * 1024, '\xff') << qint64(-1);
}

void TestSync::badReplies()
{
    QFETCH(QByteArray, body);
    QFETCH(qint64, dropAfter);
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    ScriptedService service([body, dropAfter](HttpConnection* connection, const HttpRequest& request) {
        // 0x0b is the 11 that starts a refresh. Anything else, such as a picture request, gets
        // 404, so only the refresh misbehaves.
        if (request.body.startsWith('\x0b')) {
            HttpConnection::Misbehaviour how;
            how.dropAfter = dropAfter;
            connection->ReplyStream(200, body, how, {{"Content-Type", "application/json"}});
        } else {
            connection->Reply(404, QByteArray());
        }
    });
    QVERIFY(service.Ok());
    Win win;
    const QByteArray lid = DevServer::RandomId();
    const QByteArray cid = DevServer::RandomId();
    const QJsonObject info{{QStringLiteral("name"), QStringLiteral("Stored")}};
    const QJsonArray data{QJsonObject{{QStringLiteral("_id"), QStringLiteral("0123456789abcdef01234567")},
                                      {QStringLiteral("type"), QStringLiteral("txt")},
                                      {QStringLiteral("name"), QStringLiteral("Page")}}};
    CourseRows::Add(lid, cid, info, &data, 7);
    const CourseRows::Row before = CourseRows::Read(lid, cid);

    QVERIFY(CourseRows::Open(win, lid, cid));
    QVERIFY(win.Side()->isEnabled());
    const CourseRows::Row after = CourseRows::Read(lid, cid);
    // Parses the full body, even for the cut transfer, which is why dropAfter is tested separately
    // below. For "crs of wrong types", "data of wrong elements" and "huge", crs is an object, so
    // the row may change and those cases only check that the window keeps working.
    const bool whole = QJsonDocument::fromJson(body).object().value(QStringLiteral("crs")).isObject();
    if (!whole || dropAfter >= 0) {
        // Nothing usable came: the stored document stays.
        QCOMPARE(after.info, before.info);
        QCOMPARE(after.data, before.data);
        QCOMPARE(after.sync, before.sync);
    }
    // The window still answers: the course closes and opens again.
    win.CloseCourse();
    QVERIFY(!win.IsCourseOpen());
    QVERIFY(CourseRows::Open(win, lid, cid));
}

void TestSync::examCheckHeader_data()
{
    QTest::addColumn<QByteArray>("header"); // null: none sent
    QTest::addColumn<int>("wait");
    // A null array, as opposed to an empty one, makes the test send no header at all. That is the
    // one case where a missing number means no wait.
    QTest::newRow("absent") << QByteArray() << 0;
    QTest::newRow("90") << QByteArray("90") << 90;
    // What cannot be a wait is the longest one, never "start now".
    QTest::newRow("not a number") << QByteArray("soon") << int(ServiceReply::LongestWait);
    QTest::newRow("not whole") << QByteArray("90.5") << int(ServiceReply::LongestWait);
    QTest::newRow("negative") << QByteArray("-30") << int(ServiceReply::LongestWait);
    // Larger than 2147483647, the top of a 32-bit int, so a careless conversion could wrap round
    // to a small or negative wait.
    QTest::newRow("beyond int") << QByteArray("99999999999") << int(ServiceReply::LongestWait);
    QTest::newRow("the longest") << QByteArray::number(ServiceReply::LongestWait)
                                 << int(ServiceReply::LongestWait);
    QTest::newRow("beyond the longest")
        << QByteArray::number(ServiceReply::LongestWait + 1) << int(ServiceReply::LongestWait);
}

void TestSync::examCheckHeader()
{
    QFETCH(QByteArray, header);
    QFETCH(int, wait);
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    ScriptedService service([header](HttpConnection* connection, const HttpRequest& request) {
        HttpHeaders headers;
        if (!header.isNull())
            headers.append({"x-wait", header});
        // 0x32 is the first byte of the exam question, as in examCheck. The status is 200 whatever
        // the header holds, so an unusable header must show up as a long wait and not as an error.
        connection->Reply(request.body.startsWith('\x32') ? 200 : 404, QByteArray(), headers);
    });
    QVERIFY(service.Ok());
    Win win;
    int error = -1;
    int waited = -1;
    win.ExamCheck(DevServer::RandomId(), [&](int e, int w) {
        error = e;
        waited = w;
    });
    QTRY_VERIFY_WITH_TIMEOUT(error >= 0, 20000);
    QCOMPARE(error, 0);
    QCOMPARE(waited, wait);
}

void TestSync::untrustedRefreshKeepsRecord_data()
{
    QTest::addColumn<QByteArray>("contentType");
    // "ACCESS" stands for the course's own segment, "LEARNER" for the record with the pass.
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("a proxy's page") << QByteArray("text/html")
                                    << QByteArray(
                                           "<html><body><h1>Sign in to the network</h1></body></html>");
    // From here on each row spoils one field and leaves the other correct, so a failure points to
    // the check of that field alone.
    QTest::newRow("learner a text") << QByteArray("application/json")
                                    << QByteArray(R"({"learner":"passed","access":"ACCESS"})");
    QTest::newRow("learner a list") << QByteArray("application/json")
                                    << QByteArray(R"({"learner":[{"exams":[]}],"access":"ACCESS"})");
    QTest::newRow("access a path") << QByteArray("application/json")
                                   << QByteArray(R"({"learner":LEARNER,"access":"../../../etc/passwd?x=#"})");
    // The right length and alphabet for a hexadecimal segment but in capitals, so only the letter
    // case sets it apart.
    QTest::newRow("access of capitals")
        << QByteArray("application/json")
        << QByteArray(R"({"learner":LEARNER,"access":"0123456789ABCDEF0123456789ABCDEF"})");
}

// A 200 refresh reply that is no answer of the course server keeps what is stored: the page
// behind a passed exam still opens on the window, and the access segment of the media paths
// is the one activation stored.
void TestSync::untrustedRefreshKeepsRecord()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    Setup s;
    QVERIFY(s.Start());
    const GatedCourse gated = GatedCourse::Make();
    // A reference into gated, which therefore has to live until the end of the test.
    const DevServer::Course& c = gated.course;
    s.fx->Server().AddCourse(c);
    // replace() is case-sensitive, so the keys "access" and "learner" stay as they are and only
    // the capital placeholders are filled in.
    body.replace("ACCESS", c.access.toLatin1()).replace("LEARNER", Json(gated.Passed()));
    DevServer::Fault reply = DevServer::Fault::Body(body, contentType);
    reply.times = -1;
    s.fx->Server().ScriptService(DevServer::Service::Refresh, {reply});
    CourseRows::Add(c.lid, c.cid, c.info, &c.data, c.sync);
    CourseStore::SetAccess(c.lid, c.cid, c.access);
    CourseStore::SetLearner(c.lid, c.cid, gated.Passed());
    // Taken before the opening, so the last check compares the media path with what it was before
    // the bad reply.
    const QString prefix = CourseStore::MediaPrefix(c.lid, c.cid);
    QVERIFY(!prefix.isEmpty());

    // Start() built its window before these rows were stored. The helper receives the address of
    // the unique_ptr and can exchange the window, so do not keep a Win reference across this call.
    QVERIFY(Learner::NewWindow(&s.win));
    Learner::OpenCourse(*s.win, c.cid);
    QVERIFY(s.win->IsCourseOpen());
    QCOMPARE(s.fx->Server().Refreshes().size(), 1);
    // Checks the effect and not just the data: the page lies behind a passed exam, so a lost
    // learner record would lock it. The comparisons after it cover the window's copy and the
    // stored one.
    QVERIFY(GatedPage::Opens(*s.win, gated.page));
    QCOMPARE(s.win->Learner(), gated.Passed());
    QCOMPARE(CourseStore::Learner(c.lid, c.cid), gated.Passed());
    QCOMPARE(CourseStore::MediaPrefix(c.lid, c.cid), prefix);
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included below,
// after the class.
VARNIO_TEST_MAIN(TestSync)
#include "tst_sync.moc"
