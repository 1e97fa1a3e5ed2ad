#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>
#include <memory>

class QThread;
class DevServerCore;

// The stand-in for the three outside services: the course server (HTTPS), the content network
// (numbered hosts 127.0.n.1, HTTP and HTTPS on one port) and the help site, all on loopback.
// The listeners run on a thread of their own, so a test may block its own thread (waiting for
// a decoder, say) while the server keeps answering. Every scripting call and accessor below is
// safe to call from any thread; signals arrive queued in the thread that created the server.
//
// Typical use in a test (DevServerFixture does the first steps and points the program at it):
//   DevServer server;
//   server.Start({});                        // ephemeral ports, 20 content hosts
//   DevServer::Course c = DevServer::SampleCourse();
//   server.AddCourse(c);
//   server.AddMedia(c.lid, c.cid, CacheFile::FileName(itemId, false), payload);
//   server.ScriptMedia(name, {DevServer::Fault::Status(500)});
class DevServer : public QObject {
    Q_OBJECT

public:
    struct Options {
        quint16 servicePort = 0; // course server and help site; 0 = ephemeral
        quint16 cdnPort = 0;     // content network; 0 = ephemeral (one port for all hosts)
        int hosts = 20;          // content hosts 127.0.n.1 for n in 0..hosts-1 (at most 250)
        // Certificate folder; made on first start with the openssl tool. Empty: the
        // "devserver-certs" folder beside the executable.
        QString certDir;
        // Present a server certificate signed by a second CA that nobody trusts (on both the
        // course server and the content network), to prove that clients refuse it.
        bool untrusted = false;
        // Otherwise a certificate of the trusted CA that clients must still refuse: "wrongname"
        // (made out to another host), "expired" or "early" (valid only years from now).
        QString certificate;
        // Log every request to stderr (bad requests are always logged).
        bool verbose = false;
    };

    // A course the course server knows. The learner identity is the pair lid/cid with its
    // access segment: anything else is refused.
    struct Course {
        QByteArray lid; // 12 bytes
        QByteArray cid; // 12 bytes
        QString access; // 32 lower-case hex digits
        QJsonObject info;
        QJsonArray data;
        qint64 sync = 1; // document stamp; a refresh carrying another stamp gets "crs"
        QJsonObject learner{{QStringLiteral("exams"), QJsonArray()}};
        QString code; // activation code; empty = the course cannot be added by code
    };

    // One scripted misbehaviour of the content network. Faults of a file are kept in a queue;
    // each media request for that file takes the first fault whose conditions (onHost, tls,
    // fromByte) match it. A fault with times > 1 stays for that many requests, times < 0
    // stays for good. A request that matches no fault is served normally.
    struct Fault {
        // Conditions.
        int onHost = -1;      // only requests to this host number
        int tls = -1;         // only plain (0) or TLS (1) requests
        qint64 fromByte = -1; // only requests whose "bytes" equals this
        int times = 1;
        // Effects (any combination).
        int status = 0; // answer with this status and an empty body (3xx: the host to
                        // move to is status - 300)
        // A course server request only: answer with this body (and Content-Type) instead of the
        // normal answer, with the status above or 200: a proxy's page, a record of the wrong type.
        QByteArray body;
        QByteArray contentType;
        // Close the connection after this many body bytes of the reply, or when the file
        // offset reaches dropAt. Qt 5.15's client reports such a cut mostly as
        // RemoteHostClosedError, but now and then as a short successful reply, and now and
        // then it sends the same request again by itself (served normally, the fault being
        // used up). Code that downloads must cope with all three, as on a real network. For
        // a network error every time, stall longer than the client's transfer timeout.
        qint64 dropAfter = -1;
        qint64 dropAt = -1;
        int stallMs = 0;        // wait this long after the headers before the first body byte
        int bytesPerSecond = 0; // pace the body at this rate
        qint64 paceAfter = 0;   // with a pace: this many body bytes go at once first
        int byteEveryMs = 0;    // one body byte at a time, this many ms apart
        bool silent = false;    // the headers, then nothing more until the client gives up
        bool endless = false;   // after the body, filler without end (no Content-Length)
        qint64 overrun = 0;     // filler bytes after the body
        // Content-Length counts the overrun (the file seems longer than it is); otherwise the
        // body runs past its Content-Length.
        bool overrunCounted = true;
        // Once the test sets this flag, a paced body goes on at full speed: slow for exactly as
        // long as the test needs the stream unfinished, whatever the machine's speed.
        std::shared_ptr<std::atomic<bool>> unpace;
        QByteArray headerId;    // serve a header carrying this 12-byte id instead
        int headerVersion = -1; // serve a header of this format version instead
        // Serve from this byte whatever the request asks (0: a host that ignores the offset).
        qint64 servedFrom = -1;
        QString otherFile;         // serve this other file of the content network instead
        bool contentRange = false; // name the bytes served in a Content-Range header
        qint64 shorter = 0;        // serve the file as if it ended this many bytes early

