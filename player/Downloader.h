#pragma once

#include "player/CacheWriter.h"
#include "player/Restarts.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVector>

#include <atomic>
#include <functional>
#include <mutex>

class QFile;
class TailFetch;
class QNetworkAccessManager;
class QNetworkReply;

// Appends the missing bytes of the playing item's cache file from the content network. Lives on
// a thread of its own; the decoder thread calls Prepare and polls the plain flags below.
class Downloader : public QObject {
    Q_OBJECT

public:
    struct Space {
        qint64 available = -1; // bytes; negative when unknown (no check then)
        QString volume;        // display name of the volume
    };

    // file is the shared cache file, fileMutex guards every seek, read, write and resize on it.
    Downloader(QFile& file, std::mutex& fileMutex);
    ~Downloader() override;

    void SetPrefix(const QString& prefix);
    // Called after every stored block (on the downloader thread).
    void SetAvailable(std::function<void()> available) { available_ = std::move(available); }
    // Free-space query of the volume holding a path; the default asks the file system.
    void SetSpace(std::function<Space(const QString& path)> space) { space_ = std::move(space); }
    // MiB missing, rounded up, when `missing` bytes do not fit in `available`, else -1.
    static int Shortfall(qint64 missing, qint64 available);

    // Decoder thread. True when playback may begin at once. Throws EX 581, 16 or 14.
    bool Prepare(const QString& name, qint64 payload, int mask);
    // Queued: create the network access manager on this object's thread.
    Q_INVOKABLE void Init();
    Q_INVOKABLE void Fetch();
    Q_INVOKABLE void Abort();
    void Received();
    void Finished(); // the current reply's end

    // The end of the file, fetched out of order for a reader that needs it early.
    TailFetch* Tail() const { return tail_; }

    QString Message() const;
    // What the last failed request says of a file not on disk yet: "DL Not Stored" with the host
    // and the reason (empty before any request failed).
    QString NotStored() const;
    QVector<int> Servers() const;
    QString Path() const;
    static QString Url(const QString& host, const QString& path, qint64 bytes, int attempt, int version);

    std::atomic<bool> busy{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> headerReady{false};
    std::atomic<int> error{0};
    std::atomic<qint64> bytes{0};
    std::atomic<int> version{3};
    std::atomic<int> attempt{0};
    // Where the host's file ended, short of the size the course names (-1: not met). What lies
    // on disk then is all there is: playback ends there instead of waiting for more.
    std::atomic<qint64> end{-1};
    // Every host was tried since the last answer and none answered at all (no connection, no
    // name, a time-out): what the file lacks cannot come for now.
    std::atomic<bool> offline{false};

private:
    void SetMessage(const QString& message);
    qint64 Complete() const;
    // Starts the file again from byte 0 for `cause`: at once the first time since the last
    // byte arrived; false when that was done already (the caller pauses as for a failure).
    bool Restart(Restarts::Cause cause);
    // The request of an attempt for the file from byte `bytes`: its URL, and the host string and
    // server list index it used (empty host when no server is left).
    QUrl Request(int attempt, qint64 bytes, QString* host = nullptr, int* index = nullptr,
                 int* n = nullptr) const;

    QFile& file_;
    std::mutex& fileMutex_;
    std::function<void()> available_;
    std::function<Space(const QString&)> space_;
    qint64 payload_ = 0;
    Restarts restarts_;
    std::atomic<int> unanswered_{0}; // requests in a row that got no answer at all

    mutable std::mutex mutex_; // prefix, path, message and server list
    QString prefix_;
    QString path_;
    QString message_;
    QString notStored_;
    QVector<int> servers_;

    QNetworkAccessManager* network_ = nullptr;
    QNetworkReply* reply_ = nullptr;
    QString fetchHost_; // of reply_, with its host index and the number of hosts
    int fetchIndex_ = 0;
    int fetchCount_ = 0;
    TailFetch* tail_ = nullptr;
    CacheWriter writer_;
};
