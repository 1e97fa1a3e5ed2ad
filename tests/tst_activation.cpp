// Adding a course: the code rules, by the empty library's code field, by argument, by a link
// handed over by a second start, and the refusals.
#include "course/BButton.h"
#include "support/CourseRows.h"
#include "support/DevServerFixture.h"
#include "support/Dialogs.h"
#include "support/ScriptedService.h"
#include "support/TempStorage.h"
#include "support/TestMain.h"

#include "app/Activation.h"
#include "app/CourseStore.h"
#include "app/Database.h"
#include "app/Instance.h"
#include "app/WDialog.h"
#include "app/Win.h"
#include "course/Document.h"
#include "course/SCourse.h"
#include "course/WContent.h"
#include "course/WSide.h"
#include "library/SCourses.h"
#include "library/SWelcome.h"
#include "library/WCode.h"
#include "library/WCourse.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <thread>

namespace {

// Tells activations from the server's other logged requests by method and by the first body byte:
// a POST that starts with 0x0c counts, a GET or a POST with another first byte does not.
int Activations(DevServer& server)
{
    int n = 0;
    for (const DevServer::ServiceRequest& r : server.ServiceRequests())
        if (r.method == QLatin1String("POST") && r.body.startsWith('\x0c'))
            ++n;
    return n;
}

// Waits up to 20 seconds until the course is wholly open. qWaitFor keeps the event loop running,
// so replies and queued work are handled meanwhile; the return value is false on timeout, for the
// caller's QVERIFY.
bool Opened(Win& win, const DevServer::Course& c)
{
    return QTest::qWaitFor(
        [&] {
            // The order matters: Content() is tested for null before it is used. A row without a
            // usable "last" value converts to 0, so the wait goes on until the database has a
            // positive one as well as the window its widgets.
            return win.IsCourseOpen() && !win.IsOpening() && win.Side()->Content() &&
                   win.Side()->Content()->isVisible() &&
                   !win.Side()->Content()->findChildren<WContent*>().isEmpty() &&
                   CourseRows::Read(c.lid, c.cid).last.toLongLong() > 0;
        },
        20000);
}

} // namespace

// Qt Test runs each slot whose name has a "_data" twin once per row of that twin's table. Tests
// that need the library open their own TempStorage before any Win or course row is created.
class TestActivation : public QObject {
    Q_OBJECT
private slots:
    void code_data();
    void code();
    void byCodeField();
    void byArgument_data();
    void byArgument();
    void courseAlreadyInLibrary();
    void longNameStoredCut_data();
    void longNameStoredCut();
    void refused_data();
    void refused();
    void refusedWithCourses();
    void addFromCourseList();
    void badReplies_data();
    void badReplies();
    void instanceHandsOver();
    void instanceGarbage();
    void linkToRunningInstance();
};

// An empty expected code means the input is refused. The rows pair each accepted form with close
// neighbours that are not.
void TestActivation::code_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("code");
    QTest::newRow("bare") << QStringLiteral("SAMPLE-1A2B") << QStringLiteral("SAMPLE-1A2B");
    QTest::newRow("spaces around") << QStringLiteral("  ab-12 \n") << QStringLiteral("ab-12");
    QTest::newRow("link") << QStringLiteral("varnio:add?code=AB-12") << QStringLiteral("AB-12");
    QTest::newRow("link upper scheme") << QStringLiteral("VARNIO:add?code=AB-12") << QStringLiteral("AB-12");
    // %41 is the encoded "A", so the code is decoded before it is returned.
    QTest::newRow("link encoded") << QStringLiteral("varnio:add?code=%41B-12") << QStringLiteral("AB-12");
    // The code is found by its key, not by its place in the query.
    QTest::newRow("link more keys") << QStringLiteral("varnio:add?x=1&code=Q7") << QStringLiteral("Q7");
    // These two rows pin the length limit: 64 characters pass whole, and 65 are refused rather
    // than cut to 64.
    QTest::newRow("64 characters") << QString(64, QLatin1Char('a')) << QString(64, QLatin1Char('a'));
    QTest::newRow("65 characters") << QString(65, QLatin1Char('a')) << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("inner space") << QStringLiteral("ab 12") << QString();
    QTest::newRow("quote") << QStringLiteral("ab'12") << QString();
    QTest::newRow("path") << QStringLiteral("../ab") << QString();
    // U+06F1 counts as a digit for QChar, so a rule built on QChar::isDigit or isLetterOrNumber
    // would accept it. The rule here must stay with ASCII.
    QTest::newRow("non-ASCII letter") << QStringLiteral("ab\u06F1") << QString();
    QTest::newRow("link without code") << QStringLiteral("varnio:add?x=1") << QString();
    // A code taken out of a link has to meet the same character rules as one typed bare.
    QTest::newRow("link with bad code") << QStringLiteral("varnio:add?code=a;b") << QString();
}

