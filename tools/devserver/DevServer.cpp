#include "tools/devserver/DevServer.h"

#include "app/Build.h"
#include "app/CallQueue.h"
#include "player/CacheFile.h"
#include "tools/devserver/Certificates.h"
#include "tools/devserver/HttpServer.h"
#include "tools/devserver/Log.h"
#include "tools/devserver/SitePages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QHostAddress>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <limits>
#include <mutex>

namespace {

// Accepts lower-case digits only, the form Hex() writes, so an id in capitals is refused.
bool IsHex(const QString& text, int digits)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]+$"));
    return text.size() == digits && hex.match(text).hasMatch();
}

// A 12-byte id becomes 24 lower-case characters, the form used for "_id" in course content and in
// media paths.
QString Hex(const QByteArray& id)
{
    return QString::fromLatin1(id.toHex());
}

// A top-level exam element of a content array, or an empty object.
QJsonObject FindExam(const QJsonArray& data, const QString& examHex)
{
    for (const QJsonValue& v : data) {
        const QJsonObject item = v.toObject();
        if (item.value(QStringLiteral("type")).toString() == QLatin1String("exm") &&
            item.value(QStringLiteral("_id")).toString() == examHex)
            return item;
    }
    return {};
}

// A learner record without an "exams" array reads as an empty one, so nothing counts as passed
// yet.
bool Passed(const QJsonObject& learner, const QString& examHex)
{
    return learner.value(QStringLiteral("exams")).toArray().contains(QJsonValue(examHex));
}

// The effects of a fault on a reply whose body starts at file offset `from`.
HttpConnection::Misbehaviour Shape(const DevServer::Fault& fault, qint64 from)
{
    HttpConnection::Misbehaviour how;
    how.dropAfter = fault.dropAfter;
    // dropAt is a place in the file, dropAfter a count of body bytes; negative means not set. With
    // dropAt 1000, a body from byte 400 is cut after 600 bytes, and one from byte 1500 after 0. If
    // dropAfter is 200 as well, the smaller limit wins.
    if (fault.dropAt >= 0) {
        const qint64 at = std::max<qint64>(0, fault.dropAt - from);
        how.dropAfter = how.dropAfter >= 0 ? std::min(how.dropAfter, at) : at;
    }
    how.stallMs = fault.stallMs;
    how.bytesPerSecond = fault.bytesPerSecond;
    how.paceAfter = fault.paceAfter;
    how.byteEveryMs = fault.byteEveryMs;
    how.silent = fault.silent;
    how.endless = fault.endless;
    how.overrun = fault.overrun;
    how.overrunCounted = fault.overrunCounted;
    how.unpace = fault.unpace;
    return how;
}

// Going leaves the switch and is answered after it. Without a default branch, a compiler that
// checks enum switches can point out a new enumerator.
DevServer::Transfer::End TransferEnd(HttpConnection::StreamEnd end)
{
    switch (end) {
    case HttpConnection::StreamEnd::Whole:
        return DevServer::Transfer::End::Whole;
    case HttpConnection::StreamEnd::Dropped:
        return DevServer::Transfer::End::Dropped;
    case HttpConnection::StreamEnd::Broken:
        return DevServer::Transfer::End::Broken;
    case HttpConnection::StreamEnd::Going:
        break;
    }
    return DevServer::Transfer::End::Going;
}

const HttpHeaders OctetStream{{"Content-Type", "application/octet-stream"}};
const HttpHeaders Json{{"Content-Type", "application/json"}};

} // namespace

// The server's state and its listeners. Listeners, connections and handlers live on the
// server thread; the state is shared with the DevServer front under the mutex.
class DevServerCore : public QObject {
    Q_OBJECT

public:
    // One served file; its name is the key in `media`. The header is not stored: Media makes it
    // anew for each request from a version and headerId, so the same payload can go out in several
    // layouts.
    struct MediaFile {
        QByteArray lid, cid;
        QByteArray payload;
        int version = 3;
        QByteArray headerId;
        qint64 gap = 0; // zero bytes between header and payload that are never served
        // Media takes the first one that fits the request, so the order matters only among faults
        // that fit.
        QList<DevServer::Fault> faults;
    };

    bool Listen(const DevServer::Options& options, const QSslConfiguration& tls, QString* error);
    // Deletes the listeners, so it has to run on the thread they live in.
    void Close();

    void Service(HttpConnection* connection, const HttpRequest& request);
    void Media(HttpConnection* connection, const HttpRequest& request);

    // Start and stop run on the server's thread, handed over through this queue.
    CallQueue* calls = new CallQueue(this);
    // Not recursive: code that holds it must not call Answer, Close or Media's finish and refuse,
    // which lock it themselves.
    mutable std::mutex mutex;
    // Everything below is guarded by the mutex.
    quint16 servicePort = 0;
    // The same port on every content host address.
    quint16 cdnPort = 0;
    QString certDir;
    // By default the program's own build number on both sides of a dash, such as 57-57 for build
    // 57.
    QByteArray updateReply =
        QByteArray::number(Build::BuildNumber) + '-' + QByteArray::number(Build::BuildNumber);
    // Find returns pointers into this list, so they hold only until the lock is released or the
    // list changes.
    QList<DevServer::Course> courses;
    QHash<QByteArray, QByteArray> examWaits; // "x-wait" texts; an empty id: every exam
    QHash<QByteArray, qint64> failedAt;      // lid + cid + exam id: time of the last failed attempt
    QHash<QString, QByteArray> pictures;
    // 0 answers normally. Another value is sent only for a well-formed refresh of a known course;
    // the 400 and 403 checks come first.
    int refreshStatus = 0;
    int refreshDelay = 0;
    QList<QByteArray> refreshes;
    QList<DevServer::ServiceRequest> serviceRequests;
    int uploadFailStatus = 0;
    // Uploads still to refuse: a positive count runs down to 0, a negative one never ends.
    int uploadFailCount = 0;
    // Bodies answered with 200, repeats included. uploadAttempts also has the refused ones, and
    // `stored` has each accepted body once.
    QList<QByteArray> uploads;
    QList<QByteArray> uploadAttempts;
    QSet<QByteArray> stored;
    QHash<QString, MediaFile> media;
    QList<DevServer::MediaRequest> mediaRequests;
    // Only ever appended to. The stream callbacks in Media find their entry by its index, so
    // removing or reordering entries would make them write to the wrong one.
    QList<DevServer::Transfer> transfers;
    // Keyed by the Service value. Each queue is used from its front.
    QHash<int, QList<DevServer::Fault>> serviceFaults;
    // Shaping faults taken by a request and waiting for its answer, by connection (server
    // thread only).
    QHash<const HttpConnection*, DevServer::Fault> armed;

    // Call with the lock held, and keep it for as long as the result is used.
    DevServer::Course* Find(const QByteArray& lid, const QByteArray& cid);

signals:
    void RefreshArrived();
    void UploadArrived();
    void MediaRequested();
    void ExamChecked();

private:
    // Takes the first fault scripted for the service, if any (lock held).
    bool TakeServiceFault(DevServer::Service service, DevServer::Fault* fault);
    // Answers a scripted status at once, or keeps a shaping fault for the request's answer.
    bool ApplyServiceFault(HttpConnection* connection, const HttpRequest& request,
                           const DevServer::ServiceRequest& record, DevServer::Service service);
    // Takes the record by value to fill in the status, and locks the mutex itself, so call it with
    // the lock released.
    void Answer(HttpConnection* connection, DevServer::ServiceRequest record, int status,
                const QByteArray& body, const HttpHeaders& headers = HttpHeaders());
    void Post(HttpConnection* connection, const HttpRequest& request, DevServer::ServiceRequest record);
    void Refresh(HttpConnection* connection, const QByteArray& body, DevServer::ServiceRequest record);
    void Activate(HttpConnection* connection, const QByteArray& body, DevServer::ServiceRequest record);
    void ExamCheck(HttpConnection* connection, const QByteArray& body, DevServer::ServiceRequest record);
    void Upload(HttpConnection* connection, const QByteArray& body, DevServer::ServiceRequest record);
    // Updates the learner record from an exam result (lock held).
    void ExamResult(DevServer::Course* course, const QByteArray& body);