        static Fault Status(int status, int onHost = -1);
        static Fault Drop(qint64 afterBytes);
        static Fault Body(const QByteArray& body, const QByteArray& contentType = "application/json");
        static Fault Stall(int ms);
        static Fault Slow(int bytesPerSecond);
        static Fault Trickle(int msPerByte);
        static Fault Silent();
        static Fault Endless(int bytesPerSecond = 0);
        static Fault Overrun(qint64 bytes, bool counted);
        static Fault WrongId(const QByteArray& id);
        static Fault Version(int version);
        static Fault IgnoreOffset(bool contentRange = false);
        static Fault OtherFile(const QString& fileName);
        static Fault Shorter(qint64 bytes);
        // The faults a person can script from the command line, by name ("status:500",
        // "drop:N", "stall:MS", "slow:BPS", "shorter:N", "ignore-offset", "ignore-offset-range",
        // "endless"), each for good; false for a name it does not know.
        static bool Parse(const QString& text, Fault* fault);
    };

    // The course server's requests a fault can be scripted for. A service fault applies the
    // effects of Fault (conditions other than times are ignored): a status answers at once
    // without the request being acted on (a 3xx names the same address in its Location, so
    // a client that follows it goes round in a loop); the others shape the normal answer.
    enum class Service { Update, Picture, Refresh, Activation, ExamCheck, Upload };

    struct MediaRequest {
        int host = -1; // host number learned from the local address
        bool tls = false;
        QString path;     // URL path as asked
        QString fileName; // last path segment
        QUrlQuery query;
        bool playerForm = false; // query began with "bytes" (the player) rather than "r"
        qint64 bytes = -1;       // first byte asked for
        int attempt = -1;        // "r"
        int format = -1;         // "f"
        int status = 0;          // status answered
        bool faulted = false;
    };

    // One media body the content network streamed, as the server saw it. Times are on the
    // monotonic clock of Now().
    struct Transfer {
        enum class End { Going, Whole, Dropped, Broken };
        QString fileName;
        qint64 began = 0;  // when its first body byte was due
        qint64 ended = -1; // -1 while it goes on
        qint64 sent = 0;   // body bytes handed to the connection
        qint64 length = 0; // body bytes it should have had
        // Whole: every byte went; Dropped: cut by a scripted fault; Broken: the connection
        // ended first (the client went away or was killed).
        End end = End::Going;
    };

    // Every request the course server and help site answered, in arrival order.
    struct ServiceRequest {
        QString method;
        QString path;
        QUrlQuery query;
        QByteArray body;
        int status = 0;
    };

    explicit DevServer(QObject* parent = nullptr);
    ~DevServer() override;

    bool Start(const Options& options);
    void Stop();
    QString ErrorString() const;

    quint16 ServicePort() const;
    quint16 CdnPort() const;
    // "127.0.0.1:<port>" (VARNIO_SERVICE_HOST).
    QString ServiceHost() const;
    // ServiceHost() + "/help" (VARNIO_HELP_HOST).
    QString HelpHost() const;
    // "https://" + ServiceHost() + "/site/" (VARNIO_WEBSITE).
    QString WebSite() const;
    // "1:<cdn port>" (VARNIO_CDN_DOMAIN); the label pattern is CdnLabel().
    QString CdnDomain() const;
    static QString CdnLabel() { return QStringLiteral("127.0.%1"); }
    // The CA certificate (PEM) to trust (VARNIO_CA_FILE).
    QString CaFile() const;
    // "https://<ServiceHost>/<path>?p=1&v=<build>&u=<publisher>", as the program asks.
    QUrl ServiceUrl(const QString& path = QString()) const;
    // A media URL of host n in the player's ("?bytes=&r=&f=&v=") or the download manager's
    // ("?r=&f=&v=&bytes=") form.
    QUrl MediaUrl(int host, bool tls, const Course& course, const QString& fileName, qint64 bytes,
                  bool playerForm = true, int attempt = 0, int format = 3) const;

