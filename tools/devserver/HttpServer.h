#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QTcpServer>
#include <QUrlQuery>

#include <atomic>
#include <functional>
#include <memory>

class QTcpSocket;
class QTimer;

// A small HTTP/1.1 server: keep-alive, request bodies with Content-Length, replies with
// Content-Length (no chunked coding). Enough for the stand-in services, and with hooks to make
// a reply misbehave on purpose as broken or hostile servers do: stall, slow rate, one byte at a
// time, connection dropped mid-body, headers and then silence, a body that never ends or that
// runs past its Content-Length.

struct HttpRequest {
    QByteArray method;
    QByteArray target;                     // as sent: path and query
    QString path;                          // percent-decoded path
    QUrlQuery query;                       // items in the order sent
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

class HttpConnection;
using HttpHandler = std::function<void(HttpConnection* connection, const HttpRequest& request)>;

// One client connection. The handler answers each request with exactly one Reply or
// ReplyStream, at once or later (the connection stays alive until the client goes; hold it in
// a QPointer across a delay). Requests are answered one at a time, in order.
class HttpConnection : public QObject {
    Q_OBJECT

public:
    struct Misbehaviour {
        qint64 dropAfter = -1;  // close the connection after this many body bytes
        int stallMs = 0;        // pause between the headers and the first body byte
        int bytesPerSecond = 0; // pace the body
        qint64 paceAfter = 0;   // with a pace: this many body bytes go at once first
        int byteEveryMs = 0;    // send one body byte at a time, this many ms apart
        bool silent = false;    // send the headers, then nothing until the client goes
        // After the body, filler bytes until the client goes; the head then carries no
        // Content-Length and the connection is closed at the end.
        bool endless = false;
        qint64 overrun = 0; // this many filler bytes after the body
        // Content-Length counts the overrun (a body longer than what was asked for); otherwise
        // the body runs past its Content-Length and the connection is closed after it.
        bool overrunCounted = true;
        // Once set (from any thread), a paced body goes on at full speed.
        std::shared_ptr<const std::atomic<bool>> unpace;
    };

    // How a streamed body stands: on its way, every byte sent, cut by the server on purpose
    // (dropAfter), or left unfinished because the connection ended first (the client went).
    enum class StreamEnd { Going, Whole, Dropped, Broken };
    // Told, on the server thread, of each step of a streamed body: body bytes handed to the
    // socket so far, and how it stands.
    using StreamWatch = std::function<void(qint64 sent, StreamEnd end)>;

    HttpConnection(QTcpSocket* socket, bool tls, const HttpHandler& handler, QObject* parent);
    ~HttpConnection() override;

    bool Tls() const { return tls_; }
    // Host number n of the local address 127.0.n.1.
    int Host() const;

    void Reply(int status, const QByteArray& body, const HttpHeaders& headers = HttpHeaders());
    void ReplyStream(int status, const QByteArray& body, const Misbehaviour& how,
                     const HttpHeaders& headers = HttpHeaders(), StreamWatch watch = StreamWatch());

    static QByteArray Reason(int status);

private:
    void Read();
    void Parse();
    void Fail(int status, const QString& why);
    // A negative length sends no Content-Length.
    void WriteHead(int status, qint64 length, const HttpHeaders& headers);
    // Writes n body bytes from sent_ on: the body, then filler.
    void WriteBody(qint64 n);
    // Bytes written but not yet sent.
    qint64 Queued() const;
    void Pump();
    void Tick();
    // What the body and its filler come to; Limit() is where sending stops.
    qint64 Whole() const;
    qint64 Limit() const;
    void EndStream();
    void Finish();

    QTcpSocket* socket_;
    bool tls_;
    HttpHandler handler_;
    QByteArray buffer_;
    bool answering_ = false;
    bool keepAlive_ = true;
    bool closing_ = false;
    // The body being streamed.
    QByteArray pending_;
    qint64 sent_ = 0;
    Misbehaviour how_;
    bool streaming_ = false;
    bool stalled_ = false;
    QTimer* pace_ = nullptr;
    QTimer* idle_ = nullptr;
    StreamWatch watch_;
};

// A listener on one address. With sniff set it serves plain HTTP and TLS on the same port,
// telling them apart by the first byte the client sends (0x16 opens a TLS handshake), which it
// peeks at without taking it from the socket.
class HttpListener : public QTcpServer {
    Q_OBJECT

public:
    enum class Mode { Plain, Tls, Sniff };
    HttpListener(Mode mode, const QSslConfiguration& tls, const HttpHandler& handler, QObject* parent);

protected:
    void incomingConnection(qintptr fd) override;

private:
    void Serve(qintptr fd, bool tls);

    Mode mode_;
    QSslConfiguration tls_;
    HttpHandler handler_;
};
