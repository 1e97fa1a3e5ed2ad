/*
 * Takes TCP connections, plain or TLS, reads HTTP/1 requests from them and sends back replies that
 * can be slowed, cut short or padded on purpose. The listener settles whether a descriptor carries
 * TLS and gives its socket to a connection object, which gathers bytes in a buffer and passes one
 * parsed request at a time to the handler. The handler answers through Reply or ReplyStream, and
 * nothing more is parsed until that answer has finished. A streamed body is pushed either by the
 * socket's write signals or by a pacing timer, and both paths end in EndStream.
 */
#include "tools/devserver/HttpServer.h"

#include "tools/devserver/Log.h"
#include "tools/devserver/RawSocket.h"

#include <QHostAddress>
#include <QPointer>
#include <QSocketNotifier>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace {

constexpr int MaxHead = 64 * 1024;
constexpr qint64 MaxBody = 64 * 1024 * 1024;
// Largest single body write of the unpaced path; four of these (256 KiB) queued on a socket stop
// further body writes.
constexpr int Chunk = 64 * 1024;
// Twenty ticks a second, so a pace of 100000 bytes per second becomes 5000 bytes a tick.
constexpr int PaceMs = 50;
// A client that opens a connection and never sends a byte is let go after this long.
constexpr int SniffTimeoutMs = 30000;
constexpr int DropDelayMs = 250;
// A kept-alive connection that carries nothing for this long is closed.
constexpr int IdleTimeoutMs = 120000;

} // namespace

// Takes ownership of the socket and lives as long as it does: a disconnect, or an error that
// leaves the socket unconnected, schedules deletion of this object.
HttpConnection::HttpConnection(QTcpSocket* socket, bool tls, const HttpHandler& handler, QObject* parent)
    : QObject(parent), socket_(socket), tls_(tls), handler_(handler)
{
    socket_->setParent(this);
    idle_ = new QTimer(this);
    idle_->setSingleShot(true);
    idle_->setInterval(IdleTimeoutMs);
    // Quiet is normal while an answer is stalled or held back, so the timer only starts over then.
    // Between requests it cuts the connection.
    connect(idle_, &QTimer::timeout, this, [this] {
        if (answering_)
            idle_->start();
        else
            socket_->abort();
    });
    idle_->start();
    connect(socket_, &QTcpSocket::readyRead, this, &HttpConnection::Read);
    // Every write that leaves makes room in the queue, so this signal is what keeps an unpaced
    // body moving after the first Pump.
    connect(socket_, &QTcpSocket::bytesWritten, this, &HttpConnection::Pump);
    connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    if (auto* ssl = qobject_cast<QSslSocket*>(socket_)) {
        // Pump also counts encrypted bytes still held by the TLS socket. Without this signal
        // nothing would wake it when that backlog drains.
        connect(ssl, &QSslSocket::encryptedBytesWritten, this, &HttpConnection::Pump);
        connect(ssl, qOverload<const QList<QSslError>&>(&QSslSocket::sslErrors), this,
                [](const QList<QSslError>& errors) {
                    for (const QSslError& e : errors)
                        Log::Info(QStringLiteral("TLS: %1").arg(e.errorString()));
                });
    }
    connect(socket_, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::RemoteHostClosedError)
            Log::Info(QStringLiteral("connection: %1").arg(socket_->errorString()));
        if (socket_->state() == QAbstractSocket::UnconnectedState)
            deleteLater();
    });
}

HttpConnection::~HttpConnection()
{
    // A body still on its way when the connection goes was left unfinished.
    if (streaming_ && watch_)
        watch_(sent_, StreamEnd::Broken);
}

int HttpConnection::Host() const
{
    const quint32 ip = socket_->localAddress().toIPv4Address();
    return static_cast<int>((ip >> 8) & 0xff);
}

QByteArray HttpConnection::Reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    default:
        return "Status";
    }
}

void HttpConnection::Read()
{
    idle_->start();
    buffer_ += socket_->readAll();
    Parse();
}

