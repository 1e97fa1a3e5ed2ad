// The stand-in course server, content network and help site, driven over loopback with a real
// HTTP client.
// ctest: timeout=900
#include "support/BuiltProgram.h"
#include "support/DevServerFixture.h"
#include "support/TestMain.h"

#include "app/Build.h"
#include "player/CacheFile.h"
#include "tools/devserver/DemoCourse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <memory>

namespace {

// What remains of a reply once Wait() has handed it to deleteLater(). A status of 0 means that no
// HTTP status arrived, as after a failed TLS handshake. The wait field is the raw text of the
// x-wait header, empty when the answer carries none, so a test can tell "0" from no header at all.
struct Answer {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QByteArray wait;
};

// The stamp as it goes on the wire: eight bytes, highest first. Be64(1000) gives six zero bytes,
// then 03 e8. The buffer must have its full size before qToBigEndian() writes through the pointer,
// which does not grow it.
QByteArray Be64(qint64 v)
{
    QByteArray b(8, '\0');
    qToBigEndian(v, b.data());
    return b;
}

} // namespace

// One server, one sample course and one video serve the whole run, so what a slot leaves behind is
// there for the next. Tests therefore take the size of a log first and compare the growth, and
// clear the faults that would last. The helpers build a request or a binary message, send it, and
// return an Answer; the slots compare that with what the server recorded. A new slot should leave
// the sample video without a pending fault.
class TestDevServer : public QObject {
    Q_OBJECT

private:
    // Set by initTestCase() and released by cleanupTestCase(); Server() dereferences it, so it may
    // be called only between the two.
    std::unique_ptr<DevServerFixture> fx_;
    DevServer::Course course_;
    QString video_;      // file name of the sample video
    QByteArray payload_; // its payload
    // Shared by most tests, so its connections may be kept open and reused from one request to the
    // next. A test of certificate checks against the same server needs another manager.
    QNetworkAccessManager net_;

    DevServer& Server() { return fx_->Server(); }

    QNetworkRequest Request(const QUrl& url, const QString& caFile)
    {
        QNetworkRequest request(url);
        // Only the system's CAs and the one named: the process-wide default may already trust
        // the stand-in's CA.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Read from the system once, on the first call, and kept for the later requests.
        static const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
        QList<QSslCertificate> cas = system;
        if (!caFile.isEmpty())
            cas += QSslCertificate::fromPath(caFile);
        tls.setCaCertificates(cas);
        request.setSslConfiguration(tls);
        return request;
    }

    // Turns an asynchronous reply into an Answer by running the event loop until it finishes or 30
    // seconds pass. Other transfers of the same thread go on meanwhile, which concurrentClients()
    // relies on. The reply is scheduled for deletion here, so the caller must not use it
    // afterwards.
    Answer Wait(QNetworkReply* reply)
    {
        Answer a;
        // The body is gathered as it arrives, so the bytes received before a cut connection are
        // already held when the error is reported; dropAfterBytes() counts them.
        connect(reply, &QNetworkReply::readyRead, this, [&a, reply] { a.body += reply->readAll(); });
        // finished() is emitted once. For a reply that ended before this call the spy would see
        // nothing and wait the full 30 seconds.
        if (!reply->isFinished()) {
            QSignalSpy done(reply, &QNetworkReply::finished);
            // A timeout only prints a warning here; the comparisons in the calling test decide
            // whether it fails.
            if (!done.wait(30000))
                qWarning("no reply from %s", qPrintable(reply->url().toString()));
        }
        // Takes what no readyRead() delivered, which is the whole body when the reply had finished
        // before the connection above was made.
        a.body += reply->readAll();
        a.error = reply->error();
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.wait = reply->rawHeader("x-wait");
        reply->deleteLater();
        return a;
    }

    Answer Get(const QUrl& url) { return Wait(net_.get(Request(url, Server().CaFile()))); }

    // With a manager of its own, so that no connection verified earlier is reused.
    Answer GetUntrusted(const QUrl& url)
    {
        QNetworkAccessManager net;
        return Wait(net.get(Request(url, QString())));
    }

    // Service messages share one address and are told apart by their first byte: 0x0b refresh,
    // 0x0c activation, 0x32 exam check, 0x6e watch record, 0x6f exam result. The second byte is
    // the format, 1 in the messages the server accepts.
    Answer Post(const QByteArray& body, const QByteArray& type = "application/octet-stream")
    {
        QNetworkRequest request = Request(Server().ServiceUrl(), Server().CaFile());
        if (!type.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, type);
        return Wait(net_.post(request, body));
    }

    // With ids of 12 bytes the message is 2 + 12 + 12 + 8 = 34 bytes long. The stamp is that of
    // the document the client holds, 0 when it holds none.
    QByteArray Refresh(const QByteArray& lid, const QByteArray& cid, qint64 stamp)
    {
        return QByteArray("\x0b\x01") + lid + cid + Be64(stamp);
    }

    // Carries no course id: learner and exam are enough for the server to find the course. The
    // length is 2 + 12 + 12 = 26 bytes.
    QByteArray ExamCheckBody(const QByteArray& lid, const QByteArray& exam)
    {
        return QByteArray("\x32\x01") + lid + exam;
    }

    // Counts exams, not items. Because of the short-circuit, seen grows only on an item of type
    // "exm": with a video followed by two exams, index 1 compares 0 at the first exam, 1 at the
    // second, and returns the second's id. An index past the last exam gives an empty id.
    QByteArray ExamId(int index) const
    {
        int seen = 0;
        for (const QJsonValue& v : course_.data) {
            const QJsonObject o = v.toObject();
            if (o.value(QStringLiteral("type")).toString() == QLatin1String("exm") && seen++ == index)
                return QByteArray::fromHex(o.value(QStringLiteral("_id")).toString().toLatin1());
        }
        return {};
    }

    // A raw exchange over a socket: what came back before the server closed or the limit.
    void Raw(QTcpSocket* socket, const QByteArray& send, QByteArray* got, int expectReplies = 1)
    {
        socket->write(send);
        // Each attempt appends what has arrived and counts the status lines so far, so pipelined
        // answers can be awaited together. On a timeout the macro returns from this helper and not
        // from the calling test, which is why callers examine the received bytes themselves.
        QTRY_VERIFY_WITH_TIMEOUT((*got += socket->readAll(), got->count("HTTP/1.1 ") >= expectReplies),
                                 20000);
    }

private slots:
    void initTestCase();
    void cleanupTestCase();

    // Qt Test runs the slots in the order of declaration, and a _data function just before its
    // test. Since initTestCase() comes before them all, the rows can be built from course_, video_
    // and payload_.
    void updateCheck();
    void serviceQueryChecked_data();
    void serviceQueryChecked();
    void refresh_data();
    void refresh();
    void refreshStatus();
    void refreshBodyFault();
    void refusedIdentities_data();
    void refusedIdentities();
    void activation_data();
    void activation();
    void examCheck();
    void examResultsKeptByServer();
    void uploadsStoredExactly();
    void failingUploads();
    void pictures_data();
    void pictures();
    void helpPages_data();
    void helpPages();
    void media_data();
    void media();
    void mediaQueryChecked_data();
    void mediaQueryChecked();
    void scriptedStatus_data();
    void scriptedStatus();
    void statusOnOneHost();
    void faultFromByte();
    void commandLineFaults_data();
    void commandLineFaults();
    void dropAfterBytes_data();
    void dropAfterBytes();
    void slowAndStalled_data();
    void slowAndStalled();
    void stallBeyondTimeout();
    void wrongIdAndOlderVersion_data();
    void wrongIdAndOlderVersion();
    void resumeKeepsClientLayout();
    void tlsNeedsTheCa();
    void unknownCaRefused();
    void malformedRequests_data();
    void malformedRequests();
    void rawGarbageAndKeepAlive();
    void concurrentClients();
    void demoCourse();
};

