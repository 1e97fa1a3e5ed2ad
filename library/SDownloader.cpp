#include "library/SDownloader.h"

#include "app/Build.h"
#include "library/SDownloads.h"
#include "player/CacheFile.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStorageInfo>

namespace {

qint64 AvailableBytes(const QString& path)
{
    const QStorageInfo info(path);
    return info.isValid() ? info.bytesAvailable() : -1;
}

} // namespace

SDownloader::SDownloader(SDownloads* pane) : pane_(pane), probe_(AvailableBytes)
{
    moveToThread(this);
}

SDownloader::~SDownloader() = default;

void SDownloader::run()
{
    // Before the event loop, so that a Start the pane queued early never finds no file object.
    Init();
    exec();
    // The manager and the file belong to this thread: let them go here.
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
    QMetaObject::invokeMethod(
        pane, [pane, fraction, code, fileError, done] { pane->Reported(fraction, code, fileError, done); },
        Qt::QueuedConnection);
}

void SDownloader::End(double fraction, int code, int fileError)
{
    file_->close();
    // Busy is cleared before the report goes out, so that the pane, on receiving it, finds the
    // worker free and can start the next file at once.
    busy = false;
    Report(fraction, code, fileError, true);
}

void SDownloader::Start(const QString& address, const QString& path, int size)
{
    error_ = -1;
    fileError_ = 0;
    total_ = 0;
    address_ = address;
    file_->setFileName(path);
    // Unbuffered, so that a write that stores fewer bytes shows at once.
    if (!file_->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        const int error = file_->error();
        End(0, 2, error);
        return;
    }
    const qint64 present = file_->size();
    int version = 3;
    if (present > 0) {
        char first = 0;
        version = file_->read(&first, 1) == 1 ? static_cast<signed char>(first) : 0;
    }
    const int header = CacheFile::HeaderSize(version);
    if (header < 0) {
        // A first byte of no known format: there is no telling where the file ends.
        End(0, SDownloads::CodeVersion, 0);
        return;
    }
    version_ = version;
    total_ = header + static_cast<qint64>(size);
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
    reply_ = network_->get(QNetworkRequest(QUrl(url)));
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
    if (block_.isEmpty())
        block_.resize(131072);
    bool any = false;
    for (;;) {
        const qint64 n = reply_->read(block_.data(), block_.size());
        if (n <= 0)
            break;
        any = true;
        const qint64 at = file_->pos();
        const qint64 written = file_->write(block_.constData(), n);
        if (at == 0 && written > 0)
            version_ = static_cast<signed char>(block_.at(0));
        if (written != n) {
            // A full volume is not retried here: the pane tries again once there is room.
            error_ = Room(total_ - file_->pos()) ? 3 : 1;
            fileError_ = file_->error();
            // Arrives at Finished as a network failure; reply_ may be gone when abort returns.
            reply_->abort();
            return;
        }
    }
    if (any)
        Report(Fraction(), 0, 0, false);
}

void SDownloader::Finished(int version, int server, int attempt)
{
    if (!reply_)
        return;
    const QNetworkReply::NetworkError e = reply_->error();
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply_->deleteLater();
    reply_ = nullptr;

    // A resumed request names the layout the file holds, which after a restart from byte 0 is
    // the one the server sent then, not the one asked for.
    if (file_->pos() > 0)
        version = version_;
    // An unfollowed 3xx finishes without a network error in Qt 5, yet it is no data either.
    if (running && error_ != 1 && (e != QNetworkReply::NoError || status >= 300)) {
        if (status >= 300 && status <= 399) {
            Request(version, status - 300, 0);
            return;
        }
        if (status < 300) {
            const int steps = retrySteps_;
            for (int i = 0; i < steps && running; ++i)
                QThread::msleep(100);
            if (running) {
                Request(version, server, attempt + 1);
                return;
            }
        } else if (status == 400 && file_->resize(0) && file_->seek(0)) {
            Request(0, 0, 0);
            return;
        } else {
            error_ = status;
        }
    }
    const int fileError = error_ == 1 || error_ == 3 ? fileError_ : static_cast<int>(file_->error());
    End(Fraction(), error_, fileError);
}

void SDownloader::Abort()
{
    if (reply_)
        reply_->abort();
}