// Takes at most one request off the buffer. Returning before the buffer is cut means "not complete
// yet": the next Read parses the same head again from its start.
void HttpConnection::Parse()
{
    if (answering_ || closing_)
        return;
    const int end = buffer_.indexOf("\r\n\r\n");
    // A head still arriving counts with what has come so far.
    if ((end < 0 ? buffer_.size() : end) > MaxHead) {
        Fail(431, QStringLiteral("request head too long"));
        return;
    }
    if (end < 0)
        return;
    // Splitting at the line feed leaves a carriage return on each line, which the trimming below
    // removes.
    const QList<QByteArray> lines = buffer_.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    // The target must be a path; a full URL or the host:port of a CONNECT is refused here.
    if (first.size() != 3 || !first[2].startsWith("HTTP/1.") || !first[1].startsWith('/')) {
        Fail(400, QStringLiteral("malformed request line"));
        return;
    }
    HttpRequest request;
    request.method = first[0];
    request.target = first[1];
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0) {
            Fail(400, QStringLiteral("malformed header line"));
            return;
        }
        // Names are stored in lower case, so the lookups below work however the client spelled
        // them.
        request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    // Without decoding chunks the end of the body is unknown, and its bytes would be taken for the
    // next request.
    if (request.headers.contains("transfer-encoding")) {
        Fail(501, QStringLiteral("chunked request bodies are not supported"));
        return;
    }
    qint64 length = 0;
    if (request.headers.contains("content-length")) {
        bool ok = false;
        length = request.headers.value("content-length").toLongLong(&ok);
        if (!ok || length < 0) {
            Fail(400, QStringLiteral("bad Content-Length"));
            return;
        }
        if (length > MaxBody) {
            Fail(413, QStringLiteral("request body too large"));
            return;
        }
    }
    // The body starts 4 bytes after the index of the blank line. With end at 100 and a length of
    // 20, 124 bytes must be here before anything is consumed.
    if (buffer_.size() - (end + 4) < length)
        return; // wait for the rest of the body
    request.body = buffer_.mid(end + 4, static_cast<int>(length));
    // Only this request is removed; bytes of a following one stay for the Parse that Finish
    // schedules.
    buffer_.remove(0, end + 4 + static_cast<int>(length));

    const QUrl url(QString::fromLatin1(request.target), QUrl::StrictMode);
    if (!url.isValid()) {
        Fail(400, QStringLiteral("malformed request target"));
        return;
    }
    // The path is decoded but the query stays encoded, so that an escaped "&" or "=" inside a
    // value does not split it.
    request.path = url.path(QUrl::FullyDecoded);
    request.query = QUrlQuery(url.query(QUrl::FullyEncoded));
    // An HTTP/1.0 client is always closed after the reply, even if it asks to keep the connection.
    keepAlive_ = request.headers.value("connection").toLower() != "close" && first[2] != "HTTP/1.0";
    // Must be set before the handler runs, because Reply and ReplyStream ignore calls while no
    // request is open.
    answering_ = true;
    handler_(this, request);
}

// Refuses a request and ends the connection. After a bad head there is no telling where the next
// request begins, so the buffered bytes are thrown away.
void HttpConnection::Fail(int status, const QString& why)
{
    Log::Bad(QStringLiteral("%1 %2").arg(status).arg(why));
    buffer_.clear();
    keepAlive_ = false;
    answering_ = true;
    Reply(status, Reason(status) + "\n");
}

// A negative length leaves Content-Length out, so the client reads until the close. keepAlive_
// must be settled before this call, as the Connection header is taken from it.
void HttpConnection::WriteHead(int status, qint64 length, const HttpHeaders& headers)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + Reason(status) + "\r\n";
    bool typed = false;
    for (const auto& h : headers) {
        typed = typed || h.first.toLower() == "content-type";
        head += h.first + ": " + h.second + "\r\n";
    }
    if (!typed)
        head += "Content-Type: text/plain; charset=utf-8\r\n";
    if (length >= 0)
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    head += keepAlive_ ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    head += "\r\n";
    socket_->write(head);
}

// Answers in one piece. A second answer to the same request is ignored, as is one given while a
// body is streaming.
void HttpConnection::Reply(int status, const QByteArray& body, const HttpHeaders& headers)
{
    if (!answering_ || streaming_)
        return;
    WriteHead(status, body.size(), headers);
    socket_->write(body);
    Finish();
}