// A failed check here makes Qt Test skip the other slots, which could not work without the server,
// the course and the video.
void TestDevServer::initTestCase()
{
    fx_ = std::make_unique<DevServerFixture>();
    QVERIFY2(fx_->Ok(), qPrintable(Server().ErrorString()));
    QCOMPARE(qgetenv("VARNIO_SERVICE_HOST"), Server().ServiceHost().toUtf8());
    QCOMPARE(Build::CdnDomain(), Server().CdnDomain());
    QCOMPARE(Build::CdnHost(5), QStringLiteral("127.0.5"));

    course_ = fx_->AddSampleCourse();
    // With the header of 184 bytes that the server puts in front, the file is 300184 bytes long.
    // Several offsets in the rows below are derived from that size.
    payload_.resize(300000);
    // i * 7 alone repeats every 256 bytes, so a body sent from a wrong offset could still match.
    // The i / 251 term shifts the pattern: byte 0 is 0, while byte 256 is (1792 + 1) & 0xff = 1.
    for (int i = 0; i < payload_.size(); ++i)
        payload_[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    // Relies on item 1 of the sample course being a video. Its id gives the file name, whose first
    // 24 characters are the id in hex.
    const QByteArray id =
        QByteArray::fromHex(course_.data[1].toObject().value(QStringLiteral("_id")).toString().toLatin1());
    video_ = CacheFile::FileName(id, false);
    Server().AddMedia(course_.lid, course_.cid, video_, payload_);
    Server().SetPicture(QStringLiteral("pic.png"), QByteArray("\x89PNG fake picture", 17));
}

void TestDevServer::cleanupTestCase()
{
    fx_.reset();
}

void TestDevServer::updateCheck()
{
    Answer a = Get(Server().ServiceUrl(QStringLiteral("player/")));
    QCOMPARE(a.status, 200);
    QCOMPARE(a.body, QByteArray::number(Build::BuildNumber) + '-' + QByteArray::number(Build::BuildNumber));
    // A reply set by hand is sent word for word in place of the one made from the build number. It
    // is server state, so the test sets another at its end and does not leave 30-35 for later
    // slots.
    Server().SetUpdateReply("30-35");
    a = Get(Server().ServiceUrl(QStringLiteral("player/")));
    QCOMPARE(a.body, QByteArray("30-35"));
    Server().SetUpdateReply("33-33");
}

void TestDevServer::serviceQueryChecked_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    // The valid publisher id is used wherever u is not the field under test, so a 400 can be put
    // down to the one field the row names.
    const QString u = Build::PublisherId();
    QTest::newRow("complete") << QStringLiteral("p=1&v=33&u=%1").arg(u) << 200;
    QTest::newRow("no p") << QStringLiteral("v=33&u=%1").arg(u) << 400;
    QTest::newRow("v not a number") << QStringLiteral("p=1&v=x&u=%1").arg(u) << 400;
    QTest::newRow("no v") << QStringLiteral("p=1&u=%1").arg(u) << 400;
    QTest::newRow("short u") << QStringLiteral("p=1&v=33&u=abc") << 400;
    QTest::newRow("no query") << QString() << 400;
}

void TestDevServer::serviceQueryChecked()
{
    QFETCH(QString, query);
    QFETCH(int, status);
    // Built by hand because ServiceUrl() gives an address that already passes the query check.
    QUrl url(QStringLiteral("https://%1/player/").arg(Server().ServiceHost()));
    url.setQuery(query);
    QCOMPARE(Get(url).status, status);
}

// The sample course has the stamp 1000. An older stamp, 999 or 0, brings the whole document; the
// same stamp means the client is up to date and the document is left out.
void TestDevServer::refresh_data()
{
    QTest::addColumn<qint64>("stamp");
    QTest::addColumn<bool>("crs");
    QTest::newRow("no stored document") << qint64(0) << true;
    QTest::newRow("older stamp") << qint64(999) << true;
    QTest::newRow("same stamp") << qint64(1000) << false;
}

void TestDevServer::refresh()
{
    QFETCH(qint64, stamp);
    QFETCH(bool, crs);
    // The server logs refreshes for the whole run, so only the growth of the log says something
    // about this request.
    const int before = Server().Refreshes().size();
    const Answer a = Post(Refresh(course_.lid, course_.cid, stamp));
    QCOMPARE(a.status, 200);
    const QJsonObject reply = QJsonDocument::fromJson(a.body).object();
    QCOMPARE(reply.contains(QStringLiteral("crs")), crs);
    if (crs) {
        const QJsonObject doc = reply.value(QStringLiteral("crs")).toObject();
        QCOMPARE(doc.value(QStringLiteral("info")).toObject(), course_.info);
        QCOMPARE(doc.value(QStringLiteral("data")).toArray(), course_.data);
        QCOMPARE(doc.value(QStringLiteral("sync")).toDouble(), 1000.0);
    }
    // The learner record and the access string come with every refresh, whether or not the
    // document is sent, so a client that is up to date still learns of passed exams.
    QVERIFY(reply.value(QStringLiteral("learner")).toObject().contains(QStringLiteral("exams")));
    QCOMPARE(reply.value(QStringLiteral("access")).toString(), course_.access);
    QCOMPARE(Server().Refreshes().size(), before + 1);
    QCOMPARE(Server().Refreshes().last(), Refresh(course_.lid, course_.cid, stamp));
}

void TestDevServer::refreshStatus()
{
    Server().SetRefreshStatus(550);
    const Answer a = Post(Refresh(course_.lid, course_.cid, 0));
    // Switched off before the comparisons: a failed QCOMPARE leaves the function at once and would
    // otherwise leave the 550 in force for the slots that follow.
    Server().SetRefreshStatus(0);
    QCOMPARE(a.status, 550);
    QVERIFY(a.error != QNetworkReply::NoError);
    QCOMPARE(Post(Refresh(course_.lid, course_.cid, 0)).status, 200);
}

// A scripted body in place of the refresh answer (a proxy's page), once; then the normal one.
void TestDevServer::refreshBodyFault()
{
    const QByteArray page("<html><body>Sign in</body></html>");
    // The page comes with status 200, so a client can tell it from a real answer only by its
    // content.
    Server().ScriptService(DevServer::Service::Refresh, {DevServer::Fault::Body(page, "text/html")});
    const int refreshes = Server().Refreshes().size();
    const Answer a = Post(Refresh(course_.lid, course_.cid, 0));
    QCOMPARE(a.status, 200);
    QCOMPARE(a.body, page);
    // The request is logged as a refresh even though a scripted body replaced the answer.
    QCOMPARE(Server().Refreshes().size(), refreshes + 1);
    const Answer b = Post(Refresh(course_.lid, course_.cid, 0));
    QCOMPARE(b.status, 200);
    QVERIFY(QJsonDocument::fromJson(b.body).object().contains(QStringLiteral("learner")));
}

