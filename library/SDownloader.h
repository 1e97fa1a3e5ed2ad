#pragma once

#include "app/CallQueue.h"
#include "player/CacheWriter.h"
#include "player/Restarts.h"

#include <QByteArray>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class SDownloads;

// The download list's worker: fills one queued cache file at a time on its own thread. The pane
// reaches it only through calls posted to Calls() and the two flags; it answers only through
// reports posted to the pane's queue, and never touches the database.
class SDownloader : public QThread {
    Q_OBJECT
public:
    explicit SDownloader(SDownloads* pane);
    ~SDownloader() override;

    // Set by the pane when it starts a file; cleared here once the file is closed again.
    std::atomic<bool> busy{false};
    // Set with busy; cleared by the pane to stop the current file.
    std::atomic<bool> running{false};

    // Runs what the pane posts on this worker's thread.
    CallQueue* Calls() const { return calls_; }

    void Start(const QString& address, const QString& path, qint64 size);
    void Request(int version, int server, int attempt);
    void Received();
    void Finished(int version, int server, int attempt);
    void Abort();

    // Bytes available to the user on the volume of a path, or -1 when unknown. Replaceable so
    // that tests can simulate a full disk.
    using SpaceProbe = std::function<qint64(const QString& path)>;
    void SetSpaceProbe(SpaceProbe probe);
    // What the probe says; callable from any thread.
    qint64 Available(const QString& path);
    // Number of 100 ms steps to wait before retrying after a network failure (150 = 15 s).
    void SetRetrySteps(int steps) { retrySteps_ = steps; }
    int RetryInterval() const { return retrySteps_ * 100; }

protected:
    void run() override;

private:
    void Init();
    void Report(double fraction, int code, int fileError, bool done);
    // Waits the retry delay while the worker runs; false when it was stopped meanwhile.
    bool WaitRetry();
    // Empties the file for `cause` at once the first time since the last byte arrived, else
    // waits the retry delay; false when the file could not be emptied or the worker stopped.
    bool Restart(Restarts::Cause cause);
    // Closes the file, lets go of it and sends the final report.
    void End(double fraction, int code, int fileError);
    double Fraction() const;
    // Whether the volume of the current file holds needed more bytes (true when unknown).
    bool Room(qint64 needed);

    SDownloads* pane_;
    CallQueue* calls_;
    // Held by the thread while it lets go of what it made, and by the destructor: the order
    // that QThread::wait gives, visible to ThreadSanitizer.
    std::mutex ended_;
    qint64 total_ = 0;
    qint64 size_ = 0; // payload bytes of the item
    int error_ = -1;
    // The file itself is at fault (its body ran past its end): the row ends, it is not retried.
    bool fileFault_ = false;
    // Moves answered in a row without data in between.
    int redirects_ = 0;
    Restarts restarts_;
    int fileError_ = 0;
    QString address_;
    std::unique_ptr<QNetworkAccessManager> network_;
    QNetworkReply* reply_ = nullptr;
    // Holds the format version of what the file holds: a restart from byte 0 takes the server's.
    CacheWriter writer_;
    std::unique_ptr<QFile> file_;
    std::mutex probeMutex_;
    SpaceProbe probe_;
    std::atomic<int> retrySteps_{150};
};