    // Children of this object too, but Close deletes them explicitly so that the ports are free
    // while the core lives on.
    QList<HttpListener*> listeners_;
};

// AddCourse replaces a course with the same pair of ids, so at most one can match.
DevServer::Course* DevServerCore::Find(const QByteArray& lid, const QByteArray& cid)
{
    for (DevServer::Course& c : courses) {
        if (c.lid == lid && c.cid == cid)
            return &c;
    }
    return nullptr;
}

// Opens the service first, then the content hosts, and publishes the two ports only when every
// listener is up. On failure nothing stays open. The error text may be left over from a round that
// a later one made good, so it counts only when the result is false.
bool DevServerCore::Listen(const DevServer::Options& options, const QSslConfiguration& tls, QString* error)
{
    using namespace std::placeholders;
    auto* service = new HttpListener(HttpListener::Mode::Tls, tls,
                                     std::bind(&DevServerCore::Service, this, _1, _2), this);
    // Put in the list before listen() so that Close also deletes it when listening fails.
    listeners_.append(service);
    if (!service->listen(QHostAddress::LocalHost, options.servicePort)) {
        *error = QStringLiteral("course server cannot listen on 127.0.0.1:%1: %2")
                     .arg(options.servicePort)
                     .arg(service->errorString());
        Close();
        return false;
    }
    const int hosts = std::clamp(options.hosts, 1, 250);
    // One port for every content host; with an ephemeral port the first host picks it and
    // the others follow, trying again when another program holds it on some address.
    for (int round = 0; round < 20; ++round) {
        quint16 port = options.cdnPort;
        bool ok = true;
        QList<HttpListener*> made;
        for (int n = 0; n < hosts && ok; ++n) {
            auto* cdn = new HttpListener(HttpListener::Mode::Sniff, tls,
                                         std::bind(&DevServerCore::Media, this, _1, _2), this);
            // Added before listen() so that the listener that fails is deleted with the rest of
            // its round.
            made.append(cdn);
            const QHostAddress address(QStringLiteral("127.0.%1.1").arg(n));
            ok = cdn->listen(address, port);
            if (ok && port == 0)
                port = cdn->serverPort();
            if (!ok)
                *error = QStringLiteral("content network cannot listen on %1:%2: %3")
                             .arg(address.toString())
                             .arg(port)
                             .arg(cdn->errorString());
        }
        if (ok) {
            // From here Close owns the content listeners as well.
            listeners_ += made;
            std::lock_guard<std::mutex> lock(mutex);
            servicePort = service->serverPort();
            cdnPort = port;
            return true;
        }
        // Frees the addresses already bound in this round; they would otherwise still be held when
        // the next one tries.
        qDeleteAll(made);
        // A fixed port would be the same in the next round, so there is one try only.
        if (options.cdnPort != 0)
            break;
    }
    Close();
    return false;
}

// Can be called again at no cost: the list is then empty and the ports are already 0. Start relies
// on this when Listen has failed and closed everything before Stop closes again.
void DevServerCore::Close()
{
    qDeleteAll(listeners_); // their connections are their children
    listeners_.clear();
    // Locked only after the deletion, because the stream callback given in Media takes this mutex
    // itself, should one run while its connection goes away.
    std::lock_guard<std::mutex> lock(mutex);
    servicePort = 0;
    cdnPort = 0;
}

// The one way out for service replies: it logs, records and then sends, shaped by a fault if
// ApplyServiceFault kept one for this connection.
void DevServerCore::Answer(HttpConnection* connection, DevServer::ServiceRequest record, int status,
                           const QByteArray& body, const HttpHeaders& headers)
{
    record.status = status;
    Log::Info(QStringLiteral("%1 %2 -> %3").arg(record.method, record.path).arg(status));
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Recorded before anything is sent, so a client that has its reply can already find the
        // request in ServiceRequests().
        serviceRequests.append(record);
    }
    const auto shaped = armed.constFind(connection);
    if (shaped == armed.constEnd()) {
        connection->Reply(status, body, headers);
        return;
    }
    // Worked out before the erase, which ends the iterator's life. A service body starts at offset
    // 0, so dropAt and dropAfter mean the same here.
    const HttpConnection::Misbehaviour how = Shape(*shaped, 0);
    // The fault shapes this one answer; the next request on a kept connection starts clear.
    armed.erase(shaped);
    connection->ReplyStream(status, body, how, headers);
}

// Looks at the front of the queue only. Unlike Media, it does not compare the fault's host, tls or
// fromByte fields.
bool DevServerCore::TakeServiceFault(DevServer::Service service, DevServer::Fault* fault)
{
    auto queue = serviceFaults.find(static_cast<int>(service));
    if (queue == serviceFaults.end() || queue->isEmpty())
        return false;
    DevServer::Fault& f = queue->first();
    *fault = f;
    // With times 2 the fault serves two requests and is then removed. A negative count never runs
    // out, so the faults queued behind it wait until ClearServiceFaults.
    if (f.times > 0 && --f.times == 0)
        queue->removeFirst();
    return true;
}

// True means the reply has been sent and the caller must return. False means the caller goes on to
// its normal answer, either because no fault was queued or because one now waits in `armed` for
// Answer to use.
bool DevServerCore::ApplyServiceFault(HttpConnection* connection, const HttpRequest& request,
                                      const DevServer::ServiceRequest& record, DevServer::Service service)
{
    DevServer::Fault fault;
    bool answers = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!TakeServiceFault(service, &fault))
            return false;
        // A status, or a body that is not null, replaces the answer; an empty body counts too,
        // which is why Fault::Body never leaves it null. Anything else only shapes the normal
        // answer.
        answers = fault.status != 0 || !fault.body.isNull();
        // The normal handler will not run in this case, so the body is recorded here. A shaping
        // fault lets the handler run and record it; recording both ways would list the request
        // twice.
        if (answers && service == DevServer::Service::Upload)
            uploadAttempts.append(request.body);
        if (answers && service == DevServer::Service::Refresh)
            refreshes.append(request.body);
    }
    if (!answers) {
        // The key is a bare pointer. Without this removal, a later connection created at the same
        // address would inherit a fault meant for the dead one.
        if (!armed.contains(connection))
            connect(connection, &QObject::destroyed, this, [this, connection] { armed.remove(connection); });
        armed.insert(connection, fault);
        return false;
    }
    HttpHeaders headers;
    // A redirect points back at the same host and target, so a client that follows it asks again
    // and meets the next fault or the normal answer.
    if (fault.status >= 300 && fault.status <= 399) {
        const QByteArray host = request.headers.value("host");
        headers.append({"Location", "https://" + host + request.target});
    }
    if (!fault.contentType.isEmpty())
        headers.append({"Content-Type", fault.contentType});
    // A fault that gives only a body goes out with status 200.
    Answer(connection, record, fault.status != 0 ? fault.status : 200, fault.body, headers);
    // Emitted here because Upload and Refresh, which emit these signals otherwise, are skipped.
    if (service == DevServer::Service::Upload)
        emit UploadArrived();
    if (service == DevServer::Service::Refresh)
        emit RefreshArrived();
    return true;
}

