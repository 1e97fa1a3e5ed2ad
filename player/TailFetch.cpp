/*
 * Fetches a byte range at the end of a media file into memory, asking again after short or failed
 * answers. Want sets the range under mutex_ and queues Fetch on the object's own thread; Received
 * appends what arrives, and Finished either ends the work or schedules the next Fetch after a
 * pause. Read serves bytes from the same buffer while a request still runs.
 */
#include "player/TailFetch.h"

#include "app/ReplyBuffer.h"
#include "player/Restarts.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>

TailFetch::TailFetch(QObject* parent, UrlMaker url) : QObject(parent), url_(std::move(url)) {}

void TailFetch::Want(qint64 from, qint64 end)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (start_ >= 0 && start_ <= from && end_ == end)
            return;
        start_ = std::max<qint64>(from, 0);
        end_ = end;
        // Offsets into data_ count from start_, so bytes held for the old start cannot stay under
        // the new one.
        data_.clear();
    }
    // Set before the call is queued, so the fetch counts as under way even before Fetch has run.
    busy = true;
    QMetaObject::invokeMethod(this, &TailFetch::Fetch, Qt::QueuedConnection);
}

qint64 TailFetch::Read(qint64 pos, char* data, qint64 size)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (start_ < 0 || pos < start_ || pos >= start_ + data_.size())
        return 0;
    // Only what is held is copied: with start_ 1000 and 300 bytes held, a read of 100 at 1250
    // gives 50.
    const qint64 n = std::min<qint64>(size, start_ + data_.size() - pos);
    std::copy_n(data_.constData() + (pos - start_), n, data);
    return n;
}

qint64 TailFetch::Start() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return start_;
}

void TailFetch::AbortReply()
{
    if (!reply_)
        return;
    QNetworkReply* reply = reply_;
    reply_ = nullptr; // its end, reported during the abort, is no longer listened to
    reply->abort();
    reply->deleteLater();
}

void TailFetch::Drop()
{
    AbortReply();
    std::lock_guard<std::mutex> lock(mutex_);
    // This also ends a retry still waiting on its timer: Fetch finds the negative start and
    // returns without a request.
    start_ = -1;
    data_ = QByteArray();
    attempt_ = 0;
    busy = false;
}

void TailFetch::SetNetwork(QNetworkAccessManager* network)
{
    network_ = network;
}

void TailFetch::Fetch()
{
    AbortReply(); // a new start replaces the request under way
    qint64 offset = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (start_ < 0 || start_ + data_.size() >= end_ || !network_) {
            busy = false;
            return;
        }
        // A retry goes on behind the bytes already held: start_ 1000 with 300 bytes asks from
        // 1300.
        offset = start_ + data_.size();
    }
    QNetworkRequest request(url_(offset, attempt_));
    // Grows by a second every two attempts: 1000 ms for attempts 0 and 1, 2000 ms for 2 and 3, and
    // 20000 ms from attempt 38 on.
    request.setTransferTimeout(std::min(1000 * (attempt_ / 2 + 1), 20000));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    ++attempt_;
    reply_ = network_->get(request);
    ReplyBuffer::Limit(reply_, ReplyBuffer::Stream);
    connect(reply_, &QNetworkReply::readyRead, this, &TailFetch::Received);
    connect(reply_, &QNetworkReply::finished, this, &TailFetch::Finished);
}

void TailFetch::Received()
{
    QNetworkReply* reply = reply_;
    if (!reply || sender() != reply)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The body of an error or of a redirect, which is not followed here, must not land among the
    // file's bytes.
    if (reply->error() != QNetworkReply::NoError || status > 299)
        return;
    bool full = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const qint64 room = std::min(end_ - start_, kMax) - data_.size();
        data_.append(reply->read(std::max<qint64>(room, 0)));
        full = data_.size() >= end_ - start_ || data_.size() >= kMax;
    }
    // All there (a server that sends more is not listened to). Outside the lock: the abort
    // reports the end at once.
    if (full)
        reply->abort();
}

void TailFetch::Finished()
{
    QNetworkReply* reply = reply_;
    // A reply given up by AbortReply no longer matches reply_, so its end cannot schedule another
    // request.
    if (!reply || sender() != reply)
        return;
    reply_ = nullptr;
    reply->deleteLater();
    bool done = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done = start_ < 0 || start_ + data_.size() >= end_ || data_.size() >= kMax;
    }
    if (done) {
        busy = false;
        return;
    }
    // Unreachable host, an error status or a short answer: the next host after the growing
    // pause, as long as someone wants the tail (a stop drops it).
    QTimer::singleShot(100 * Restarts::PauseSteps(attempt_, 1), this, &TailFetch::Fetch);
}