void TestActivation::code()
{
    QFETCH(QString, input);
    QFETCH(QString, code);
    QCOMPARE(Activation::Code(input), code);
}

void TestActivation::byCodeField()
{
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    DevServerFixture fx;
    QVERIFY(fx.Ok());
    const DevServer::Course c = fx.AddSampleCourse();
    Win win;
    SWelcome* welcome = win.Side()->Welcome();
    QVERIFY(welcome && welcome->isVisible());

    welcome->CodeField()->setText(c.code);
    QTest::mouseClick(welcome->AddButton(), Qt::LeftButton);
    QVERIFY(Opened(win, c));
    QCOMPARE(Activations(fx.Server()), 1);
    QByteArray body;
    body.append(char(12)).append(char(1)).append(c.code.toUtf8());
    // Adding by code makes two kinds of call: the one activation counted above, then exactly one
    // refresh for the course just added.
    QCOMPARE(fx.Server().Refreshes().size(), 1);

    // The row: the course's info, a storage folder of its own under the data folder.
    const CourseRows::Row row = CourseRows::Read(c.lid, c.cid);
    QVERIFY(row.found);
    // Both sides are compared as JSON objects, so key order and spacing in the stored text do not
    // matter.
    QCOMPARE(QJsonDocument::fromJson(row.info).object(), c.info);
    QVERIFY(row.path.startsWith(Database::StorageFolder()));
    QVERIFY(QDir(row.path).exists());
    // The prefix check above would also hold for the storage folder itself, so this one makes sure
    // that the course got a folder of its own.
    QVERIFY(QDir(row.path).absolutePath() != QDir(Database::StorageFolder()).absolutePath());
    QCOMPARE(CourseStore::Access(c.lid, c.cid), c.access);
    QVERIFY(welcome->CodeField()->isEnabled());
}

void TestActivation::byArgument_data()
{
    QTest::addColumn<bool>("link");
    QTest::newRow("code") << false;
    QTest::newRow("link") << true;
}

void TestActivation::byArgument()
{
    QFETCH(bool, link);
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    DevServerFixture fx;
    QVERIFY(fx.Ok());
    const DevServer::Course c = fx.AddSampleCourse();
    Win win;
    // The plus binds tighter than the conditional: the result is either the whole link with the
    // code appended, or the bare code.
    win.Activate(link ? QStringLiteral("varnio:add?code=") + c.code : c.code);
    QVERIFY(Opened(win, c));
    QCOMPARE(CourseRows::Count(), 1);
}

// Activating a code whose course already has a row must open that row: same folder, same data and
// sync values, and no second row.
void TestActivation::courseAlreadyInLibrary()
{
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    DevServerFixture fx;
    QVERIFY(fx.Ok());
    const DevServer::Course c = fx.AddSampleCourse();
    const QString folder = CourseRows::Add(c.lid, c.cid, c.info, &c.data, c.sync);
    // Read before the window exists, so that nothing the activation or the opening does can be in
    // the values compared later.
    const CourseRows::Row before = CourseRows::Read(c.lid, c.cid);
    Win win;
    win.Activate(c.code);
    QVERIFY(Opened(win, c));
    const CourseRows::Row after = CourseRows::Read(c.lid, c.cid);
    QCOMPARE(after.path, folder);
    QCOMPARE(after.data, before.data);
    QCOMPARE(after.sync, before.sync);
    QCOMPARE(CourseRows::Count(), 1);
}