    // Course server.
    void SetUpdateReply(const QByteArray& body); // default "<build>-<build>"
    void AddCourse(const Course& course);        // replaces a course with the same lid and cid
    void RemoveCourse(const QByteArray& lid, const QByteArray& cid);
    // A copy of the course as the server holds it now (its learner record grows when a passing
    // exam result arrives); false when unknown.
    bool FindCourse(const QByteArray& lid, const QByteArray& cid, Course* course) const;
    void SetExamWait(const QByteArray& examId, int seconds); // "x-wait"; also makes the exam reachable
    // The "x-wait" text as sent, which need not be a number; an empty id: every exam.
    void SetExamWaitText(const QByteArray& examId, const QByteArray& text);
    void SetPicture(const QString& name, const QByteArray& bytes);
    void ScriptService(Service service, const QList<Fault>& faults); // appended to its queue
    void ClearServiceFaults();
    // Non-zero: every refresh is answered with this status and no body.
    void SetRefreshStatus(int status);
    // Delay refresh replies by this many milliseconds (0 = answer at once).
    void SetRefreshDelay(int ms);
    QList<QByteArray> Refreshes() const; // bodies of refresh requests, also refused ones
    QList<ServiceRequest> ServiceRequests() const;

    // Uploads (kind bytes 110 and 111).
    // status 0 = uploads succeed; otherwise the next count uploads (count < 0: all) get status.
    void SetUploadFailure(int status, int count = -1);
    QList<QByteArray> Uploads() const;        // accepted records in arrival order, repeats included
    QList<QByteArray> UploadAttempts() const; // every upload body that arrived, refused ones too

    // Content network.
    // fileName is "<24 hex>[L].kelo"; the header carries headerId (default: the id of the name).
    void AddMedia(const QByteArray& lid, const QByteArray& cid, const QString& fileName,
                  const QByteArray& payload, int version = 3, const QByteArray& headerId = QByteArray());
    void RemoveMedia(const QString& fileName);
    void ScriptMedia(const QString& fileName, const QList<Fault>& faults); // appended to its queue
    void ClearFaults(const QString& fileName);
    QStringList MediaFiles() const; // the names of every file the content network holds
    QList<MediaRequest> MediaRequests() const;
    void ClearMediaRequests();
    // Every media body streamed with status 200, in the order they began.
    QList<Transfer> Transfers() const;
    // Milliseconds on the monotonic clock the transfer times use.
    static qint64 Now();
    // A file of header + gap zero bytes + tail, too large to hold: only requests from within
    // the tail are served (earlier ones get 416), so that sizes beyond 32 bits can be tried.
    void AddLargeMedia(const QByteArray& lid, const QByteArray& cid, const QString& fileName, qint64 gap,
                       const QByteArray& tail);
    // The whole cache file as served without faults (header + payload); empty when unknown.
    // For a large file: header + tail.
    QByteArray FileBytes(const QString& fileName) const;

    // Helpers for tests.
    static QByteArray Id(const char* hex24); // 24 hex digits -> 12 bytes
    static QByteArray RandomId();
    static QString RandomAccess();
    // A small course with fresh ids and an activation code: one segment holding a video item
    // (data[1]; "size" [0, 0]: set it to the payload you add), a text page with the picture
    // "pic.png" and an online exam of two questions (mark 50).
    static Course SampleCourse();

signals:
    void RefreshArrived();
    void UploadArrived();
    void MediaRequested(); // after a media reply has been started
    void ExamChecked();

private:
    std::unique_ptr<DevServerCore> core_;
    std::unique_ptr<QThread> thread_;
    QString error_;
};