// Checks and routes one request to the service. Browser pages come first since they carry no
// identity query; everything after them must pass that check, and scripted faults are taken only
// after it, so a request refused with 400 here uses none up.
void DevServerCore::Service(HttpConnection* connection, const HttpRequest& request)
{
    DevServer::ServiceRequest record;
    record.method = QString::fromLatin1(request.method);
    record.path = request.path;
    record.query = request.query;
    record.body = request.body;

    // The help site and the product web site are pages for a browser: no service query.
    const QString& path = request.path;
    // Matches the name itself or the name and a slash, so a path such as /helpers is not taken for
    // a help page.
    if (path == QLatin1String("/help") || path.startsWith(QLatin1String("/help/")) ||
        path == QLatin1String("/site") || path.startsWith(QLatin1String("/site/"))) {
        if (request.method != "GET") {
            Answer(connection, record, 405, "Method Not Allowed\n");
            return;
        }
        int status = 200;
        // Page can change the status through the pointer, so the reply is built only after the
        // call.
        const QByteArray page = SitePages::Page(path, &status);
        Answer(connection, record, status, page, {{"Content-Type", "text/html; charset=utf-8"}});
        return;
    }

    // Every service request carries the program's identity: p=1, v=<build>, u=<publisher>.
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,9}$"));
    const QString p = request.query.queryItemValue(QStringLiteral("p"));
    const QString v = request.query.queryItemValue(QStringLiteral("v"));
    const QString u = request.query.queryItemValue(QStringLiteral("u"));
    // A build number of one to nine digits is accepted here, whatever its value; Media asks for
    // exactly this program's build.
    if (p != QLatin1String("1") || !number.match(v).hasMatch() || !IsHex(u, 24)) {
        Log::Bad(QStringLiteral("%1 %2: query needs p=1, a numeric v and a 24-hex u")
                     .arg(record.method, QString::fromLatin1(request.target)));
        Answer(connection, record, 400, "Bad Request\n");
        return;
    }
    if (request.method == "GET" && path == QLatin1String("/player/")) {
        if (ApplyServiceFault(connection, request, record, DevServer::Service::Update))
            return;
        QByteArray reply;
        {
            // Copied under the lock and sent after it, because Answer locks the same mutex.
            std::lock_guard<std::mutex> lock(mutex);
            reply = updateReply;
        }
        Answer(connection, record, 200, reply);
        return;
    }
    if (request.method == "GET" && path.startsWith(QLatin1String("/img/"))) {
        if (ApplyServiceFault(connection, request, record, DevServer::Service::Picture))
            return;
        // Drops the five characters of "/img/", so /img/cover.png asks for the picture cover.png.
        const QString name = path.mid(5);
        QByteArray bytes;
        bool found = false;
        // A name with a slash or backslash is not looked up and ends in the 404 below.
        if (!name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))) {
            std::lock_guard<std::mutex> lock(mutex);
            // Asked apart from the bytes, so that a picture set with no bytes is served as an
            // empty 200 and not reported as absent.
            found = pictures.contains(name);
            bytes = pictures.value(name);
        }
        if (!found) {
            Log::Bad(QStringLiteral("no picture %1").arg(name));
            Answer(connection, record, 404, "Not Found\n");
            return;
        }
        // The ending is compared with its case; any name that ends in neither .png nor .svg goes
        // out as JPEG.
        const QByteArray type = name.endsWith(QLatin1String(".png"))   ? "image/png"
                                : name.endsWith(QLatin1String(".svg")) ? "image/svg+xml"
                                                                       : "image/jpeg";
        Answer(connection, record, 200, bytes, {{"Content-Type", type}});
        return;
    }
    if (path == QLatin1String("/")) {
        if (request.method != "POST") {
            Answer(connection, record, 405, "Method Not Allowed\n");
            return;
        }
        Post(connection, request, record);
        return;
    }
    Log::Bad(QStringLiteral("unknown service path %1 %2").arg(record.method, path));
    Answer(connection, record, 404, "Not Found\n");
}

// Reads the two leading bytes of a posted record, kind and format, and hands the body to the
// handler for its kind. The handlers rely on the two-byte minimum checked here.
void DevServerCore::Post(HttpConnection* connection, const HttpRequest& request,
                         DevServer::ServiceRequest record)
{
    // An exact comparison: a value with parameters after the type is refused as well.
    if (request.headers.value("content-type") != "application/octet-stream") {
        Log::Bad(QStringLiteral("POST without Content-Type application/octet-stream"));
        Answer(connection, record, 415, "Unsupported Media Type\n");
        return;
    }
    const QByteArray& body = request.body;
    if (body.size() < 2 || static_cast<quint8>(body[1]) != 1) {
        Log::Bad(QStringLiteral("POST body of %1 bytes without format byte 1").arg(body.size()));
        Answer(connection, record, 400, "Bad Request\n");
        return;
    }
    // Kinds 11 refresh, 12 activate, 0x32 check an exam, and 110 and 111 upload records.
    const quint8 kind = static_cast<quint8>(body[0]);
    const DevServer::Service service = kind == 11     ? DevServer::Service::Refresh
                                       : kind == 12   ? DevServer::Service::Activation
                                       : kind == 0x32 ? DevServer::Service::ExamCheck
                                                      : DevServer::Service::Upload;
    // Unknown kinds are mapped to Upload above, so the known ones are listed again here; otherwise
    // a bad request would use up a fault scripted for uploads.
    if ((kind == 11 || kind == 12 || kind == 0x32 || kind == 110 || kind == 111) &&
        ApplyServiceFault(connection, request, record, service))
        return;
    switch (kind) {
    case 11:
        Refresh(connection, body, record);
        return;
    case 12:
        Activate(connection, body, record);
        return;
    case 0x32:
        ExamCheck(connection, body, record);
        return;
    case 110:
    case 111:
        Upload(connection, body, record);
        return;
    default:
        Log::Bad(QStringLiteral("POST of unknown kind %1").arg(static_cast<quint8>(body[0])));
        Answer(connection, record, 400, "Bad Request\n");
        return;
    }
}

// The body is 34 bytes: kind, format, lid in bytes 2 to 13, cid in 14 to 25 and the client's sync
// stamp, big-endian, in 26 to 33. The reply always has learner and access, and the course content
// only when the stamp differs.
void DevServerCore::Refresh(HttpConnection* connection, const QByteArray& body,
                            DevServer::ServiceRequest record)
{
    int status = 200;
    int delay = 0;
    QJsonObject reply;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Recorded before the checks, so malformed and refused refreshes appear in Refreshes()
        // too.
        refreshes.append(body);
        delay = refreshDelay;
        if (body.size() != 34) {
            Log::Bad(QStringLiteral("refresh of %1 bytes, not 34").arg(body.size()));
            status = 400;
        } else if (DevServer::Course* course = Find(body.mid(2, 12), body.mid(14, 12)); !course) {
            Log::Bad(QStringLiteral("refresh for unknown course %1/%2")
                         .arg(Hex(body.mid(2, 12)), Hex(body.mid(14, 12))));
            status = 403;
        } else if (refreshStatus != 0) {
            status = refreshStatus;
        } else {
            const qint64 stamp = qFromBigEndian<qint64>(body.constData() + 26);
            // Tested for difference, not for age: with sync 1000, a client that holds 1000 gets no
            // "crs", while 999 and 1001 both get it.
            if (stamp != course->sync) {
                reply.insert(QStringLiteral("crs"), QJsonObject{{QStringLiteral("info"), course->info},
                                                                {QStringLiteral("data"), course->data},
                                                                {QStringLiteral("sync"), course->sync}});
            }
            reply.insert(QStringLiteral("learner"), course->learner);
            reply.insert(QStringLiteral("access"), course->access);
        }
    }
    // Tells that the request has arrived; with a delay set, the answer follows later.
    emit RefreshArrived();
    const QByteArray json =
        status == 200 ? QJsonDocument(reply).toJson(QJsonDocument::Compact) : QByteArray();
    if (delay <= 0) {
        Answer(connection, record, status, json, status == 200 ? Json : HttpHeaders());
        return;
    }
    // The connection may close during the delay. The guard is then null, and nothing is sent or
    // added to the service records.
    QPointer<HttpConnection> guard(connection);
    QTimer::singleShot(delay, this, [this, guard, record, status, json] {
        if (guard)
            Answer(guard, record, status, json, status == 200 ? Json : HttpHeaders());
    });
}