// Sends the head at once, then the body under the given misbehaviour. The watch hears the running
// byte count after each write and once more at the end.
void HttpConnection::ReplyStream(int status, const QByteArray& body, const Misbehaviour& how,
                                 const HttpHeaders& headers, StreamWatch watch)
{
    if (!answering_ || streaming_)
        return;
    watch_ = std::move(watch);
    // These bodies do not end where the head says, or say no end at all, so only a close can
    // separate them from what follows.
    if (how.dropAfter >= 0 || how.endless || how.silent || (how.overrun > 0 && !how.overrunCounted))
        keepAlive_ = false;
    // A body of 1000 bytes with an overrun of 200 declares 1200 when the overrun is counted and
    // 1000 when it is not; 1200 are sent either way.
    const qint64 declared =
        how.endless ? -1 : body.size() + (how.overrunCounted ? std::max<qint64>(0, how.overrun) : 0);
    WriteHead(status, declared, headers);
    pending_ = body;
    sent_ = 0;
    how_ = how;
    streaming_ = true;
    if (how_.silent) {
        // Held until the client gives up; the idle timer leaves an answering connection alone.
        stalled_ = true;
        return;
    }
    // A delay per byte wins over a rate when both are given.
    if (how_.bytesPerSecond > 0 || how_.byteEveryMs > 0) {
        pace_ = new QTimer(this);
        pace_->setInterval(how_.byteEveryMs > 0 ? how_.byteEveryMs : PaceMs);
        connect(pace_, &QTimer::timeout, this, &HttpConnection::Tick);
    }
    if (how_.stallMs > 0) {
        stalled_ = true;
        QTimer::singleShot(how_.stallMs, this, [this] {
            stalled_ = false;
            if (pace_)
                pace_->start();
            else
                Pump();
        });
        return;
    }
    if (pace_)
        pace_->start();
    else
        Pump();
}

// Sends an unpaced body as fast as the socket drains. It also runs for writes that belong to
// paced, stalled or plain replies, and must leave those alone.
void HttpConnection::Pump()
{
    if (!streaming_ || stalled_ || pace_)
        return;
    const qint64 limit = Limit();
    // Stops once 256 KiB are queued, so a large or endless body does not pile up in memory when
    // the client reads slowly.
    while (sent_ < limit && Queued() < 4 * Chunk)
        WriteBody(std::min<qint64>(limit - sent_, Chunk));
    if (sent_ >= limit)
        EndStream();
}

void HttpConnection::Tick()
{
    if (!streaming_ || stalled_)
        return;
    // The timer is inside its own signal here, hence deleteLater. pace_ must be null before Pump
    // is called, or Pump would return at once.
    if (how_.unpace && how_.unpace->load()) {
        pace_->deleteLater();
        pace_ = nullptr;
        Pump();
        return;
    }
    // The floor of 1 keeps very low rates moving: 10 bytes per second works out as 0 a tick and is
    // raised to one byte.
    const qint64 budget = how_.byteEveryMs > 0 ? 1 : std::max(1, how_.bytesPerSecond * PaceMs / 1000);
    // With paceAfter at 300000 the first tick sends all of that together; afterwards the
    // difference is no longer positive and the budget rules. Limit caps both.
    const qint64 n = std::min(Limit() - sent_, std::max<qint64>(budget, how_.paceAfter - sent_));
    if (n > 0 && Queued() < 4 * Chunk)
        WriteBody(n);
    else if (Queued() > 0)
        // Each tick tries what is held: a send is what reveals a client that went away, where
        // the system gives no notice of its reset to a socket waiting to write (Wine).
        socket_->flush();
    if (sent_ >= Limit())
        EndStream();
}

qint64 HttpConnection::Queued() const
{
    // A TLS socket takes plain bytes at once and holds what it encrypted in a buffer of its own.
    const auto* ssl = qobject_cast<const QSslSocket*>(socket_);
    return socket_->bytesToWrite() + (ssl ? ssl->encryptedBytesToWrite() : 0);
}

// Sends the next n bytes, from the body while it lasts and filler after that. For a body of 1000
// with 900 sent, n = 300 gives 100 body bytes and 200 of filler.
void HttpConnection::WriteBody(qint64 n)
{
    static const QByteArray filler(Chunk, 'x');
    const qint64 fromBody = std::clamp<qint64>(pending_.size() - sent_, 0, n);
    if (fromBody > 0)
        socket_->write(pending_.constData() + sent_, fromBody);
    for (qint64 rest = n - fromBody; rest > 0;) {
        const qint64 part = std::min<qint64>(rest, filler.size());
        socket_->write(filler.constData(), part);
        rest -= part;
    }
    sent_ += n;
    if (watch_)
        watch_(sent_, StreamEnd::Going);
}

qint64 HttpConnection::Whole() const
{
    return how_.endless ? std::numeric_limits<qint64>::max()
                        : pending_.size() + std::max<qint64>(0, how_.overrun);
}