// The course service refuses an unknown identity with 403, while a content host answers 584 for a
// wrong learner, course or access string and keeps 404 for a file it does not have.
void TestDevServer::refusedIdentities_data()
{
    QTest::addColumn<int>("what"); // 0 refresh, 1 exam check, 2 upload, 3 media
    QTest::addColumn<QByteArray>("lid");
    QTest::addColumn<QByteArray>("cid");
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("status");
    // An id of the right shape that belongs to nobody, so the server has to refuse it for who it
    // names and not as a malformed message, which would be 400.
    const QByteArray other = DevServer::RandomId();
    const QString a = course_.access;
    QTest::newRow("refresh, unknown lid") << 0 << other << course_.cid << a << QString() << 403;
    QTest::newRow("refresh, unknown cid") << 0 << course_.lid << other << a << QString() << 403;
    QTest::newRow("exam check, unknown lid") << 1 << other << course_.cid << a << QString() << 403;
    QTest::newRow("upload, unknown cid") << 2 << course_.lid << other << a << QString() << 403;
    QTest::newRow("media, wrong access")
        << 3 << course_.lid << course_.cid << DevServer::RandomAccess() << video_ << 584;
    QTest::newRow("media, unknown lid") << 3 << other << course_.cid << a << video_ << 584;
    QTest::newRow("media, unknown cid") << 3 << course_.lid << other << a << video_ << 584;
    QTest::newRow("media, unknown file")
        << 3 << course_.lid << course_.cid << a << CacheFile::FileName(other, false) << 404;
}

void TestDevServer::refusedIdentities()
{
    QFETCH(int, what);
    QFETCH(QByteArray, lid);
    QFETCH(QByteArray, cid);
    QFETCH(QString, access);
    QFETCH(QString, file);
    QFETCH(int, status);
    Answer a;
    if (what == 0) {
        a = Post(Refresh(lid, cid, 0));
    } else if (what == 1) {
        a = Post(ExamCheckBody(lid, ExamId(0)));
    } else if (what == 2) {
        const int accepted = Server().Uploads().size();
        // The length is given because the bytes contain zeros; built from a plain C string the
        // array would end before the first of them and the record would carry no run at all.
        a = Post(QByteArray("\x6e\x01") + lid + cid + DevServer::RandomId() +
                 QByteArray("\x00\x01\x00\x04", 4));
        // A refused record must not reach the list of accepted uploads.
        QCOMPARE(Server().Uploads().size(), accepted);
    } else {
        // A copy of the course with the row's identity, since MediaUrl() takes its ids and access
        // string from the course it is given.
        DevServer::Course c = course_;
        c.lid = lid;
        c.cid = cid;
        c.access = access;
        a = Get(Server().MediaUrl(0, false, c, file, 0));
        // 3 is the version byte a served file begins with, so this makes sure that a refusal does
        // not carry the file after all.
        QVERIFY(a.body.isEmpty() || !a.body.startsWith(char(3)));
    }
    QCOMPARE(a.status, status);
}

// Letter case does not matter in a code. A well-formed code nobody has is 404; one with other
// characters, an empty one or one of 65 characters is malformed and gets 400.
void TestDevServer::activation_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<int>("status");
    QTest::newRow("known") << course_.code.toUtf8() << 200;
    QTest::newRow("known, lower case") << course_.code.toLower().toUtf8() << 200;
    QTest::newRow("unknown") << QByteArray("NOPE-0000") << 404;
    QTest::newRow("malformed") << QByteArray("a b/../c") << 400;
    QTest::newRow("empty") << QByteArray() << 400;
    QTest::newRow("too long") << QByteArray(65, 'A') << 400;
}

void TestDevServer::activation()
{
    QFETCH(QByteArray, code);
    QFETCH(int, status);
    // The code has no length field: it runs from the third byte to the end of the body.
    const Answer a = Post(QByteArray("\x0c\x01") + code);
    QCOMPARE(a.status, status);
    if (status == 200) {
        const QJsonObject o = QJsonDocument::fromJson(a.body).object();
        QCOMPARE(o.value(QStringLiteral("lid")).toString(), QString::fromLatin1(course_.lid.toHex()));
        QCOMPARE(o.value(QStringLiteral("cid")).toString(), QString::fromLatin1(course_.cid.toHex()));
        QCOMPARE(o.value(QStringLiteral("access")).toString(), course_.access);
        QCOMPARE(o.value(QStringLiteral("info")).toObject(), course_.info);
    }
}

// The verdict comes in the x-wait header and not in the body: 0 lets the learner start the exam, a
// larger number is the time still to wait, in seconds.
void TestDevServer::examCheck()
{
    const QByteArray exam = ExamId(0);
    Answer a = Post(ExamCheckBody(course_.lid, exam));
    QCOMPARE(a.status, 200);
    QCOMPARE(a.wait, QByteArray("0"));
    Server().SetExamWait(exam, 90);
    a = Post(ExamCheckBody(course_.lid, exam));
    QCOMPARE(a.wait, QByteArray("90"));
    // An exam the learner's course does not hold cannot be checked.
    QCOMPARE(Post(ExamCheckBody(course_.lid, DevServer::RandomId())).status, 403);
    // A truncated check is malformed.
    QCOMPARE(Post(ExamCheckBody(course_.lid, exam).left(20)).status, 400);
}

void TestDevServer::examResultsKeptByServer()
{
    // A course of its own, with an online exam that makes a failed learner wait 2 minutes.
    DevServer::Course c = DevServer::SampleCourse();
    // Relies on item 3 of the sample course being an exam with at least two questions. toObject()
    // returns a copy, so the changed exam has to be written back into the course before the server
    // is given it.
    QJsonObject exam = c.data[3].toObject();
    exam.insert(QStringLiteral("exam"), QJsonObject{{QStringLiteral("mark"), 100},
                                                    {QStringLiteral("wait"), 2},
                                                    {QStringLiteral("online"), 1}});
    c.data[3] = exam;
    Server().AddCourse(c);
    const QByteArray examId = QByteArray::fromHex(exam.value(QStringLiteral("_id")).toString().toLatin1());
    const QJsonArray qs = exam.value(QStringLiteral("items")).toArray();
    const auto question = [&](int i) {
        return QByteArray::fromHex(qs[i].toObject().value(QStringLiteral("_id")).toString().toLatin1());
    };
    const QByteArray head = QByteArray("\x6f\x01") + c.lid + c.cid + examId;

    // One of two right misses the mark of 100: the server makes the learner wait.
    QCOMPARE(Post(head + '\x01' + question(0) + '\x00' + question(1) + '\x01').status, 200);
    const int wait = Post(ExamCheckBody(c.lid, examId)).wait.toInt();
    // The exam's wait is in minutes and the header in seconds, so the answer starts at 120 and
    // counts down. The lower bound allows a slow machine a minute between the two requests.
    QVERIFY2(wait > 60 && wait <= 120, qPrintable(QString::number(wait)));
    DevServer::Course held;
    QVERIFY(Server().FindCourse(c.lid, c.cid, &held));
    // A failed attempt sets the wait but leaves no entry among the exams passed.
    QVERIFY(held.learner.value(QStringLiteral("exams")).toArray().isEmpty());

    // Both right: passed, recorded in the learner record that the next refresh sends.
    QCOMPARE(Post(head + '\x02' + question(0) + '\x00' + question(1) + '\x00').status, 200);
    // Passing also lifts the wait that the failed attempt had set.
    QCOMPARE(Post(ExamCheckBody(c.lid, examId)).wait, QByteArray("0"));
    // Sent with the course's own stamp, so the answer holds no document, and the passed exam has
    // to come from the learner record.
    const Answer r = Post(Refresh(c.lid, c.cid, c.sync));
    const QJsonArray exams = QJsonDocument::fromJson(r.body)
                                 .object()
                                 .value(QStringLiteral("learner"))
                                 .toObject()
                                 .value(QStringLiteral("exams"))
                                 .toArray();
    QCOMPARE(exams, QJsonArray{QString::fromLatin1(examId.toHex())});
}