// Finds a course by its code, which follows the two leading bytes as UTF-8 text. The reply has
// ids, info, access and learner but not the content, which Refresh sends as "crs".
void DevServerCore::Activate(HttpConnection* connection, const QByteArray& body,
                             DevServer::ServiceRequest record)
{
    const QString code = QString::fromUtf8(body.mid(2));
    // 1 to 64 letters, digits or dashes; an empty code fails here with 400, before the search.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9-]{1,64}$"));
    if (!valid.match(code).hasMatch()) {
        Log::Bad(QStringLiteral("malformed activation code"));
        Answer(connection, record, 400, "Bad Request\n");
        return;
    }
    QJsonObject reply;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const DevServer::Course& c : qAsConst(courses)) {
            // A course without a code cannot be activated. Case is ignored, so demo-2024 finds
            // DEMO-2024, and the first course that matches wins.
            if (!c.code.isEmpty() && c.code.compare(code, Qt::CaseInsensitive) == 0) {
                reply = QJsonObject{{QStringLiteral("lid"), Hex(c.lid)},
                                    {QStringLiteral("cid"), Hex(c.cid)},
                                    {QStringLiteral("info"), c.info},
                                    {QStringLiteral("access"), c.access},
                                    {QStringLiteral("learner"), c.learner}};
                break;
            }
        }
    }
    // A match fills in five keys, so an empty object can only mean that no course was found.
    if (reply.isEmpty()) {
        Log::Bad(QStringLiteral("unknown activation code %1").arg(code));
        Answer(connection, record, 404, "Not Found\n");
        return;
    }
    Answer(connection, record, 200, QJsonDocument(reply).toJson(QJsonDocument::Compact), Json);
}

// The body is 26 bytes: kind, format, lid and exam id. It has no cid, so the courses with this lid
// are searched in turn for one that has the exam.
void DevServerCore::ExamCheck(HttpConnection* connection, const QByteArray& body,
                              DevServer::ServiceRequest record)
{
    if (body.size() != 26) {
        Log::Bad(QStringLiteral("exam check of %1 bytes, not 26").arg(body.size()));
        Answer(connection, record, 400, "Bad Request\n");
        return;
    }
    const QByteArray lid = body.mid(2, 12);
    const QByteArray exam = body.mid(14, 12);
    const QString examHex = Hex(exam);
    // Stays -1 until a course answers for the exam, which is how the 403 below is chosen.
    int wait = -1;
    QByteArray text;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A wait scripted for this exam goes before the one scripted for all exams.
        const QByteArray key = examWaits.contains(exam) ? exam : QByteArray();
        const bool scripted = examWaits.contains(key);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        for (const DevServer::Course& c : qAsConst(courses)) {
            if (c.lid != lid)
                continue;
            const QJsonObject item = FindExam(c.data, examHex);
            // A scripted wait needs only a course with this lid; without one, the exam must be in
            // the course's content.
            if (item.isEmpty() && !scripted)
                continue;
            if (scripted) {
                wait = 0;
                text = examWaits.value(key);
            } else if (Passed(c.learner, examHex)) {
                wait = 0;
            } else {
                const qint64 minutes =
                    item.value(QStringLiteral("exam")).toObject().value(QStringLiteral("wait")).toInt();
                // The rule's wait is in minutes, the times in seconds. With a wait of 5, a failure
                // at 1000 and now 1120, 300 + 1000 - 1120 leaves 180 seconds. Without a failure
                // `last` is 0, the sum is far below zero and the wait is 0.
                const qint64 last = failedAt.value(c.lid + c.cid + exam, 0);
                wait = static_cast<int>(std::max<qint64>(0, minutes * 60 + last - now));
            }
            break;
        }
    }
    emit ExamChecked();
    if (wait < 0) {
        Log::Bad(QStringLiteral("exam check for unreachable exam %1").arg(examHex));
        Answer(connection, record, 403, "Forbidden\n");
        return;
    }
    // The scripted text is sent as it is, even if it is not a number; the computed wait is used
    // when the text is null.
    Answer(connection, record, 200, QByteArray(),
           {{"x-wait", text.isNull() ? QByteArray::number(wait) : text}});
}

// Reads the exam id from bytes 26 to 37 and the number of right answers from byte 38. An exam that
// is not at the top level of the content changes nothing, though the upload itself is still
// accepted.
void DevServerCore::ExamResult(DevServer::Course* course, const QByteArray& body)
{
    const QString examHex = Hex(body.mid(26, 12));
    const QJsonObject item = FindExam(course->data, examHex);
    if (item.isEmpty())
        return;
    const QJsonObject rules = item.value(QStringLiteral("exam")).toObject();
    const int questions = item.value(QStringLiteral("items")).toArray().size();
    const int correct = static_cast<quint8>(body[38]);
    // Rounds to the nearest whole percent, halves upwards: 2 of 3 gives 403 / 6 = 67, and 1 of 8
    // gives 208 / 16 = 13. An exam without questions counts as 100.
    const int percent = questions > 0 ? (correct * 200 + questions) / (2 * questions) : 100;
    if (percent >= rules.value(QStringLiteral("mark")).toInt()) {
        // A copy of the array, so it has to be put back into the learner record after the change.
        QJsonArray exams = course->learner.value(QStringLiteral("exams")).toArray();
        if (!exams.contains(QJsonValue(examHex)))
            exams.append(examHex);
        course->learner.insert(QStringLiteral("exams"), exams);
    } else {
        // The same key that ExamCheck looks up: lid, cid and exam id joined. A later failure
        // replaces the time and so restarts the wait; an exam already passed stays passed, since
        // ExamCheck looks at that first.
        failedAt.insert(course->lid + course->cid + body.mid(26, 12), QDateTime::currentSecsSinceEpoch());
    }
}

