#include "library/SDownloader.h"

#include "app/Build.h"
#include "app/Log.h"
#include "app/ReplyBuffer.h"
#include "library/SDownloads.h"
#include "player/CacheFile.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStorageInfo>

namespace {

// Moves followed at once before the retry delay applies to each further one: a host that
// moves the request in a loop would otherwise be asked again at full speed for good.
constexpr int FreeRedirects = 2;

qint64 AvailableBytes(const QString& path)
{
    const QStorageInfo info(path);
    return info.isValid() ? info.bytesAvailable() : -1;
}

} // namespace

SDownloader::SDownloader(SDownloads* pane) : pane_(pane), calls_(new CallQueue(this)), probe_(AvailableBytes)
{
    moveToThread(this);
}

SDownloader::~SDownloader()
{
    std::lock_guard<std::mutex> lock(ended_);
}

void SDownloader::run()
{
    // Before the event loop, so that a Start the pane queued early never finds no file object.
    Init();
    exec();
    // The manager and the file belong to this thread: let them go here.
    std::lock_guard<std::mutex> lock(ended_);
    if (reply_) {
        reply_->abort();
        reply_ = nullptr;
    }
    network_.reset();
    file_.reset();
}

void SDownloader::Init()
{
    network_ = std::make_unique<QNetworkAccessManager>();
    network_->setAutoDeleteReplies(true);
    network_->setTransferTimeout(30000);
    // 3xx answers name another host by number; they must reach Finished, not be followed.
    network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    file_ = std::make_unique<QFile>();
}

void SDownloader::SetSpaceProbe(SpaceProbe probe)
{
    std::lock_guard<std::mutex> lock(probeMutex_);
    probe_ = probe ? std::move(probe) : SpaceProbe(AvailableBytes);
}

qint64 SDownloader::Available(const QString& path)
{
    std::lock_guard<std::mutex> lock(probeMutex_);
    return probe_(path);
}

bool SDownloader::Room(qint64 needed)
{
    const qint64 available = Available(file_->fileName());
    return available < 0 || available >= needed;
}

double SDownloader::Fraction() const
{
    return total_ > 0 ? static_cast<double>(file_->pos()) / static_cast<double>(total_) : 0.0;
}

void SDownloader::Report(double fraction, int code, int fileError, bool done)
{
    SDownloads* pane = pane_;
    pane->calls_->Post(
        [pane, fraction, code, fileError, done] { pane->Reported(fraction, code, fileError, done); });
}

void SDownloader::End(double fraction, int code, int fileError)
{
    file_->close();
    // Busy is cleared before the report goes out, so that the pane, on receiving it, finds the
    // worker free and can start the next file at once.
    busy = false;
    Report(fraction, code, fileError, true);
}

void SDownloader::Start(const QString& address, const QString& path, qint64 size)
{
    error_ = -1;
    fileError_ = 0;
    fileFault_ = false;
    redirects_ = 0;
    restarts_ = Restarts();
    total_ = 0;
    size_ = size;
    address_ = address;
    file_->setFileName(path);
    // Unbuffered, so that a write that stores fewer bytes shows at once.
    if (!file_->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        const int error = file_->error();
        End(0, 2, error);
        return;
    }
    const qint64 present = file_->size();
    const int version = CacheWriter::ReadVersion(*file_, present, nullptr);
    writer_.Begin(present, version, size);
    if (writer_.Total() < 0) {
        // A first byte of no known format: there is no telling where the file ends.
        End(0, SDownloads::CodeVersion, 0);
        return;
    }
    total_ = writer_.Total();
    if (present >= total_) {
        End(1.0, 0, 0);
        return;
    }
    const double fraction = static_cast<double>(present) / static_cast<double>(total_);
    if (!file_->seek(present)) {
        const int error = file_->error();
        End(fraction, 2, error);
        return;
    }
    if (!Room(total_ - present)) {
        End(fraction, 1, 0);
        return;
    }
    Report(fraction, 0, 0, false);
    Request(version, 0, 0);
}

void SDownloader::Request(int version, int server, int attempt)
{
    if (!running) {
        // Stopped between queuing and now: nothing to fetch.
        End(Fraction(), error_, fileError_);
        return;
    }
    const QString url = QStringLiteral("%1://%2%3?r=%4&f=%5&v=%6&bytes=%7")
                            .arg(attempt % 2 == 0 ? QStringLiteral("http") : QStringLiteral("https"),
                                 Build::CdnHost(server), address_)
                            .arg(attempt)
                            .arg(version)
                            .arg(Build::BuildNumber)
                            .arg(file_->pos());
    restarts_.Begin(*file_, file_->pos(), nullptr);
    reply_ = network_->get(QNetworkRequest(QUrl(url)));
    ReplyBuffer::Limit(reply_, ReplyBuffer::Stream);
    connect(reply_, &QNetworkReply::readyRead, this, &SDownloader::Received);
    QNetworkReply* reply = reply_;
    connect(reply_, &QNetworkReply::finished, this, [this, reply, version, server, attempt] {
        if (reply == reply_)
            Finished(version, server, attempt);
    });
}