void TestDevServer::uploadsStoredExactly()
{
    const int before = Server().Uploads().size();
    // Two bytes and three ids make 38 bytes, followed here by two runs of four bytes each. The
    // explicit length keeps the leading zeros.
    const QByteArray watch = QByteArray("\x6e\x01") + course_.lid + course_.cid + DevServer::RandomId() +
                             QByteArray("\x00\x00\x00\x03\x00\x0a\x01\x2c", 8);
    // A result with no answers, 39 bytes in all, is still a valid record.
    const QByteArray exam = QByteArray("\x6f\x01") + course_.lid + course_.cid + ExamId(0) + '\x00';
    QCOMPARE(Post(watch).status, 200);
    QCOMPARE(Post(exam).status, 200);
    // The server accepts the repeated record and stores it a second time; it does not look for
    // duplicates, so a client may repeat an upload whose reply it did not get.
    QCOMPARE(Post(watch).status, 200); // sent again after a lost reply
    const QList<QByteArray> uploads = Server().Uploads().mid(before);
    QCOMPARE(uploads, (QList<QByteArray>{watch, exam, watch}));
    // A record cut inside its run pairs or answers is malformed.
    QCOMPARE(Post(watch.left(watch.size() - 1)).status, 400);
    // Five more bytes are less than the 13 of one answer.
    QCOMPARE(Post(exam + QByteArray(5, '\0')).status, 400);
    // 30 bytes end inside the third id, before any run.
    QCOMPARE(Post(watch.left(30)).status, 400);
    // The three accepted records are in the list; none of the malformed ones is.
    QCOMPARE(Server().Uploads().size(), before + 3);
}

void TestDevServer::failingUploads()
{
    // A record without runs is enough here: the server accepts it when no failure is set.
    const QByteArray watch = QByteArray("\x6e\x01") + course_.lid + course_.cid + DevServer::RandomId();
    const int before = Server().Uploads().size();
    const int attempts = Server().UploadAttempts().size();
    // With a count, the next two uploads fail and the server then recovers by itself. Without one,
    // as with the 500 below, it goes on failing until the status is set to 0.
    Server().SetUploadFailure(503, 2);
    QCOMPARE(Post(watch).status, 503);
    QCOMPARE(Post(watch).status, 503);
    QCOMPARE(Post(watch).status, 200);
    Server().SetUploadFailure(500);
    QCOMPARE(Post(watch).status, 500);
    QCOMPARE(Post(watch).status, 500);
    Server().SetUploadFailure(0);
    QCOMPARE(Post(watch).status, 200);
    // Six uploads were tried and two got through. The failed ones appear among the attempts only.
    QCOMPARE(Server().Uploads().size(), before + 2);
    QCOMPARE(Server().UploadAttempts().size(), attempts + 6);
}

void TestDevServer::pictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::newRow("known") << QStringLiteral("img/pic.png") << 200;
    QTest::newRow("unknown") << QStringLiteral("img/none.png") << 404;
    // %2F is an encoded slash. The path must not lead out of the picture names to pic.png, which
    // does exist.
    QTest::newRow("parent folder") << QStringLiteral("img/..%2Fpic.png") << 404;
}

void TestDevServer::pictures()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    const Answer a = Get(Server().ServiceUrl(path));
    QCOMPARE(a.status, status);
    if (status == 200)
        QCOMPARE(a.body, QByteArray("\x89PNG fake picture", 17));
}

void TestDevServer::helpPages_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    // Learner and course id in hex, separated by a slash, as the support and download pages expect
    // them in their path.
    const QString ids = QString::fromLatin1(course_.lid.toHex() + '/' + course_.cid.toHex());
    QTest::newRow("help anchor") << QStringLiteral("help/en/player/help/downloads") << 200;
    QTest::newRow("help, Farsi") << QStringLiteral("help/fa/player/help/setting") << 200;
    QTest::newRow("network help") << QStringLiteral("help/en/player/") << 200;
    QTest::newRow("support page") << QStringLiteral("help/en/") + ids << 200;
    QTest::newRow("download page") << QStringLiteral("help/fa/download/") + ids << 200;
    QTest::newRow("web site") << QStringLiteral("site/") << 200;
    QTest::newRow("web site support") << QStringLiteral("site/") + ids << 200;
    QTest::newRow("unknown page") << QStringLiteral("help/en/nothing/here") << 404;
}

void TestDevServer::helpPages()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    // Unlike the player's update check, these pages need no query.
    const Answer a = Get(QUrl(QStringLiteral("https://%1/%2").arg(Server().ServiceHost(), path)));
    QCOMPARE(a.status, status);
    // Holds for the 404 row as well: an unknown address also gets an HTML page, which a browser
    // can show.
    QVERIFY(a.body.startsWith("<!DOCTYPE html>"));
}

// All combinations of two hosts, two transports, two query forms and four offsets, 32 rows. Offset
// 100 lies inside the 184-byte header, 123456 in the payload, and 300184 is the size of the file,
// where the answer is an empty body with status 200 and no error.
void TestDevServer::media_data()
{
    QTest::addColumn<int>("host");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<bool>("playerForm");
    QTest::addColumn<qint64>("bytes");
    for (int host : {0, 5}) {
        for (bool tls : {false, true}) {
            for (bool player : {true, false}) {
                for (qint64 bytes : {qint64(0), qint64(100), qint64(123456), qint64(300184)}) {
                    QTest::addRow("host %d %s %s from %lld", host, tls ? "https" : "http",
                                  player ? "player" : "manager", bytes)
                        << host << tls << player << bytes;
                }
            }
        }
    }
}