// Takes watch reports (110) and exam results (111). The checks run from length to course to
// scripted failure, and only a record that passes all three is accepted and can change the learner
// record.
void DevServerCore::Upload(HttpConnection* connection, const QByteArray& body,
                           DevServer::ServiceRequest record)
{
    // Both kinds start with 26 bytes of kind, format, lid and cid. A watch report with 3 runs is
    // therefore 26 + 12 + 12 = 50 bytes, and an exam result with 2 answers is 26 + 12 + 1 + 26 =
    // 65.
    const bool watch = static_cast<quint8>(body[0]) == 110;
    // Watch report: item id, then 4 bytes per run. Exam result: exam id, count, 13 per answer.
    const bool whole = watch ? body.size() >= 38 && (body.size() - 38) % 4 == 0
                             : body.size() >= 39 && (body.size() - 39) % 13 == 0;
    int status = 200;
    {
        std::lock_guard<std::mutex> lock(mutex);
        uploadAttempts.append(body);
        // The ids are read only from a record of valid length.
        DevServer::Course* course = whole ? Find(body.mid(2, 12), body.mid(14, 12)) : nullptr;
        if (!whole) {
            Log::Bad(QStringLiteral("truncated upload record of kind %1, %2 bytes")
                         .arg(static_cast<quint8>(body[0]))
                         .arg(body.size()));
            status = 400;
        } else if (!course) {
            Log::Bad(QStringLiteral("upload for unknown course %1/%2")
                         .arg(Hex(body.mid(2, 12)), Hex(body.mid(14, 12))));
            status = 403;
        } else if (uploadFailStatus != 0 && uploadFailCount != 0) {
            // Read before the count runs out and clears it, so the last refused upload still gets
            // the scripted status. With a count of 2, two uploads fail and the third is accepted.
            status = uploadFailStatus;
            if (uploadFailCount > 0 && --uploadFailCount == 0)
                uploadFailStatus = 0;
        } else {
            uploads.append(body);
            // A record sent again after a lost reply is taken only once.
            if (!stored.contains(body)) {
                // Compared byte for byte: a record that differs anywhere is a new one. Without
                // this, a repeated failed exam result would restart the retake wait.
                stored.insert(body);
                if (!watch)
                    ExamResult(course, body);
            }
        }
    }
    emit UploadArrived();
    Answer(connection, record, status, status == 200 ? QByteArray() : HttpConnection::Reason(status) + "\n");
}

// Answers one request for a media file: checks the query and path, finds the file and takes a
// fault under the lock, then builds the bytes and streams them from the offset asked for. Every
// path out records the request once through finish and emits MediaRequested once.
void DevServerCore::Media(HttpConnection* connection, const HttpRequest& request)
{
    DevServer::MediaRequest r;
    r.host = connection->Host();
    r.tls = connection->Tls();
    r.path = request.path;
    r.fileName = request.path.section(QLatin1Char('/'), -1);
    r.query = request.query;

    // Locks the mutex, so it must be called with the lock released.
    const auto finish = [&](int status, bool faulted) {
        r.status = status;
        r.faulted = faulted;
        Log::Info(QStringLiteral("media %1%2 host %3 %4 -> %5")
                      .arg(r.tls ? QStringLiteral("https ") : QString(), r.path)
                      .arg(r.host)
                      .arg(r.query.toString())
                      .arg(status));
        std::lock_guard<std::mutex> lock(mutex);
        mediaRequests.append(r);
    };
    // Sends the refusal completely; the caller only has to return after it.
    const auto refuse = [&](int status, const QString& why) {
        Log::Bad(QStringLiteral("media %1?%2: %3").arg(request.path, request.query.toString(), why));
        finish(status, false);
        connection->Reply(status, HttpConnection::Reason(status) + "\n");
        emit MediaRequested();
    };

    if (request.method != "GET") {
        refuse(405, QStringLiteral("not a GET"));
        return;
    }
    // The player asks "bytes, r, f, v", the download manager "r, f, v, bytes"; nothing else.
    const QList<QPair<QString, QString>> items = request.query.queryItems();
    // Comparing the whole list of keys checks their order and finds missing, extra and repeated
    // ones in one step.
    QStringList keys;
    for (const auto& item : items)
        keys.append(item.first);
    r.playerForm = keys == QStringList{QStringLiteral("bytes"), QStringLiteral("r"), QStringLiteral("f"),
                                       QStringLiteral("v")};
    const bool managerForm = keys == QStringList{QStringLiteral("r"), QStringLiteral("f"),
                                                 QStringLiteral("v"), QStringLiteral("bytes")};
    bool okBytes = false, okAttempt = false, okFormat = false, okBuild = false;
    // A missing or empty value, or one too large for the type, fails the conversion and clears its
    // flag.
    r.bytes = request.query.queryItemValue(QStringLiteral("bytes")).toLongLong(&okBytes);
    r.attempt = request.query.queryItemValue(QStringLiteral("r")).toInt(&okAttempt);
    r.format = request.query.queryItemValue(QStringLiteral("f")).toInt(&okFormat);
    const int build = request.query.queryItemValue(QStringLiteral("v")).toInt(&okBuild);
    if ((!r.playerForm && !managerForm) || !okBytes || r.bytes < 0 || !okAttempt || r.attempt < 0 ||
        !okFormat || r.format < 0 || r.format > 3 || !okBuild || build != Build::BuildNumber) {
        refuse(400, QStringLiteral("query must be bytes/r/f/v with f 0..3 and v %1").arg(Build::BuildNumber));
        return;
    }

    // /lid/access/cid/file splits into five parts, the first one empty because of the leading
    // slash.
    const QStringList parts = request.path.split(QLatin1Char('/'));
    if (parts.size() != 5 || !parts[0].isEmpty()) {
        refuse(404, QStringLiteral("not a media path"));
        return;
    }
    // fromHex skips characters that are not hex digits, so the text itself is checked with IsHex
    // before these ids are used.
    const QByteArray lid = QByteArray::fromHex(parts[1].toLatin1());
    const QByteArray cid = QByteArray::fromHex(parts[3].toLatin1());

    QByteArray full;
    qint64 gap = 0;
    qint64 head = 0;
    DevServer::Fault fault;
    bool faulted = false;
    {
        // A unique_lock because the refusals inside must release it first: refuse calls finish,
        // which locks the same mutex.
        std::unique_lock<std::mutex> lock(mutex);
        DevServer::Course* course = IsHex(parts[1], 24) && IsHex(parts[3], 24) ? Find(lid, cid) : nullptr;
        // A wrong access segment gets the same answer as an unknown course.
        if (!course || course->access != parts[2]) {
            lock.unlock();
            refuse(584, QStringLiteral("no course with this lid, access and cid"));
            return;
        }
        auto file = media.find(r.fileName);
        // File names are shared by all courses in one table, so a file of another course has to be
        // turned away here.
        if (file == media.end() || file->lid != lid || file->cid != cid) {
            lock.unlock();
            refuse(404, QStringLiteral("no such file in this course"));
            return;
        }
        for (int i = 0; i < file->faults.size() && !faulted; ++i) {
            DevServer::Fault& f = file->faults[i];
            // A negative field fits any request, and all three must fit. A fault for host 2 is
            // passed over by a request to host 1 and stays in the list for a later one.
            if ((f.onHost >= 0 && f.onHost != r.host) || (f.tls >= 0 && (f.tls == 1) != r.tls) ||
                (f.fromByte >= 0 && f.fromByte != r.bytes))
                continue;
            // Copied first, since the removal below ends the life of the reference.
            fault = f;
            faulted = true;
            if (f.times > 0 && --f.times == 0)
                file->faults.removeAt(i);
            break;
        }
        // From byte 0 the server's own header; a resumed file keeps the layout of the version
        // the client holds.
        int version = r.bytes == 0 ? file->version : r.format;
        // A scripted version goes before both choices above, also for a resumed file.
        if (fault.headerVersion >= 0)
            version = fault.headerVersion;
        // Another file's bytes under the requested name; if that other file is not there, the
        // requested one is served.
        auto served = fault.otherFile.isEmpty() ? file : media.find(fault.otherFile);
        if (served == media.end())
            served = file;
        const QByteArray id = fault.headerId.isEmpty() ? served->headerId : fault.headerId;
        // `full` is header and payload joined without the gap, so positions in it and in the
        // client's file differ by the gap.
        full = CacheFile::MakeHeader(version, id);
        head = full.size();
        full += served->payload;
        // Cuts from the end of the payload at most, so the header stays whole: 30 off a payload of
        // 100 leaves 70, and 500 off leaves only the header.
        full.chop(static_cast<int>(std::min<qint64>(fault.shorter, served->payload.size())));
        gap = served->gap;
    }

    // Comes after the lookup, so a scripted status is seen only for a file that exists, and its
    // reply has no body.
    if (fault.status != 0) {
        finish(fault.status, true);
        connection->Reply(fault.status, QByteArray());
        emit MediaRequested();
        return;
    }
    // A large file: its payload (the tail) begins after the header and the gap.
    if (gap > 0 && r.bytes < head + gap) {
        refuse(416,
               QStringLiteral("first byte %1 before the served tail at %2").arg(r.bytes).arg(head + gap));
        return;
    }
    const qint64 offset = fault.servedFrom >= 0 ? fault.servedFrom : gap > 0 ? r.bytes - gap : r.bytes;
    // An offset equal to the size is allowed and gives an empty body with status 200.
    if (offset > full.size()) {
        refuse(400, QStringLiteral("first byte %1 beyond the file's %2").arg(r.bytes).arg(full.size() + gap));
        return;
    }
    finish(200, faulted);
    const QByteArray body = full.mid(static_cast<int>(offset));
    int index = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        DevServer::Transfer transfer;
        transfer.fileName = r.fileName;
        transfer.began = DevServer::Now();
        transfer.length = body.size();
        // The index is kept, not a reference, because the list may move its entries when later
        // transfers are added.
        index = transfers.size();
        transfers.append(transfer);
    }
    HttpHeaders headers = OctetStream;
    // An empty body has no last byte to name, so it gets no range. Adding the gap turns positions
    // in `full` back into file positions: a whole file of 500 bytes gives 0-499/500.
    if (fault.contentRange && !body.isEmpty()) {
        headers.append({"Content-Range", QStringLiteral("bytes %1-%2/%3")
                                             .arg(offset + gap)
                                             .arg(offset + gap + body.size() - 1)
                                             .arg(full.size() + gap)
                                             .toLatin1()});
    }
    // The requested byte is passed as the body's start, which lets Shape turn a dropAt file
    // position into a count of bytes for this reply.
    connection->ReplyStream(200, body, Shape(fault, r.bytes), headers,
                            [this, index](qint64 sent, HttpConnection::StreamEnd end) {
                                // Runs after Media has let go of the lock, and Transfers() may
                                // read the same entry from another thread.
                                std::lock_guard<std::mutex> lock(mutex);
                                DevServer::Transfer& transfer = transfers[index];
                                transfer.sent = sent;
                                transfer.end = TransferEnd(end);
                                // The end time is set only once the stream is over; until then
                                // just the progress changes.
                                if (end != HttpConnection::StreamEnd::Going)
                                    transfer.ended = DevServer::Now();
                            });
    emit MediaRequested();
}