void SDownloader::Received()
{
    if (!running || !reply_ || reply_->error() != QNetworkReply::NoError)
        return;
    if (reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 300)
        return;
    // Spliced onto the wrong offset or another file, the cache file would look complete.
    if (!restarts_.Admit(*reply_, total_)) {
        if (restarts_.Spliced())
            reply_->abort();
        return;
    }
    const CacheWriter::Result result = writer_.Drain(*reply_, *file_, nullptr);
    if (writer_.Stored()) {
        total_ = writer_.Total();
        redirects_ = 0;
    }
    switch (result) {
    case CacheWriter::Result::Ok:
        break;
    case CacheWriter::Result::WriteFailed:
        // A full volume is not retried here: the pane tries again once there is room.
        error_ = Room(total_ - writer_.Present()) ? 3 : 1;
        fileError_ = file_->error();
        // Arrives at Finished as a network failure; reply_ may be gone when abort returns.
        reply_->abort();
        return;
    case CacheWriter::Result::TooLong:
    case CacheWriter::Result::BadVersion:
        // An error of the file: a body longer than the file, or a header of no known format.
        error_ = SDownloads::CodeVersion;
        fileFault_ = true;
        reply_->abort();
        return;
    }
    if (writer_.Stored())
        Report(Fraction(), 0, 0, false);
}

void SDownloader::Finished(int version, int server, int attempt)
{
    if (!reply_)
        return;
    // What waited for enough bytes to be checked is stored (or refused) now.
    if (!restarts_.Checked() && reply_->bytesAvailable() > 0)
        Received();
    if (!reply_)
        return;
    const QNetworkReply::NetworkError e = reply_->error();
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool success = e == QNetworkReply::NoError && status < 300;
    const bool whole = success && Restarts::Whole(*reply_, writer_.Present() - restarts_.Start());
    reply_->deleteLater();
    reply_ = nullptr;
    if (running && (e != QNetworkReply::NoError || status >= 300))
        qCWarning(Log::Downloads, "list: host %d answered %d (network error %d)", server, status, int(e));

    // A resumed request names the layout the file holds, which after a restart from byte 0 is
    // the one the server sent then, not the one asked for.
    if (writer_.Present() > 0)
        version = writer_.Version();
    const bool brought = writer_.Present() > restarts_.Start();
    if (brought)
        restarts_.Progress();
    if (running && error_ != 1 && !fileFault_ && writer_.Present() < total_) {
        if (restarts_.Spliced() || status == 400) {
            // 400: the host cannot serve from this offset.
            if (Restart(restarts_.Spliced() ? Restarts::Cause::NotContinued : Restarts::Cause::BadRequest)) {
                Request(0, 0, 0);
                return;
            }
        } else if (status >= 300 && status <= 399) {
            // A move straight after moves is a loop or a long chain: it waits as a failure does.
            if (++redirects_ <= FreeRedirects || WaitRetry()) {
                Request(version, status - 300, 0);
                return;
            }
        } else if (whole) {
            // All the host has, short of the size the course names: asking again brings nothing.
            error_ = SDownloads::CodeShort;
            fileFault_ = true;
        } else if (status < 300) {
            // Cut off, or a network failure: at once while it brings data, else after the delay.
            if ((success && brought) || WaitRetry()) {
                Request(version, server, success ? attempt : attempt + 1);
                return;
            }
        } else {
            error_ = status;
        }
    }
    const int fileError = error_ == 1 || error_ == 3 ? fileError_ : static_cast<int>(file_->error());
    End(Fraction(), error_, fileError);
}

bool SDownloader::Restart(Restarts::Cause cause)
{
    if (!restarts_.Discard(cause))
        return WaitRetry();
    if (file_->resize(0) && file_->seek(0)) {
        writer_.Begin(0, 3, size_);
        return true;
    }
    error_ = 3;
    fileError_ = file_->error();
    return false;
}

bool SDownloader::WaitRetry()
{
    qCInfo(Log::Downloads, "list: retry in %d ms", retrySteps_ * 100);
    return Restarts::Pause(retrySteps_, [this] { return bool(running); });
}

void SDownloader::Abort()
{
    if (reply_)
        reply_->abort();
}