void TestDevServer::media()
{
    QFETCH(int, host);
    QFETCH(bool, tls);
    QFETCH(bool, playerForm);
    QFETCH(qint64, bytes);
    // Emptied so that entry 0 of the log below is the request of this row.
    Server().ClearMediaRequests();
    // The last two arguments are the attempt and the header version the client knows. The attempt
    // is compared with the log further down.
    const Answer a = Get(Server().MediaUrl(host, tls, course_, video_, bytes, playerForm, 3, 3));
    QCOMPARE(a.error, QNetworkReply::NoError);
    QCOMPARE(a.status, 200);
    const QByteArray file = Server().FileBytes(video_);
    // The header is 184 bytes long, begins with its version and holds the 12-byte id at offset 13.
    // A client can compare that id with the one in the file name.
    QCOMPARE(file.size(), 184 + payload_.size());
    QCOMPARE(file.at(0), char(3));
    QCOMPARE(file.mid(13, 12).toHex(), video_.left(24).toLatin1());
    QCOMPARE(file.mid(184), payload_);
    // Offsets count from the start of the file, header included, and the rest of the file comes
    // with status 200 even when the request begins in the middle.
    QVERIFY(a.body == file.mid(static_cast<int>(bytes)));
    const QList<DevServer::MediaRequest> log = Server().MediaRequests();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].host, host);
    QCOMPARE(log[0].tls, tls);
    QCOMPARE(log[0].playerForm, playerForm);
    QCOMPARE(log[0].bytes, bytes);
    QCOMPARE(log[0].attempt, 3);
    QCOMPARE(log[0].fileName, video_);
    QCOMPARE(log[0].status, 200);
}

// The same four keys are accepted in two orders, the player's and the manager's; a mixture of the
// two is refused. An offset beyond the file is 400, whereas one equal to its size is served.
void TestDevServer::mediaQueryChecked_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::newRow("player form") << QStringLiteral("bytes=0&r=0&f=3&v=33") << 200;
    QTest::newRow("manager form") << QStringLiteral("r=1&f=0&v=33&bytes=0") << 200;
    QTest::newRow("other build") << QStringLiteral("bytes=0&r=0&f=3&v=32") << 400;
    QTest::newRow("format 4") << QStringLiteral("bytes=0&r=0&f=4&v=33") << 400;
    QTest::newRow("attempt not a number") << QStringLiteral("bytes=0&r=x&f=3&v=33") << 400;
    QTest::newRow("negative first byte") << QStringLiteral("bytes=-1&r=0&f=3&v=33") << 400;
    QTest::newRow("missing key") << QStringLiteral("bytes=0&r=0&f=3") << 400;
    QTest::newRow("mixed order") << QStringLiteral("r=0&bytes=0&f=3&v=33") << 400;
    QTest::newRow("beyond the end") << QStringLiteral("bytes=999999&r=0&f=3&v=33") << 400;
}

void TestDevServer::mediaQueryChecked()
{
    QFETCH(QString, query);
    QFETCH(int, status);
    QUrl url = Server().MediaUrl(2, false, course_, video_, 0);
    // Replaces the valid query and keeps the path, so host, course and file stay correct in every
    // row.
    url.setQuery(query);
    QCOMPARE(Get(url).status, status);
}

void TestDevServer::scriptedStatus_data()
{
    QTest::addColumn<int>("status");
    for (int s : {302, 305, 400, 401, 404, 498, 499, 500, 503, 550, 580, 581, 582, 583, 584, 599})
        QTest::addRow("%d", s) << s;
}

void TestDevServer::scriptedStatus()
{
    QFETCH(int, status);
    // A status fault answers one request unless its times field says otherwise.
    Server().ScriptMedia(video_, {DevServer::Fault::Status(status)});
    const Answer a = Get(Server().MediaUrl(0, false, course_, video_, 0));
    QCOMPARE(a.status, status);
    QVERIFY(a.body.isEmpty());
    // Consumed: the next request is served.
    QCOMPARE(Get(Server().MediaUrl(0, false, course_, video_, 0)).status, 200);
}

void TestDevServer::statusOnOneHost()
{
    // The file "lives elsewhere" on host 5 only: host 5 answers 307, naming host 7.
    DevServer::Fault moved = DevServer::Fault::Status(307, 5);
    // Two uses, and only requests to host 5 take one. The requests to hosts 0 and 4 in between are
    // served and leave the count alone, so the second 307 comes with the fourth request and the
    // fifth is served. Host 5 counts the same over either transport.
    moved.times = 2;
    Server().ScriptMedia(video_, {moved});
    QCOMPARE(Get(Server().MediaUrl(0, false, course_, video_, 0)).status, 200);
    QCOMPARE(Get(Server().MediaUrl(5, true, course_, video_, 0, false)).status, 307);
    QCOMPARE(Get(Server().MediaUrl(4, false, course_, video_, 0)).status, 200);
    QCOMPARE(Get(Server().MediaUrl(5, false, course_, video_, 0)).status, 307);
    QCOMPARE(Get(Server().MediaUrl(5, false, course_, video_, 0)).status, 200);
    // A fault that stays for good, until cleared.
    DevServer::Fault lasting = DevServer::Fault::Status(583);
    // -1 means that the fault is not used up, whatever the number of requests.
    lasting.times = -1;
    Server().ScriptMedia(video_, {lasting});
    for (int i = 0; i < 3; ++i)
        QCOMPARE(Get(Server().MediaUrl(i, false, course_, video_, 0)).status, 583);
    Server().ClearFaults(video_);
    QCOMPARE(Get(Server().MediaUrl(0, false, course_, video_, 0)).status, 200);
}

// The limit is inclusive: a request from 4999 is served and one from 5000 fails. Requests below it
// do not use the fault up, so it is still waiting when the third request comes, and the fourth
// finds it gone.
void TestDevServer::faultFromByte()
{
    DevServer::Fault f = DevServer::Fault::Status(500);
    f.fromByte = 5000;
    Server().ScriptMedia(video_, {f});
    QCOMPARE(Get(Server().MediaUrl(0, false, course_, video_, 0)).status, 200);
    QCOMPARE(Get(Server().MediaUrl(0, false, course_, video_, 4999)).status, 200);
    QCOMPARE(Get(Server().MediaUrl(0, false, course_, video_, 5000)).status, 500);
    QCOMPARE(Get(Server().MediaUrl(0, false, course_, video_, 5000)).status, 200);
}

// The faults varnio-devserver's --fault names, as the content network then answers a request
// from byte 5000 (twice: they stay for good); a name it does not know is refused.
void TestDevServer::commandLineFaults_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status");  // -1: refused as a name
    // -1 here stands for an empty body, as with the status faults.
    QTest::addColumn<qint64>("from"); // the byte the body begins at
    QTest::addColumn<qint64>("shorter");
    QTest::newRow("status:500") << "status:500" << 500 << qint64(-1) << qint64(0);
    QTest::newRow("status:400") << "status:400" << 400 << qint64(-1) << qint64(0);
    // The file appears to end 1000 bytes early: 300184 - 1000 = 299184, and a request from byte
    // 5000 receives 294184 bytes.
    QTest::newRow("shorter:1000") << "shorter:1000" << 200 << qint64(5000) << qint64(1000);
    // The server disregards the offset and sends the file from byte 0, still with status 200. A
    // client that simply appended this to its partial file would damage it.
    QTest::newRow("ignore-offset") << "ignore-offset" << 200 << qint64(0) << qint64(0);
    QTest::newRow("ignore-offset-range") << "ignore-offset-range" << 200 << qint64(0) << qint64(0);
    QTest::newRow("unknown") << "bogus" << -1 << qint64(-1) << qint64(0);
    QTest::newRow("status not a number") << "status:5x" << -1 << qint64(-1) << qint64(0);
    QTest::newRow("status out of range") << "status:1000" << -1 << qint64(-1) << qint64(0);
}