// A course server that names a course with megabytes: what the library keeps of its info is
// what is ever read of it (the first MaxField characters), whether it came with the code or with
// a refresh, so kl5.db does not grow by the name; the course list shows the name cut.
void TestActivation::longNameStoredCut_data()
{
    QTest::addColumn<bool>("added"); // by its code, else refreshed as a course in the library
    QTest::addColumn<int>("length"); // of the name; an activation reply is capped at 64 KiB
    // The name is plain ASCII, one byte a character, so 60000 leaves 5536 of the 65536 bytes for
    // the rest of the reply. A refresh is tried with 4 MiB.
    QTest::newRow("added by its code") << true << 60000;
    QTest::newRow("refreshed") << false << 4 * 1024 * 1024;
}

void TestActivation::longNameStoredCut()
{
    QFETCH(bool, added);
    QFETCH(int, length);
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    DevServerFixture fx;
    QVERIFY(fx.Ok());
    DevServer::Course c = fx.AddSampleCourse();
    QString name = QStringLiteral("Long ");
    // Each piece carries the length reached so far: "Long " has 5 characters, then come "name 5 "
    // (12 in all), "name 12 " (20 in all) and so on. The last piece can overshoot, hence the
    // truncate to the exact length.
    while (name.size() < length)
        name += QStringLiteral("name %1 ").arg(name.size());
    name.truncate(length);
    c.info.insert(QStringLiteral("name"), name);
    // The name was changed in the local copy only; the course is handed to the server again so
    // that its replies carry the long one.
    fx.Server().AddCourse(c);
    Win win;
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    if (added) {
        // Only the activation stores the info: the refresh that follows is refused.
        fx.Server().SetRefreshStatus(500);
        SWelcome* welcome = win.Side()->Welcome();
        QTRY_VERIFY(welcome->isVisible());
        welcome->CodeField()->setText(c.code);
        QTest::mouseClick(welcome->AddButton(), Qt::LeftButton);
        // First the refresh must have reached the server, and only then is the end of opening
        // awaited. Asking IsOpening alone could succeed before the activation had even begun.
        QTRY_COMPARE_WITH_TIMEOUT(fx.Server().Refreshes().size(), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!win.IsOpening(), 20000);
    } else {
        QVERIFY(CourseRows::AddFolder(c, QDir(Database::StorageFolder()).filePath(QStringLiteral("course"))));
        QVERIFY(CourseRows::Open(win, c.lid, c.cid));
        QVERIFY(win.IsCourseOpen());
        QVERIFY(CourseRows::Read(c.lid, c.cid).data.isValid());
    }

    const CourseRows::Row row = CourseRows::Read(c.lid, c.cid);
    QVERIFY(row.found);
    // SQLite may hold fresh pages in the journal or the write-ahead log, so these count along with
    // the database file. QFileInfo gives size 0 for a file that does not exist.
    qint64 stored = 0;
    for (const char* suffix : {"", "-journal", "-wal"})
        stored += QFileInfo(Database::File() + QLatin1String(suffix)).size();
    // The limit is 262144 bytes, which a 4 MiB name kept whole would far exceed. A name of 60000
    // characters could fit below it, so for the "added" row the comparison of the info below is
    // what shows the cut.
    QVERIFY2(stored < 256 * 1024, qPrintable(QString::number(stored)));
    // Only the name may differ from what the server sent; every other key of the info must be
    // stored unchanged.
    QJsonObject cut = c.info;
    cut.insert(QStringLiteral("name"), name.left(Doc::MaxField));
    QCOMPARE(QJsonDocument::fromJson(row.info).object(), cut);

    win.CloseCourse();
    SCourses* list = win.Side()->Courses();
    QTRY_VERIFY(list->isVisible());
    const QList<WCourse*> rows = list->List()->findChildren<WCourse*>();
    QCOMPARE(rows.size(), 1);
    // The list entry keeps its name in lower case, made from the cut name and not from the full
    // one.
    QCOMPARE(rows[0]->name, name.left(Doc::MaxField).toLower());
    // Strictly shorter than the stored name: the label is cut once more for display.
    QVERIFY(rows[0]->nameLabel->text().size() < Doc::MaxField);
}

