#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <atomic>
#include <functional>
#include <mutex>

class QNetworkAccessManager;
class QNetworkReply;

// The end of a media file fetched ahead of the sequential fill and kept in memory beside the
// cache file, for containers that keep their index there (an MP4 written without "faststart",
// a Matroska cue table). The cache file itself is only ever appended in order, so its rule
// "complete = header + payload size" stays true. Lives on the downloader thread; the decoder
// thread calls Want and Read.
class TailFetch : public QObject {
    Q_OBJECT

public:
    // The largest tail held in memory.
    static constexpr qint64 kMax = 16 * 1048576;

    // url(payload offset, attempt) names the request for the file from that offset to its end.
    using UrlMaker = std::function<QUrl(qint64 offset, int attempt)>;
    TailFetch(QObject* parent, UrlMaker url);

    // Decoder thread. Starts fetching from payload offset `from` to `end` (the payload size),
    // unless what is held or under way already begins there or before.
    void Want(qint64 from, qint64 end);
    // Decoder thread. Copies up to size bytes at payload offset pos; 0 when they are not (yet)
    // held.
    qint64 Read(qint64 pos, char* data, qint64 size);
    qint64 Start() const; // payload offset of the tail held or wanted, -1 when none

    // Downloader thread: forget the tail (a new file, a stop, the fill reached the end).
    Q_INVOKABLE void Drop();
    void SetNetwork(QNetworkAccessManager* network); // downloader thread, before any Want
    void Fetch();                                    // queued by Want

    std::atomic<bool> busy{false}; // a request or a retry pause is under way

private:
    void AbortReply();
    void Received();
    void Finished();

    UrlMaker url_;
    mutable std::mutex mutex_; // start_, end_, data_
    qint64 start_ = -1;
    qint64 end_ = 0;
    QByteArray data_;
    int attempt_ = 0;
    QNetworkReply* reply_ = nullptr;
    QNetworkAccessManager* network_ = nullptr;
};