void TestDevServer::commandLineFaults()
{
    QFETCH(QString, text);
    QFETCH(int, status);
    QFETCH(qint64, from);
    QFETCH(qint64, shorter);
    DevServer::Fault fault;
    QCOMPARE(DevServer::Fault::Parse(text, &fault), status >= 0);
    // A refused text leaves no fault to script, so the row ends with the result of Parse().
    if (status < 0)
        return;
    Server().ScriptMedia(video_, {fault});
    const QByteArray file = Server().FileBytes(video_);
    for (int i = 0; i < 2; ++i) {
        const Answer answer = Get(Server().MediaUrl(0, false, course_, video_, 5000));
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.body, from < 0 ? QByteArray() : file.left(file.size() - int(shorter)).mid(int(from)));
    }
    // A parsed fault lasts, so without this the requests of later slots for the same video would
    // meet it.
    Server().ClearFaults(video_);
}

// dropAfter counts the bytes sent in this answer, dropAt is a position in the file, and -1 turns
// either off. In the last row the answer starts at 50000 and is cut at 70000, which leaves the
// client 20000 bytes.
void TestDevServer::dropAfterBytes_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("dropAfter");
    QTest::addColumn<qint64>("dropAt");
    QTest::addColumn<qint64>("received");
    QTest::newRow("plain, after 0") << false << qint64(0) << qint64(0) << qint64(-1) << qint64(0);
    QTest::newRow("plain, after 1000") << false << qint64(0) << qint64(1000) << qint64(-1) << qint64(1000);
    QTest::newRow("tls, after 200000") << true << qint64(0) << qint64(200000) << qint64(-1) << qint64(200000);
    QTest::newRow("plain, at file byte 70000 from 50000")
        << false << qint64(50000) << qint64(-1) << qint64(70000) << qint64(20000);
}

void TestDevServer::dropAfterBytes()
{
    QFETCH(bool, tls);
    QFETCH(qint64, from);
    QFETCH(qint64, dropAfter);
    QFETCH(qint64, dropAt);
    QFETCH(qint64, received);
    DevServer::Fault f;
    f.dropAfter = dropAfter;
    f.dropAt = dropAt;
    Server().ScriptMedia(video_, {f});
    const int before = Server().MediaRequests().size();
    const Answer a = Get(Server().MediaUrl(1, tls, course_, video_, from));
    QCOMPARE(a.status, 200);
    // What a complete answer would have held; the received bytes must be a beginning of it.
    const QByteArray rest = Server().FileBytes(video_).mid(static_cast<int>(from));
    // The client holds exactly the bytes sent before the cut, unless it sent the request again
    // by itself and took the whole rest from the second answer (see Fault::dropAfter). A request
    // the client sent again after the row before may arrive among these and take the fault.
    const QList<DevServer::MediaRequest> requests = Server().MediaRequests().mid(before);
    QVERIFY(std::any_of(requests.begin(), requests.end(),
                        [](const DevServer::MediaRequest& r) { return r.faulted; }));
    QVERIFY2(a.body == rest.left(static_cast<int>(received)) || (a.body == rest && requests.size() > 1),
             qPrintable(QString::number(a.body.size())));
}

// A rate of 0 sets no limit and a stall of 0 no delay. The times are kept well under the 30
// seconds Wait() allows: the 100184 bytes after offset 200000 take about half a second at 200000
// bytes per second.
void TestDevServer::slowAndStalled_data()
{
    QTest::addColumn<int>("stallMs");
    QTest::addColumn<int>("rate");
    QTest::addColumn<bool>("tls");
    QTest::newRow("slow, plain") << 0 << 200000 << false;
    QTest::newRow("slow, tls") << 0 << 200000 << true;
    QTest::newRow("stalled") << 500 << 0 << false;
    QTest::newRow("stalled and slow") << 300 << 400000 << true;
}

void TestDevServer::slowAndStalled()
{
    QFETCH(int, stallMs);
    QFETCH(int, rate);
    QFETCH(bool, tls);
    DevServer::Fault f;
    f.stallMs = stallMs;
    f.bytesPerSecond = rate;
    // Tied to host 3 so that a late repeated request to host 1 from the slot before cannot use it
    // up.
    f.onHost = 3;
    Server().ScriptMedia(video_, {f});
    const qint64 from = 200000;
    const int before = Server().MediaRequests().size();
    const Answer a = Get(Server().MediaUrl(3, tls, course_, video_, from));
    // A request the client sent again by itself after an earlier row's cut (to host 1) may
    // arrive among these: the fault is for this row's host, and only its own requests count.
    QList<DevServer::MediaRequest> own = Server().MediaRequests().mid(before);
    // remove_if() only moves the entries to be kept to the front and returns their end; erase()
    // then cuts off the rest.
    own.erase(std::remove_if(own.begin(), own.end(),
                             [&](const DevServer::MediaRequest& r) {
                                 return r.host != 3 || r.tls != tls || r.bytes != from;
                             }),
              own.end());
    QCOMPARE(own.size(), 1);
    QVERIFY(own.first().faulted);
    // A slow or stalled answer is still a complete one, so it must end without an error and with
    // every byte.
    QCOMPARE(a.error, QNetworkReply::NoError);
    QVERIFY(a.body == Server().FileBytes(video_).mid(from));
}

void TestDevServer::stallBeyondTimeout()
{
    // The certain network error: a stall longer than the client's transfer timeout.
    Server().ScriptMedia(video_, {DevServer::Fault::Stall(5000)});
    QNetworkRequest request = Request(Server().MediaUrl(6, false, course_, video_, 0), Server().CaFile());
    // The client gives up after 500 ms without data, long before the 5000 ms stall is over. Qt
    // reports this as a canceled operation. The request bypasses Get() because it needs this
    // setting of its own.
    request.setTransferTimeout(500);
    const Answer a = Wait(net_.get(request));
    QCOMPARE(a.error, QNetworkReply::OperationCanceledError);
    QVERIFY(a.body.isEmpty());
    // The abandoned request has used up the fault, so a new attempt gets the file.
    QCOMPARE(Get(Server().MediaUrl(6, false, course_, video_, 0)).status, 200);
}

// Versions 0 and 2 have a header of 186 bytes, versions 1 and 3 one of 184. The id is at offset 15
// in version 2 and at 13 in versions 1 and 3. A version of -1 keeps the server's own, and an
// idOffset of -1 skips the comparison of the id.
void TestDevServer::wrongIdAndOlderVersion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("wrongId");
    QTest::addColumn<int>("headerSize");
    QTest::addColumn<int>("idOffset");
    QTest::newRow("wrong id") << -1 << true << 184 << 13;
    QTest::newRow("version 0") << 0 << false << 186 << -1;
    QTest::newRow("version 1") << 1 << false << 184 << 13;
    QTest::newRow("version 2") << 2 << false << 186 << 15;
    QTest::newRow("version 2, wrong id") << 2 << true << 186 << 15;
}