// The "requests" column tells where the refusal happens: 0 means the code broke the rules and
// nothing was sent, 1 means the server was asked and did not know it.
void TestActivation::refused_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("requests");
    QTest::newRow("malformed") << QStringLiteral("no;such code") << QStringLiteral("Code Invalid.") << 0;
    QTest::newRow("malformed link") << QStringLiteral("varnio:add?code=") << QStringLiteral("Code Invalid.")
                                    << 0;
    QTest::newRow("unknown") << QStringLiteral("NOPE-0000") << QStringLiteral("Code Unknown.") << 1;
}

void TestActivation::refused()
{
    QFETCH(QString, input);
    QFETCH(QString, message);
    QFETCH(int, requests);
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    DevServerFixture fx;
    QVERIFY(fx.Ok());
    // The server does have a course, so "Code Unknown." is about this code and not about an empty
    // server.
    fx.AddSampleCourse();
    Win win;
    SWelcome* welcome = win.Side()->Welcome();
    win.Activate(input);
    QTRY_VERIFY_WITH_TIMEOUT(welcome->Message()->isVisible(), 20000);
    QCOMPARE(welcome->Message()->text(), message);
    QVERIFY(welcome->AddButton()->isEnabled());
    // Counted after the message is on screen, when the answer has been dealt with, so a request
    // still under way cannot be missed.
    QCOMPARE(Activations(fx.Server()), requests);
    QCOMPARE(CourseRows::Count(), 0);
    QVERIFY(!win.IsCourseOpen());
}

void TestActivation::refusedWithCourses()
{
    // With courses in the library the code field is not on screen: a dialog tells.
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    DevServerFixture fx;
    QVERIFY(fx.Ok());
    const DevServer::Course c = fx.AddSampleCourse();
    CourseRows::Add(c.lid, c.cid, c.info, &c.data, c.sync);
    Win win;
    // The precondition of this case: with the welcome page hidden, its message label could not be
    // seen.
    QVERIFY(!win.Side()->Welcome()->isVisible());
    win.Activate(QStringLiteral("NOPE-1111"));
    QTRY_VERIFY_WITH_TIMEOUT(Dialogs::Texts().contains(QStringLiteral("Code Unknown.")), 20000);
    Dialogs::CloseAll();
    QCOMPARE(CourseRows::Count(), 1);
}