// ---------------------------------------------------------------------------------------------

namespace {

// A fault with one effect set and every other field as a plain answer has it.
template <typename Field, typename Value> DevServer::Fault Only(Field DevServer::Fault::*field, Value value)
{
    // Field and Value are separate types, so a plain int can also set a wider field.
    DevServer::Fault fault;
    fault.*field = value;
    return fault;
}

} // namespace

// The host is looked at only for media; service faults ignore it.
DevServer::Fault DevServer::Fault::Status(int status, int onHost)
{
    Fault f = Only(&Fault::status, status);
    f.onHost = onHost;
    return f;
}

// Counts from the start of the reply's body, not of the file: for a request from byte 1000, 200
// here cuts at file byte 1200.
DevServer::Fault DevServer::Fault::Drop(qint64 afterBytes)
{
    return Only(&Fault::dropAfter, afterBytes);
}

// A null body is made empty but not null, because ApplyServiceFault recognises a body fault by
// that difference. Media does not read this field.
DevServer::Fault DevServer::Fault::Body(const QByteArray& body, const QByteArray& contentType)
{
    Fault f = Only(&Fault::body, body.isNull() ? QByteArray("") : body);
    f.contentType = contentType;
    return f;
}

DevServer::Fault DevServer::Fault::Stall(int ms)
{
    return Only(&Fault::stallMs, ms);
}

DevServer::Fault DevServer::Fault::Slow(int bytesPerSecond)
{
    return Only(&Fault::bytesPerSecond, bytesPerSecond);
}

DevServer::Fault DevServer::Fault::Trickle(int msPerByte)
{
    return Only(&Fault::byteEveryMs, msPerByte);
}

DevServer::Fault DevServer::Fault::Silent()
{
    return Only(&Fault::silent, true);
}

DevServer::Fault DevServer::Fault::Endless(int bytesPerSecond)
{
    Fault f = Only(&Fault::endless, true);
    f.bytesPerSecond = bytesPerSecond;
    return f;
}

DevServer::Fault DevServer::Fault::Overrun(qint64 bytes, bool counted)
{
    Fault f = Only(&Fault::overrun, bytes);
    f.overrunCounted = counted;
    return f;
}

// Changes the header of the reply only; the stored file keeps its id. An empty id has no effect.
DevServer::Fault DevServer::Fault::WrongId(const QByteArray& id)
{
    return Only(&Fault::headerId, id);
}

DevServer::Fault DevServer::Fault::Version(int version)
{
    return Only(&Fault::headerVersion, version);
}

// Sends the file from byte 0 whatever offset was asked. With contentRange the reply also names the
// range it really holds.
DevServer::Fault DevServer::Fault::IgnoreOffset(bool contentRange)
{
    Fault f = Only(&Fault::servedFrom, qint64(0));
    f.contentRange = contentRange;
    return f;
}

// Starts at byte 0 as well, so the reply opens with the other file's header.
DevServer::Fault DevServer::Fault::OtherFile(const QString& fileName)
{
    Fault f = Only(&Fault::otherFile, fileName);
    f.servedFrom = 0;
    return f;
}

// The end is cut before the offset is applied, so a resume from beyond the new end is refused with
// 400.
DevServer::Fault DevServer::Fault::Shorter(qint64 bytes)
{
    return Only(&Fault::shorter, bytes);
}

// Reads either a name with a number, such as status:503, or one of the bare words. On false,
// *fault is left as it was.
bool DevServer::Fault::Parse(const QString& text, Fault* fault)
{
    const QString name = text.section(QLatin1Char(':'), 0, 0);
    // Exactly one colon is needed for the forms with a number. "drop:" fails for want of digits
    // and "slow:0" by its own rule; the bare words are compared with the whole text, so
    // "endless:1" fails too.
    bool ok = text.count(QLatin1Char(':')) == 1;
    const qint64 n = ok ? text.section(QLatin1Char(':'), 1).toLongLong(&ok) : -1;
    // Kept within int, since several of the forms below narrow the value to it.
    ok = ok && n >= 0 && n <= std::numeric_limits<int>::max();
    if (name == QLatin1String("status") && ok && n >= 100 && n <= 999)
        *fault = Status(static_cast<int>(n));
    else if (name == QLatin1String("drop") && ok)
        *fault = Drop(n);
    else if (name == QLatin1String("stall") && ok)
        *fault = Stall(static_cast<int>(n));
    else if (name == QLatin1String("slow") && ok && n > 0)
        *fault = Slow(static_cast<int>(n));
    else if (name == QLatin1String("shorter") && ok)
        *fault = Shorter(n);
    else if (text == QLatin1String("ignore-offset"))
        *fault = IgnoreOffset(false);
    else if (text == QLatin1String("ignore-offset-range"))
        *fault = IgnoreOffset(true);
    else if (text == QLatin1String("endless"))
        *fault = Endless();
    else
        return false;
    // A parsed fault stays in force until it is cleared, not for a set number of requests.
    fault->times = -1;
    return true;
}