// Where sending stops. A drop point past the end does not lengthen the body.
qint64 HttpConnection::Limit() const
{
    return how_.dropAfter >= 0 ? std::min<qint64>(how_.dropAfter, Whole()) : Whole();
}

void HttpConnection::EndStream()
{
    // Worked out before pending_ is cleared, since Whole depends on its size. A drop point exactly
    // at the end counts as a whole body, though the connection still closes.
    const bool dropped = how_.dropAfter >= 0 && how_.dropAfter < Whole();
    streaming_ = false;
    pending_.clear();
    if (watch_) {
        watch_(sent_, dropped ? StreamEnd::Dropped : StreamEnd::Whole);
        // Together with streaming_ being off, this keeps the destructor from reporting the same
        // body again as broken.
        watch_ = StreamWatch();
    }
    if (pace_) {
        pace_->deleteLater();
        pace_ = nullptr;
    }
    if (how_.dropAfter >= 0) {
        // Close a little later, once the client has surely read the head: a client that meets
        // the close while it still parses the head may quietly send the request again (Qt
        // does), which would hide the fault.
        answering_ = false;
        // Keeps Parse from taking up another request during the delay before the close.
        closing_ = true;
        QTimer::singleShot(DropDelayMs, this, [this] { socket_->disconnectFromHost(); });
        return;
    }
    Finish();
}

// Closes the request that was being answered, then either closes the connection or lets the next
// request in. The zero timer lets the handler return first, so pipelined requests do not nest
// calls.
void HttpConnection::Finish()
{
    answering_ = false;
    if (!keepAlive_) {
        closing_ = true;
        buffer_.clear();
        // disconnectFromHost sends what is still queued first, then closes.
        socket_->disconnectFromHost();
        return;
    }
    // The next request may already be waiting in the buffer.
    QTimer::singleShot(0, this, &HttpConnection::Parse);
}

HttpListener::HttpListener(Mode mode, const QSslConfiguration& tls, const HttpHandler& handler,
                           QObject* parent)
    : QTcpServer(parent), mode_(mode), tls_(tls), handler_(handler)
{
}

// In Sniff mode one port serves both HTTP and HTTPS, the choice being made from the first byte the
// client sends.
void HttpListener::incomingConnection(qintptr fd)
{
    if (mode_ != Mode::Sniff) {
        Serve(fd, mode_ == Mode::Tls);
        return;
    }
    // Wait for the first byte without reading it: the socket that takes over the descriptor
    // must see the whole stream, handshake included.
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    // A child of the notifier, so it is destroyed along with it once the descriptor has been
    // handed on.
    auto* timer = new QTimer(notifier);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, notifier, [notifier, fd] {
        notifier->setEnabled(false);
        notifier->deleteLater();
        RawSocket::Close(fd);
    });
    timer->start(SniffTimeoutMs);
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier, fd] {
        unsigned char first = 0;
        const RawSocket::Peek peek = RawSocket::PeekByte(fd, &first);
        if (peek == RawSocket::Peek::WouldBlock)
            return;
        // Unregister before another notifier is made for the same descriptor.
        notifier->setEnabled(false);
        notifier->deleteLater();
        if (peek == RawSocket::Peek::Closed) {
            RawSocket::Close(fd);
            return;
        }
        // 0x16 opens a TLS handshake record, while a plain request starts with a letter of its
        // method, such as "G" (0x47).
        Serve(fd, first == 0x16);
    });
}

// Once a socket accepts the descriptor it owns it. If it refuses, the descriptor is still ours and
// has to be closed here.
void HttpListener::Serve(qintptr fd, bool tls)
{
    QTcpSocket* socket = nullptr;
    if (tls) {
        auto* ssl = new QSslSocket;
        socket = ssl;
        if (!ssl->setSocketDescriptor(fd)) {
            Log::Info(QStringLiteral("cannot take connection: %1").arg(ssl->errorString()));
            delete ssl;
            RawSocket::Close(fd);
            return;
        }
        ssl->setSslConfiguration(tls_);
        // The connection is made before encryption starts so that its error handlers are in place
        // for the handshake. It deletes itself later; the listener as parent clears up any still
        // open.
        new HttpConnection(socket, true, handler_, this);
        ssl->startServerEncryption();
        return;
    }
    socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(fd)) {
        Log::Info(QStringLiteral("cannot take connection: %1").arg(socket->errorString()));
        delete socket;
        RawSocket::Close(fd);
        return;
    }
    new HttpConnection(socket, false, handler_, this);
}