void TestDevServer::wrongIdAndOlderVersion()
{
    QFETCH(int, version);
    QFETCH(bool, wrongId);
    QFETCH(int, headerSize);
    QFETCH(int, idOffset);
    const QByteArray other = DevServer::RandomId();
    DevServer::Fault f;
    f.headerVersion = version;
    // Left unset, the header keeps the id that belongs to the file.
    if (wrongId)
        f.headerId = other;
    Server().ScriptMedia(video_, {f});
    const Answer a = Get(Server().MediaUrl(0, false, course_, video_, 0));
    QCOMPARE(a.status, 200);
    QCOMPARE(a.body.size(), headerSize + payload_.size());
    QCOMPARE(int(a.body.at(0)), version < 0 ? 3 : version);
    if (idOffset >= 0)
        QCOMPARE(a.body.mid(idOffset, 12), wrongId ? other : QByteArray::fromHex(video_.left(24).toLatin1()));
    // Only the header changes with the version; the payload after it is the same. For version 2
    // the body is 186 + 300000 = 300186 bytes long.
    QVERIFY(a.body.mid(headerSize) == payload_);
    // Only that request: the next one has the server's own header.
    QCOMPARE(Get(Server().MediaUrl(0, false, course_, video_, 0)).body.left(25),
             Server().FileBytes(video_).left(25));
}

void TestDevServer::resumeKeepsClientLayout()
{
    // A partial file of version 2 (header 186) resumed at byte 1186 continues at payload byte 1000.
    Answer a = Get(Server().MediaUrl(0, false, course_, video_, 1186, true, 0, 2));
    QCOMPARE(a.status, 200);
    QVERIFY(a.body == payload_.mid(1000));
    // A stored file of another version is served in its own layout from byte 0.
    const QByteArray id = DevServer::RandomId();
    const QString name = CacheFile::FileName(id, true);
    Server().AddMedia(course_.lid, course_.cid, name, QByteArray(5000, 'x'), 1);
    a = Get(Server().MediaUrl(0, false, course_, name, 0));
    QCOMPARE(a.body, CacheFile::MakeHeader(1, id) + QByteArray(5000, 'x'));
    // Afterwards the name is unknown again, so the same address gives 404.
    Server().RemoveMedia(name);
    QCOMPARE(Get(Server().MediaUrl(0, false, course_, name, 0)).status, 404);
}

void TestDevServer::tlsNeedsTheCa()
{
    // Without the stand-in's CA neither the course server nor a content host is trusted.
    const Answer service = GetUntrusted(Server().ServiceUrl(QStringLiteral("player/")));
    QCOMPARE(service.error, QNetworkReply::SslHandshakeFailedError);
    // The handshake failed before any HTTP was exchanged, hence no status.
    QCOMPARE(service.status, 0);
    const Answer media = GetUntrusted(Server().MediaUrl(7, true, course_, video_, 0));
    QCOMPARE(media.error, QNetworkReply::SslHandshakeFailedError);
    // The certificate names every content host address; with the CA they all pass.
    for (int host : {0, 1, 19})
        QCOMPARE(Get(Server().MediaUrl(host, true, course_, video_, 0)).status, 200);
}

void TestDevServer::unknownCaRefused()
{
    // A second server beside the shared one, given the same certificate folder. With two hosts it
    // has the indexes 0 and 1, so the requests below use host 1. It ends with this function.
    DevServer::Options options;
    options.certDir = DevServerFixture::CertDir();
    options.hosts = 2;
    options.untrusted = true;
    DevServer rogue;
    QVERIFY2(rogue.Start(options), qPrintable(rogue.ErrorString()));
    rogue.AddCourse(course_);
    rogue.AddMedia(course_.lid, course_.cid, video_, payload_);
    // Get() trusts the shared server's CA file. As both servers name the same file, the refusal
    // below is due to the certificate this one presents and not to a different CA file.
    QCOMPARE(rogue.CaFile(), Server().CaFile());
    const Answer service = Get(rogue.ServiceUrl(QStringLiteral("player/")));
    QCOMPARE(service.error, QNetworkReply::SslHandshakeFailedError);
    const Answer media = Get(rogue.MediaUrl(1, true, course_, video_, 0));
    QCOMPARE(media.error, QNetworkReply::SslHandshakeFailedError);
    // The same server over plain HTTP still serves media: only the certificate was refused.
    QCOMPARE(Get(rogue.MediaUrl(1, false, course_, video_, 0)).status, 200);
}

void TestDevServer::malformedRequests_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<int>("status");
    QTest::newRow("empty body") << QByteArray() << QByteArray("application/octet-stream") << 400;
    // The escape ends at 01 because x is not a hex digit; the eight letters after it are plain
    // filler.
    QTest::newRow("unknown first byte")
        << QByteArray("\x63\x01xxxxxxxx") << QByteArray("application/octet-stream") << 400;
    // 32 bytes after the first two are the full length of a refresh, two ids and a stamp, so the
    // format byte 2 is the fault the server has to notice. The truncated row has the right format
    // byte and 20 of those 32 bytes.
    QTest::newRow("wrong format byte")
        << QByteArray("\x0b\x02") + QByteArray(32, '\0') << QByteArray("application/octet-stream") << 400;
    QTest::newRow("truncated refresh")
        << QByteArray("\x0b\x01") + QByteArray(20, '\0') << QByteArray("application/octet-stream") << 400;
    QTest::newRow("not octet-stream")
        << QByteArray("\x0b\x01") + QByteArray(32, '\0') << QByteArray("application/json") << 415;
}

void TestDevServer::malformedRequests()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, type);
    QFETCH(int, status);
    QCOMPARE(Post(body, type).status, status);
    // And the server goes on serving.
    QCOMPARE(Post(Refresh(course_.lid, course_.cid, 0)).status, 200);
}

void TestDevServer::rawGarbageAndKeepAlive()
{
    // Garbage on a content host: 400, the connection closes.
    QTcpSocket plain;
    plain.connectToHost(QStringLiteral("127.0.4.1"), Server().CdnPort());
    QVERIFY(plain.waitForConnected(10000));
    QByteArray garbage;
    // The blank line ends the head, so the server has a complete request to judge and does not
    // wait for more.
    Raw(&plain, "\x01\x02 GARBAGE\r\n\r\n", &garbage);
    QVERIFY2(garbage.startsWith("HTTP/1.1 400"), garbage.constData());
    QTRY_COMPARE_WITH_TIMEOUT(plain.state(), QAbstractSocket::UnconnectedState, 20000);

    // Two pipelined requests on one connection get two answers in order.
    QTcpSocket again;
    again.connectToHost(QStringLiteral("127.0.4.1"), Server().CdnPort());
    QVERIFY(again.waitForConnected(10000));
    // From byte 300000 of 300184 there are 184 bytes left, which keeps both answers short. This is
    // the Content-Length looked for below; that it equals the header size is a coincidence.
    const QUrl url = Server().MediaUrl(4, false, course_, video_, 300000);
    const QByteArray get = "GET " + url.path(QUrl::FullyEncoded).toLatin1() + '?' + url.query().toLatin1() +
                           " HTTP/1.1\r\nHost: x\r\n\r\n";
    QByteArray two;
    // Both requests go out in one write, so the server has to keep the second while it answers the
    // first.
    Raw(&again, get + get, &two, 2);
    QCOMPARE(two.count("HTTP/1.1 200 OK"), 2);
    QCOMPARE(two.count("Content-Length: 184\r\n"), 2);

    // A head that never ends is refused, and the course server keeps serving over TLS.
    QSslSocket tls;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates(QSslCertificate::fromPath(Server().CaFile()));
    tls.setSslConfiguration(config);
    tls.connectToHostEncrypted(QStringLiteral("127.0.0.1"), Server().ServicePort());
    QVERIFY(tls.waitForEncrypted(10000));
    QByteArray longHead;
    // Neither the header line nor the head is ever finished, so the server has to answer on size
    // alone, before the request is complete.
    Raw(&tls, "GET / HTTP/1.1\r\nX: " + QByteArray(70000, 'a'), &longHead);
    QVERIFY2(longHead.startsWith("HTTP/1.1 431"), longHead.left(40).constData());
    QCOMPARE(Get(Server().ServiceUrl(QStringLiteral("player/"))).status, 200);
}