// The core gets no parent, because Qt does not move an object that has one to another thread. Its
// call queue is its child and moves with it.
DevServer::DevServer(QObject* parent) : QObject(parent), core_(std::make_unique<DevServerCore>())
{
    // The core emits on the server's thread while this object lives in its creator's, so these
    // connections are queued there: the signals come out through that thread's event loop, where a
    // slot may call any method here.
    connect(core_.get(), &DevServerCore::RefreshArrived, this, &DevServer::RefreshArrived);
    connect(core_.get(), &DevServerCore::UploadArrived, this, &DevServer::UploadArrived);
    connect(core_.get(), &DevServerCore::MediaRequested, this, &DevServer::MediaRequested);
    connect(core_.get(), &DevServerCore::ExamChecked, this, &DevServer::ExamChecked);
}

// Stopping first matters: a QThread must not be destroyed while it runs, and the core must be back
// from it before it is deleted.
DevServer::~DevServer()
{
    Stop();
}

// Call it on the thread this object lives in, since only the thread that owns the core may move
// it. After false, ErrorString() tells why and, unless the server was already running, nothing is
// left running.
bool DevServer::Start(const Options& options)
{
    if (thread_) {
        error_ = QStringLiteral("already started");
        return false;
    }
    // Can switch verbose logging on but not off again.
    Log::SetVerbose(options.verbose || Log::Verbose());
    const QString dir =
        options.certDir.isEmpty()
            ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("devserver-certs"))
            : options.certDir;
    QSslConfiguration tls;
    QString error;
    // Done before the thread exists, so a failure here has nothing to undo.
    if (!Certificates::Ensure(dir, &error) ||
        !Certificates::ServerConfiguration(
            dir, options.untrusted ? QStringLiteral("untrusted") : options.certificate, &tls, &error)) {
        error_ = error;
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(core_->mutex);
        core_->certDir = dir;
    }
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("devserver"));
    core_->moveToThread(thread_.get());
    thread_->start();
    bool ok = false;
    // The lambda writes to locals of this function, and `ok` is read on the next line, so the call
    // must be over when Await returns. Running it there gives the listeners the server's thread.
    core_->calls->Await([&] { ok = core_->Listen(options, tls, &error); });
    if (!ok) {
        error_ = error;
        Stop();
        return false;
    }
    return true;
}

// Does nothing when not started. Courses, media, scripts and records stay in the core, so a later
// Start serves them again.
void DevServer::Stop()
{
    if (!thread_)
        return;
    QThread* home = thread();
    // Both steps need the server's thread while it still runs: the listeners belong to it, and an
    // object can only be moved away by the thread that owns it. Quitting first would leave the
    // core tied to a finished thread.
    core_->calls->Await([&] {
        core_->Close();
        core_->moveToThread(home);
    });
    thread_->quit();
    thread_->wait();
    thread_.reset();
}

QString DevServer::ErrorString() const
{
    return error_;
}

// 0 before a successful Start and after Stop.
quint16 DevServer::ServicePort() const
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->servicePort;
}

quint16 DevServer::CdnPort() const
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->cdnPort;
}

QString DevServer::ServiceHost() const
{
    return QStringLiteral("127.0.0.1:%1").arg(ServicePort());
}
// Has neither a scheme nor a final slash, whereas WebSite() has both.
QString DevServer::HelpHost() const
{
    return ServiceHost() + QStringLiteral("/help");
}
QString DevServer::WebSite() const
{
    return QStringLiteral("https://") + ServiceHost() + QStringLiteral("/site/");
}
// The shared end of the content addresses 127.0.n.1 with the port. MediaUrl puts the host's label
// and a dot in front of it.
QString DevServer::CdnDomain() const
{
    return QStringLiteral("1:%1").arg(CdnPort());
}

// Start sets the folder, so call this after it; Stop does not clear it.
QString DevServer::CaFile() const
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    return Certificates::CaFile(core_->certDir);
}

// Give the path without its leading slash and without a query: "player/" becomes /player/ followed
// by the identity that Service checks.
QUrl DevServer::ServiceUrl(const QString& path) const
{
    // Concatenated, not arg()-substituted: a path may hold percent signs.
    return QUrl(QStringLiteral("https://") + ServiceHost() + QLatin1Char('/') + path +
                QStringLiteral("?p=1&v=") + QString::number(Build::BuildNumber) + QStringLiteral("&u=") +
                Build::PublisherId());
}

// Builds an address that Media accepts, in either of the two key orders it knows; the order is how
// Media sets playerForm. The host number is the one used by Listen, counted from 0.
QUrl DevServer::MediaUrl(int host, bool tls, const Course& course, const QString& fileName, qint64 bytes,
                         bool playerForm, int attempt, int format) const
{
    const QString b = QString::number(bytes);
    const QString rfv = QStringLiteral("r=") + QString::number(attempt) + QStringLiteral("&f=") +
                        QString::number(format) + QStringLiteral("&v=") + QString::number(Build::BuildNumber);
    const QString query = playerForm ? QStringLiteral("bytes=") + b + QLatin1Char('&') + rfv
                                     : rfv + QStringLiteral("&bytes=") + b;
    return QUrl((tls ? QStringLiteral("https://") : QStringLiteral("http://")) + CdnLabel().arg(host) +
                QLatin1Char('.') + CdnDomain() + QLatin1Char('/') + Hex(course.lid) + QLatin1Char('/') +
                course.access + QLatin1Char('/') + Hex(course.cid) + QLatin1Char('/') + fileName +
                QLatin1Char('?') + query);
}

void DevServer::SetUpdateReply(const QByteArray& body)
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    core_->updateReply = body;
}

// Replaces a course with the same ids entirely, learner record included. The times of failed exams
// and the stored uploads are kept apart and stay.
void DevServer::AddCourse(const Course& course)
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    if (Course* c = core_->Find(course.lid, course.cid))
        *c = course;
    else
        core_->courses.append(course);
}

// The media files stay stored but cannot be fetched, because Media looks for the course first.
void DevServer::RemoveCourse(const QByteArray& lid, const QByteArray& cid)
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    for (int i = 0; i < core_->courses.size(); ++i) {
        if (core_->courses[i].lid == lid && core_->courses[i].cid == cid) {
            core_->courses.removeAt(i);
            return;
        }
    }
}

// Hands out a copy made under the lock, so later changes to it do not reach the server. Pass null
// to ask only whether the course exists.
bool DevServer::FindCourse(const QByteArray& lid, const QByteArray& cid, Course* course) const
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    const Course* c = core_->Find(lid, cid);
    if (c && course)
        *course = *c;
    return c != nullptr;
}

void DevServer::SetExamWait(const QByteArray& examId, int seconds)
{
    SetExamWaitText(examId, QByteArray::number(seconds));
}

// Sent to the client as it is, which allows values that are not numbers. A new text for the same
// exam replaces the old one.
void DevServer::SetExamWaitText(const QByteArray& examId, const QByteArray& text)
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    core_->examWaits.insert(examId, text);
}

void DevServer::SetPicture(const QString& name, const QByteArray& bytes)
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    core_->pictures.insert(name, bytes);
}

// 0 brings back normal answers.
void DevServer::SetRefreshStatus(int status)
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    core_->refreshStatus = status;
}

// Read when a refresh arrives, so a change does not affect answers already waiting.
void DevServer::SetRefreshDelay(int ms)
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    core_->refreshDelay = ms;
}

// Adds behind the faults that still wait.
void DevServer::ScriptService(Service service, const QList<Fault>& faults)
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    QList<Fault>& queue = core_->serviceFaults[static_cast<int>(service)];
    for (const Fault& f : faults) {
        // A count of 0 must not get into the queue: TakeServiceFault only counts down from above
        // 0, so such a fault would never leave.
        if (f.times != 0)
            queue.append(f);
    }
}