// With a course in the library the list's header offers "Add Course": its code field refuses
// and accepts codes as the welcome page's does, and tells why in place.
void TestActivation::addFromCourseList()
{
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    DevServerFixture fx;
    QVERIFY(fx.Ok());
    const DevServer::Course first = fx.AddSampleCourse();
    const DevServer::Course second = fx.AddSampleCourse();
    // Only the first course goes into the library. The second is known to the server alone and is
    // the one added below.
    CourseRows::Add(first.lid, first.cid, first.info, &first.data, first.sync);
    Win win;
    win.show();
    // The field can take keyboard focus, checked below, only in a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    SCourses* list = win.Side()->Courses();
    QTRY_VERIFY(list->isVisible());
    WCode* box = list->Code();
    QVERIFY(!box->isVisible());
    QTest::mouseClick(list->AddButton(), Qt::LeftButton);
    QTRY_VERIFY(box->isVisible());
    QTRY_VERIFY(box->Field()->hasFocus());

    // Types through key events and submits with Return, as a user would. The field is cleared
    // first so that a code left from the previous try is not joined to the new one.
    const auto send = [&](const QString& typed) {
        box->Field()->clear();
        QTest::keyClicks(box->Field(), typed);
        QTest::keyClick(box->Field(), Qt::Key_Return);
    };
    send(QStringLiteral("no;such code"));
    QTRY_VERIFY(box->Message()->isVisible());
    QCOMPARE(box->Message()->text(), QStringLiteral("Code Invalid."));
    QCOMPARE(Activations(fx.Server()), 0);
    send(QStringLiteral("NOPE-2222"));
    // The message is already visible from the refusal before, so the wait is for its text to
    // change, not for it to appear.
    QTRY_COMPARE_WITH_TIMEOUT(box->Message()->text(), QStringLiteral("Code Unknown."), 20000);
    QVERIFY(box->AddButton()->isEnabled());
    QVERIFY(Dialogs::Texts().isEmpty());
    QCOMPARE(CourseRows::Count(), 1);

    box->Field()->clear();
    // This time a link is typed and the button clicked, so both input forms and both ways to
    // submit are covered.
    QTest::keyClicks(box->Field(), QStringLiteral("varnio:add?code=") + second.code);
    QTest::mouseClick(box->AddButton(), Qt::LeftButton);
    QVERIFY(Opened(win, second));
    QCOMPARE(CourseRows::Count(), 2);
    QVERIFY(box->Field()->text().isEmpty());
    QVERIFY(!box->Message()->isVisible());

    // Back in the list both courses are there, the field put away.
    win.CloseCourse();
    QTRY_VERIFY(list->isVisible());
    QVERIFY(!box->isVisible());
    QCOMPARE(list->List()->findChildren<WCourse*>().size(), 2);
}

void TestActivation::badReplies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // A well-formed id of 24 hexadecimal characters. With it in both id fields, the access value
    // is the only thing wrong in the row that uses a path there.
    const QByteArray lid(24, 'a');
    QTest::newRow("array") << 200 << QByteArray("[]");
    QTest::newRow("ids of wrong type") << 200 << QByteArray(R"({"lid":5,"cid":[],"access":{}})");
    QTest::newRow("ids not hexadecimal")
        << 200
        << QByteArray(R"({"lid":"../../../../../../tmp/x","cid":"zzzzzzzzzzzzzzzzzzzzzzzz","access":"0"})");
    QTest::newRow("access with a path") << 200
                                        << QByteArray(R"({"lid":")" + lid + R"(","cid":")" + lid +
                                                      R"(","access":"../../aaaaaaaaaaaaaaaaaaaaaaaaaaa"})");
    // The text ends inside the lid string, so it is not complete JSON.
    QTest::newRow("truncated") << 200 << QByteArray(R"({"lid":")" + lid.left(10));
    // 8 MiB is far beyond the 64 KiB cap on an activation reply, and the braces alone would nest
    // without end.
    QTest::newRow("huge") << 200 << QByteArray(8 * 1024 * 1024, '{');
    QTest::newRow("server error") << 500 << QByteArray("oops");
}

void TestActivation::badReplies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    // Activations get the row's status and body; any other request is answered 404.
    ScriptedService service([status, body](HttpConnection* connection, const HttpRequest& request) {
        connection->Reply(request.body.startsWith('\x0c') ? status : 404, body);
    });
    QVERIFY(service.Ok());
    Win win;
    SWelcome* welcome = win.Side()->Welcome();
    win.Activate(QStringLiteral("GOOD-CODE"));
    QTRY_VERIFY_WITH_TIMEOUT(welcome->Message()->isVisible(), 20000);
    // Only the beginning is compared, since the rest may differ from row to row. The wording sets
    // a failed exchange apart from a code the server does not know.
    QVERIFY(welcome->Message()->text().startsWith(QStringLiteral("Code Failed ")));
    QVERIFY(welcome->AddButton()->isEnabled());
    QCOMPARE(CourseRows::Count(), 0);
    QVERIFY(!win.IsCourseOpen());
}