void TestDevServer::concurrentClients()
{
    // Eight slow transfers at once on different hosts and both transports all complete.
    QList<QNetworkReply*> replies;
    // Each transfer has 50184 bytes to send at 100000 bytes per second, about half a second, so
    // the eight overlap. Hosts 0 to 7 are used, the odd ones over TLS.
    for (int i = 0; i < 8; ++i) {
        DevServer::Fault slow = DevServer::Fault::Slow(100000);
        Server().ScriptMedia(video_, {slow});
        replies.append(
            net_.get(Request(Server().MediaUrl(i, i % 2 == 1, course_, video_, 250000), Server().CaFile())));
    }
    // Waiting for one reply lets the others go on, so a later one may have finished before its
    // turn; Wait() takes such a reply as it is.
    for (QNetworkReply* reply : qAsConst(replies)) {
        const Answer a = Wait(reply);
        QCOMPARE(a.error, QNetworkReply::NoError);
        QVERIFY(a.body == Server().FileBytes(video_).mid(250000));
    }
}

void TestDevServer::demoCourse()
{
    // The media are made once per build folder (the program's default folder too).
    QString error;
    QVERIFY2(DemoCourse::Install(Server(), BuiltProgram::BuildDir() + QStringLiteral("/demo-media"), &error),
             qPrintable(error));

    Answer a = Post(QByteArray("\x0c\x01") + DemoCourse::Code);
    QCOMPARE(a.status, 200);
    const QJsonObject added = QJsonDocument::fromJson(a.body).object();
    // Filled from the activation reply alone, which is all that a client has. These three fields
    // are enough to refresh the course and to build a media address.
    DevServer::Course demo;
    demo.lid = QByteArray::fromHex(added.value(QStringLiteral("lid")).toString().toLatin1());
    demo.cid = QByteArray::fromHex(added.value(QStringLiteral("cid")).toString().toLatin1());
    demo.access = added.value(QStringLiteral("access")).toString();
    QCOMPARE(demo.access.size(), 32);

    // Stamp 0 asks for the whole document, which the checks below walk through.
    a = Post(Refresh(demo.lid, demo.cid, 0));
    QCOMPARE(a.status, 200);
    const QJsonObject crs = QJsonDocument::fromJson(a.body).object().value(QStringLiteral("crs")).toObject();
    const QJsonArray data = crs.value(QStringLiteral("data")).toArray();
    QVERIFY(crs.value(QStringLiteral("sync")).toDouble() > 0);

    // Every feature is there: items before the first segment, several segments, chapters,
    // an audio picture, text pictures, and the three kinds of exam.
    QStringList types;
    // Counters for the features the course must show. They are summed over all items and compared
    // after the loop.
    int chapters = 0, prerequisites = 0, online = 0, timed = 0;
    QStringList pictures{
        crs.value(QStringLiteral("info")).toObject().value(QStringLiteral("img")).toString()};
    for (const QJsonValue& v : data) {
        const QJsonObject o = v.toObject();
        const QString type = o.value(QStringLiteral("type")).toString();
        types.append(type);
        if (type == QLatin1String("vid") || type == QLatin1String("aud")) {
            chapters += o.value(QStringLiteral("items")).toArray().size();
            const QJsonArray size = o.value(QStringLiteral("size")).toArray();
            const QByteArray id = QByteArray::fromHex(o.value(QStringLiteral("_id")).toString().toLatin1());
            // The size array has two entries, the second for the low variant of the file. 0 means
            // that this variant does not exist, so no file is looked up.
            for (int low = 0; low < 2; ++low) {
                if (size[low].toInt() == 0)
                    continue;
                const QString name = CacheFile::FileName(id, low == 1);
                // The course gives the size of the payload, so the stored file is larger by its
                // 184-byte header.
                QCOMPARE(Server().FileBytes(name).size(), 184 + size[low].toInt());
            }
            QVERIFY(o.value(QStringLiteral("time")).toInt() > 10000);
        }
        if (type == QLatin1String("exm")) {
            const QJsonObject rules = o.value(QStringLiteral("exam")).toObject();
            prerequisites += rules.value(QStringLiteral("preq")).toInt();
            online += rules.value(QStringLiteral("online")).toInt();
            // Adds 1 for an exam that has both a time limit and a wait.
            timed += rules.value(QStringLiteral("time")).toInt() > 0 &&
                     rules.value(QStringLiteral("wait")).toInt() > 0;
            for (const QJsonValue& q : o.value(QStringLiteral("items")).toArray()) {
                if (q.toObject().contains(QStringLiteral("img")))
                    pictures.append(q.toObject().value(QStringLiteral("img")).toString());
            }
        }
        if (o.contains(QStringLiteral("img")))
            pictures.append(o.value(QStringLiteral("img")).toString());
        for (const QJsonValue& p : o.value(QStringLiteral("imgs")).toArray())
            pictures.append(p.toString());
    }
    // Greater than 0 rules out two cases: -1, no segment at all, and 0, a course that opens with a
    // segment and has no items before it.
    QVERIFY(types.indexOf(QStringLiteral("seg")) > 0);
    QVERIFY(types.count(QStringLiteral("seg")) >= 2);
    for (const char* t : {"vid", "aud", "txt", "dls", "exm"})
        QVERIFY2(types.contains(QLatin1String(t)), t);
    QVERIFY(chapters >= 3);
    QCOMPARE(prerequisites, 1);
    QVERIFY(online >= 1);
    QVERIFY(timed >= 1);
    QVERIFY(pictures.size() >= 5);
    // Every picture the course names must be there to fetch, whether it came from the course info,
    // an item, a list of pictures or an exam question.
    for (const QString& p : qAsConst(pictures)) {
        const Answer picture = Get(Server().ServiceUrl(QStringLiteral("img/") + p));
        QCOMPARE(picture.status, 200);
        QVERIFY(picture.body.startsWith("\x89PNG"));
    }

    // A video streams from a content host like any other file.
    const QJsonObject video = data[types.indexOf(QStringLiteral("vid"))].toObject();
    const QString name = CacheFile::FileName(
        QByteArray::fromHex(video.value(QStringLiteral("_id")).toString().toLatin1()), false);
    a = Get(Server().MediaUrl(2, false, demo, name, 0));
    QCOMPARE(a.status, 200);
    QVERIFY(a.body == Server().FileBytes(name));
    // An MP4 file begins with a four-byte box size followed by the type "ftyp". Finding it 4 bytes
    // after the header shows that the payload is a real video that begins right behind the 184
    // bytes.
    QCOMPARE(a.body.mid(184 + 4, 4), QByteArray("ftyp"));
}

// The class with Q_OBJECT is declared in a .cpp file, so the output of moc has to be included
// after it; without that the test slots would have no meta-object code.
VARNIO_TEST_GUILESS_MAIN(TestDevServer)
#include "tst_devserver.moc"