// A shaping fault already taken by a request still applies to that answer.
void DevServer::ClearServiceFaults()
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    core_->serviceFaults.clear();
}

QList<QByteArray> DevServer::Refreshes() const
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->refreshes;
}

QList<DevServer::ServiceRequest> DevServer::ServiceRequests() const
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->serviceRequests;
}

// A count of 2 refuses the next two valid uploads, a negative one refuses all until the next call,
// and status 0 ends the refusals.
void DevServer::SetUploadFailure(int status, int count)
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    core_->uploadFailStatus = status;
    core_->uploadFailCount = status == 0 ? 0 : count;
}

QList<QByteArray> DevServer::Uploads() const
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->uploads;
}

QList<QByteArray> DevServer::UploadAttempts() const
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->uploadAttempts;
}

// A bad name or version is only reported as a warning, and nothing is stored. A file of the same
// name is replaced as a whole, so its scripted faults and its gap are lost.
void DevServer::AddMedia(const QByteArray& lid, const QByteArray& cid, const QString& fileName,
                         const QByteArray& payload, int version, const QByteArray& headerId)
{
    static const QRegularExpression name(QStringLiteral("^([0-9a-f]{24})L?\\.kelo$"));
    const QRegularExpressionMatch m = name.match(fileName);
    // A negative header size marks a version that CacheFile has no header for.
    if (!m.hasMatch() || CacheFile::HeaderSize(version) < 0) {
        qWarning("DevServer::AddMedia: bad file name %s or version %d", qPrintable(fileName), version);
        return;
    }
    DevServerCore::MediaFile file;
    file.lid = lid;
    file.cid = cid;
    file.payload = payload;
    file.version = version;
    // By default the id is the 24 digits of the name, without the L that may follow them.
    file.headerId = headerId.isEmpty() ? QByteArray::fromHex(m.captured(1).toLatin1()) : headerId;
    std::lock_guard<std::mutex> lock(core_->mutex);
    core_->media.insert(fileName, file);
}

// AddMedia locks the mutex itself, so the lock is taken here only after it returns.
void DevServer::AddLargeMedia(const QByteArray& lid, const QByteArray& cid, const QString& fileName,
                              qint64 gap, const QByteArray& tail)
{
    AddMedia(lid, cid, fileName, tail);
    std::lock_guard<std::mutex> lock(core_->mutex);
    auto file = core_->media.find(fileName);
    if (file != core_->media.end())
        file->gap = std::max<qint64>(0, gap);
}

void DevServer::RemoveMedia(const QString& fileName)
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    core_->media.remove(fileName);
}

// The file must have been added first, and adding it again drops these faults.
void DevServer::ScriptMedia(const QString& fileName, const QList<Fault>& faults)
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    auto file = core_->media.find(fileName);
    if (file == core_->media.end()) {
        qWarning("DevServer::ScriptMedia: unknown file %s", qPrintable(fileName));
        return;
    }
    for (const Fault& f : faults) {
        // As for services, 0 is left out because Media would never count it down.
        if (f.times != 0)
            file->faults.append(f);
    }
}

void DevServer::ClearFaults(const QString& fileName)
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    auto file = core_->media.find(fileName);
    if (file != core_->media.end())
        file->faults.clear();
}

QStringList DevServer::MediaFiles() const
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->media.keys();
}

QList<DevServer::MediaRequest> DevServer::MediaRequests() const
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->mediaRequests;
}

// Leaves the transfers alone, since running streams still refer to them by index.
void DevServer::ClearMediaRequests()
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    core_->mediaRequests.clear();
}

QList<DevServer::Transfer> DevServer::Transfers() const
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->transfers;
}

// Milliseconds of a monotonic clock: good for differences between two transfer times, not for the
// time of day.
qint64 DevServer::Now()
{
    return QDeadlineTimer::current().deadline();
}

// The whole file as stored, untouched by scripted faults. A gap is not filled in: the payload
// follows the header directly.
QByteArray DevServer::FileBytes(const QString& fileName) const
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    auto file = core_->media.constFind(fileName);
    if (file == core_->media.constEnd())
        return {};
    return CacheFile::MakeHeader(file->version, file->headerId) + file->payload;
}

QByteArray DevServer::Id(const char* hex24)
{
    return QByteArray::fromHex(QByteArray(hex24));
}

// 12 bytes, the length every id has in the posted records.
QByteArray DevServer::RandomId()
{
    QByteArray id(12, '\0');
    for (char& c : id)
        c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return id;
}

// 32 hex digits, so it has no slash and fits as one segment of a media path.
QString DevServer::RandomAccess()
{
    QByteArray bytes(16, '\0');
    for (char& c : bytes)
        c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return QString::fromLatin1(bytes.toHex());
}

// Makes new ids, access and code on each call, so several samples can live side by side. The
// caller still has to pass it to AddCourse and to supply the media and pictures it names.
DevServer::Course DevServer::SampleCourse()
{
    Course c;
    c.lid = RandomId();
    c.cid = RandomId();
    c.access = RandomAccess();
    // Eight digits of the cid in capitals after the prefix, which fits the pattern Activate asks
    // for.
    c.code = QStringLiteral("SAMPLE-") + Hex(c.cid).left(8).toUpper();
    c.sync = 1000;
    c.info = QJsonObject{{QStringLiteral("_id"), Hex(c.cid)},
                         {QStringLiteral("name"), QStringLiteral("Sample course")},
                         {QStringLiteral("img"), QStringLiteral("cover.png")},
                         {QStringLiteral("desc"), QStringLiteral("A small course for tests.")}};
    const auto item = [](const char* type, const char* name) {
        return QJsonObject{{QStringLiteral("_id"), Hex(RandomId())},
                           {QStringLiteral("type"), QLatin1String(type)},
                           {QStringLiteral("name"), QLatin1String(name)},
                           {QStringLiteral("stat"), 1}};
    };
    QJsonObject video = item("vid", "Video 1");
    video.insert(QStringLiteral("time"), 10000);
    video.insert(QStringLiteral("size"), QJsonArray{0, 0});
    video.insert(QStringLiteral("cdn"), QJsonArray{1, 0});
    QJsonObject text = item("txt", "Text 1");
    text.insert(QStringLiteral("time"), 2);
    // Service has this picture only after SetPicture("pic.png"); until then the request gets 404.
    // The same goes for cover.png above.
    text.insert(QStringLiteral("text"), QStringLiteral("<p>Hello</p><img src='/img/pic.png'>"));
    text.insert(QStringLiteral("imgs"), QJsonArray{QStringLiteral("pic.png")});
    QJsonObject exam = item("exm", "Exam 1");
    // With two questions, one right answer gives exactly 50 and passes. The wait of 0 lets a
    // failed exam be taken again at once.
    exam.insert(QStringLiteral("exam"), QJsonObject{{QStringLiteral("mark"), 50},
                                                    {QStringLiteral("time"), 0},
                                                    {QStringLiteral("wait"), 0},
                                                    {QStringLiteral("preq"), 0},
                                                    {QStringLiteral("online"), 1}});
    QJsonArray questions;
    for (const char* q : {"One plus one?", "Two plus two?"}) {
        questions.append(QJsonObject{
            {QStringLiteral("_id"), Hex(RandomId())},
            {QStringLiteral("desc"), QLatin1String(q)},
            {QStringLiteral("opts"), QJsonArray{QStringLiteral("right"), QStringLiteral("wrong")}}});
    }
    exam.insert(QStringLiteral("items"), questions);
    // The exam stands at the top level, the only place where FindExam looks.
    c.data = QJsonArray{item("seg", "Segment 1"), video, text, exam};
    return c;
}

#include "DevServer.moc"