void TestActivation::instanceHandsOver()
{
    TempStorage storage;
    Instance running;
    QSignalSpy received(&running, &Instance::Received);
    {
        Instance second;
        QVERIFY(!second.Forward({QStringLiteral("x")})); // nobody listens yet
    }
    QVERIFY(running.Listen());
    // Only one may listen per data folder.
    Instance rival;
    QVERIFY(!rival.Listen());

    // The arguments cover a link, a space that must not split an argument, and a line break, which
    // arrives as a space.
    const QStringList arguments{QStringLiteral("varnio:add?code=AB-12"), QStringLiteral("two words"),
                                QStringLiteral("line\nbreak")};
    bool forwarded = false;
    // The second start runs on a thread of its own because this thread's event loop has to take in
    // the connection, which it does in the wait below.
    std::thread start([&] {
        Instance second;
        forwarded = second.Forward(arguments);
    });
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 20000);
    // Joining first makes it sound to read "forwarded", which the other thread writes.
    start.join();
    QVERIFY(forwarded);
    QCOMPARE(received[0][0].toStringList(),
             (QStringList{QStringLiteral("varnio:add?code=AB-12"), QStringLiteral("two words"),
                          QStringLiteral("line break")}));

    // A start without arguments still reaches the running one (to bring it forward).
    std::thread bare([] { Instance().Forward({}); });
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, 20000);
    bare.join();
    // No arguments must arrive as an empty list, not as a list holding one empty string.
    QCOMPARE(received[1][0].toStringList(), QStringList());
}

void TestActivation::instanceGarbage()
{
    TempStorage storage;
    Instance running;
    QVERIFY(running.Listen());
    QSignalSpy received(&running, &Instance::Received);
    // The socket name that the running instance listens on: "varnio-" and the first 16 hexadecimal
    // digits of the SHA-256 of the storage folder's path. It has to match Instance's own name, or
    // the raw socket below connects to nothing.
    const QString name = QStringLiteral("varnio-") +
                         QString::fromLatin1(QCryptographicHash::hash(Database::StorageFolder().toUtf8(),
                                                                      QCryptographicHash::Sha256)
                                                 .toHex()
                                                 .left(16));
    // Endless bytes without the end mark: the connection is dropped, nothing is taken.
    QLocalSocket socket;
    socket.connectToServer(name);
    QVERIFY(socket.waitForConnected(5000));
    const QByteArray junk(8192, 'x');
    QVERIFY(QTest::qWaitFor(
        [&] {
            // The next 8 KiB are written only once the previous ones have left, so the socket's
            // buffer stays small however long the other side keeps reading.
            if (socket.state() == QLocalSocket::ConnectedState && socket.bytesToWrite() == 0)
                socket.write(junk);
            return socket.state() == QLocalSocket::UnconnectedState;
        },
        20000));
    QCOMPARE(received.size(), 0);
    // And the next start is heard as before.
    std::thread start([] { Instance().Forward({QStringLiteral("ok")}); });
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 20000);
    start.join();
}

void TestActivation::linkToRunningInstance()
{
    TempStorage storage;
    QVERIFY(storage.OpenDatabase());
    DevServerFixture fx;
    QVERIFY(fx.Ok());
    const DevServer::Course c = fx.AddSampleCourse();
    Win win;
    Instance running;
    QVERIFY(running.Listen());
    // As the program wires it: every course argument of a later start goes to the window.
    connect(&running, &Instance::Received, &win, [&win](const QStringList& arguments) {
        // IsRequest picks out the arguments that concern a course; others in the same start are
        // passed over.
        for (const QString& argument : arguments)
            if (Activation::IsRequest(argument))
                win.Activate(argument);
    });
    std::thread start([&c] { Instance().Forward({QStringLiteral("varnio:add?code=") + c.code}); });
    // The wait runs the event loop that receives the link and then opens the course. The thread is
    // joined afterwards, while the course it refers to still exists.
    QVERIFY(Opened(win, c));
    start.join();
}

VARNIO_TEST_MAIN(TestActivation)
#include "tst_activation.moc"
