#include "player/Downloader.h"

#include "app/Build.h"
#include "app/Log.h"
#include "app/NetText.h"
#include "app/ReplyBuffer.h"
#include "player/CacheFile.h"
#include "player/EX.h"
#include "player/TailFetch.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <algorithm>

namespace {

Downloader::Space VolumeSpace(const QString& path)
{
    // Asks about the directory, so the file need not exist yet; an invalid volume gives the
    // default -1, which turns the space check off.
    const QStorageInfo info(QFileInfo(path).absolutePath());
    if (!info.isValid())
        return {};
    return {info.bytesAvailable(), info.displayName()};
}

} // namespace

Downloader::Downloader(QFile& file, std::mutex& fileMutex)
    : file_(file), fileMutex_(fileMutex), space_(VolumeSpace)
{
    tail_ = new TailFetch(this, [this](qint64 offset, int attempt) {
        // Offsets here count from the start of the payload, requests from the start of the file,
        // so the current version's header is added.
        return Request(attempt, CacheFile::HeaderSize(version) + offset);
    });
}

Downloader::~Downloader() = default;

void Downloader::SetPrefix(const QString& prefix)
{
    // Takes effect at the next Prepare, which builds path_ from it.
    std::lock_guard<std::mutex> lock(mutex_);
    prefix_ = prefix;
}

QString Downloader::Message() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return message_;
}

QString Downloader::NotStored() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return notStored_;
}

void Downloader::SetMessage(const QString& message)
{
    std::lock_guard<std::mutex> lock(mutex_);
    message_ = message;
}

QVector<int> Downloader::Servers() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return servers_;
}

QString Downloader::Path() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return path_;
}

int Downloader::Shortfall(qint64 missing, qint64 available)
{
    if (available < 0 || missing <= available)
        return -1;
    // Rounded up: advice to free "0 MB" would leave the learner stuck.
    return static_cast<int>((missing - available + 1048575) / 1048576);
}

qint64 Downloader::Complete() const
{
    const int header = CacheFile::HeaderSize(version);
    return header < 0 ? -1 : payload_ + header;
}

bool Downloader::Prepare(const QString& name, qint64 payload, int mask)
{
    error = 0;
    attempt = 0;
    offline = false;
    unanswered_ = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        notStored_.clear();
    }
    stop = false;
    headerReady = false;
    end = -1;
    SetMessage(QString());
    payload_ = payload;
    restarts_ = Restarts();

    {
        std::lock_guard<std::mutex> lock(fileMutex_);
        bytes = file_.size();
    }
    const int first = CacheWriter::ReadVersion(file_, bytes, &fileMutex_);
    if (CacheFile::HeaderSize(first) < 0) {
        QByteArray head;
        {
            std::lock_guard<std::mutex> lock(fileMutex_);
            if (file_.seek(0))
                head = file_.read(CacheFile::MaxHeaderSize);
        }
        // The file is named by its item's id.
        const QByteArray id = QByteArray::fromHex(name.left(24).toLatin1());
        const int code = CacheFile::CheckHeader(head, id).code;
        throw EX{code == Code::UnknownVersion ? code : Code::CacheDamaged, 0, {}};
    }
    version = first;
    const qint64 complete = Complete();
    if (bytes >= complete) {
        headerReady = true;
        return true;
    }

    const qint64 missing = complete - bytes;
    const Space space = space_ ? space_(file_.fileName()) : Space();
    const int shortfall = Shortfall(missing, space.available);
    if (shortfall >= 0)
        throw EX{Code::DiskFull, shortfall, space.volume + QChar(0x200E)};

    QVector<int> servers;
    const int m = std::max(mask, 1);
    for (int i = 0; i < 10; ++i) {
        if (m & (1 << i))
            servers.push_back(i);
    }
    for (int k = servers.size() - 1; k >= 1; --k)
        std::swap(servers[k], servers[QRandomGenerator::global()->bounded(k + 1)]);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        servers_ = servers;
        path_ = prefix_ + name + QStringLiteral(".kelo");
    }
    busy = true;
    QMetaObject::invokeMethod(this, &Downloader::Fetch, Qt::QueuedConnection);

    const bool ready = version == 3 && bytes >= CacheFile::MaxHeaderSize;
    headerReady = ready;
    return ready;
}

void Downloader::Init()
{
    // Runs on this object's thread, where the manager must live to be used; Fetch calls it too, so
    // a repeated call does nothing.
    if (!network_) {
        network_ = new QNetworkAccessManager(this);
        tail_->SetNetwork(network_);
    }
}

QString Downloader::Url(const QString& host, const QString& path, qint64 bytes, int attempt, int version)
{
    return host + path +
           QStringLiteral("?bytes=%1&r=%2&f=%3&v=%4")
               .arg(bytes)
               .arg(attempt)
               .arg(version)
               .arg(Build::BuildNumber);
}

QUrl Downloader::Request(int attempt, qint64 bytes, QString* host, int* index, int* n) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (servers_.isEmpty())
        return {};
    const int count = servers_.size();
    const int i = attempt % count;
    // Each server has two hosts, and the second is tried after a full round of the list: servers
    // {4, 1} give 8, 2, 9, 3, then 8 again.
    const int number = 2 * servers_[i] + ((attempt / count) % 2);
    // The path begins with "." + the domain, so label + path is host name and path.
    const QString name = QStringLiteral("http://") + Build::CdnHost(number);
    if (host)
        *host = name;
    if (index)
        *index = i;
    if (n)
        *n = count;
    return QUrl(Url(name, path_, bytes, attempt, version));
}

void Downloader::Fetch()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (servers_.isEmpty() && !stop && !error)
            error = Code::NoServer;
        if (stop || error || servers_.isEmpty()) {
            busy = false;
            return;
        }
    }
    QString host;
    int index = 0;
    int n = 0;
    Init();
    QNetworkRequest request(Request(attempt, bytes, &host, &index, &n));
    request.setTransferTimeout(std::min(1000 * (attempt / (2 * n) + 1), 20000));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    ++attempt;
    restarts_.Begin(file_, bytes, &fileMutex_);
    writer_.Begin(bytes, version, payload_);
    QNetworkReply* reply = network_->get(request);
    ReplyBuffer::Limit(reply, ReplyBuffer::Stream);
    reply_ = reply;
    connect(reply, &QNetworkReply::readyRead, this, &Downloader::Received);
    // The reply's host in members, not in a lambda: Qt may let go of the connection on its
    // network thread, and a member-function connection carries nothing of ours to destroy there.
    fetchHost_ = host;
    fetchIndex_ = index;
    fetchCount_ = n;
    connect(reply, &QNetworkReply::finished, this, &Downloader::Finished);
}

// Set stop before queuing this; otherwise Finished takes the aborted reply for a failed one and
// tries again.
void Downloader::Abort()
{
    if (reply_)
        reply_->abort();
    tail_->Drop();
}

void Downloader::Received()
{
    QNetworkReply* reply = reply_;
    if (!reply)
        return;
    if (stop) {
        reply->abort();
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status > 299)
        return;
    // Spliced onto the wrong offset or another file, the cache file would look complete.
    if (!restarts_.Admit(*reply, Complete())) {
        if (restarts_.Spliced())
            reply->abort();
        return;
    }
    SetMessage(QString());
    const CacheWriter::Result result = writer_.Drain(*reply, file_, &fileMutex_);
    if (writer_.Stored()) {
        version = writer_.Version();
        bytes = writer_.Present();
    }
    if (result != CacheWriter::Result::Ok) {
        // A body longer than the file is an error of the file, as a header of no known format
        // is; what it brought past the end was not stored.
        error = result == CacheWriter::Result::WriteFailed  ? Code::CacheWrite
                : result == CacheWriter::Result::BadVersion ? Code::UnknownVersion
                                                            : Code::WrongItem;
        stop = true;
        reply->abort();
        return;
    }
    if (!writer_.Stored())
        return;
    // The header is read as soon as this is set, so wait for all of it (or for a file that is
    // complete while shorter).
    if (bytes >= std::min<qint64>(CacheFile::MaxHeaderSize, Complete()))
        headerReady = true;
    if (available_)
        available_();
}

void Downloader::Finished()
{
    QNetworkReply* reply = reply_;
    if (!reply)
        return;
    // Copies: the next request, which may start below, sets them anew.
    const QString host = fetchHost_;
    const int index = fetchIndex_;
    const int n = fetchCount_;
    // What waited for enough bytes to be checked is stored (or refused) now.
    if (!restarts_.Checked() && reply->bytesAvailable() > 0)
        Received();
    reply_ = nullptr;
    const QNetworkReply::NetworkError net = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    // The whole host name: the label and, from the path, the domain that follows it.
    const QString path = Path();
    const int slash = path.indexOf(QLatin1Char('/'));
    const QString name = host.mid(host.indexOf(QLatin1String("//")) + 2) + path.left(std::max(slash, 0));
    const QString reason = NetText::Reason(net, status);
    if (net != QNetworkReply::NoError || status >= 300) {
        // Before offline is set: the reader that sees it reads this.
        std::lock_guard<std::mutex> lock(mutex_);
        notStored_ = tr("DL Not Stored %1 %2.").arg(name, reason);
    }
    unanswered_ = status == 0 && net != QNetworkReply::NoError ? unanswered_ + 1 : 0;
    offline = unanswered_ >= std::max(n, 1);
    if (!stop && (net != QNetworkReply::NoError || status >= 300))
        qCWarning(Log::Downloads, "player: %s answered %d (network error %d)", qUtf8Printable(host), status,
                  int(net));

    if (bytes > restarts_.Start())
        restarts_.Progress();
    if (restarts_.Spliced() && !stop) {
        if (Restart(Restarts::Cause::NotContinued))
            return;
    } else if (stop || (net == QNetworkReply::NoError && status < 300)) {
        // A success that ended before the file is complete asks for the rest again at once when
        // it brought data, or after the usual pause when it brought none.
        const qint64 complete = Complete();
        if (stop || complete < 0 || bytes >= complete) {
            busy = false;
            return;
        }
        if (Restarts::Whole(*reply, bytes - restarts_.Start())) {
            // All the host has, short of the size the course names: asking again brings nothing.
            // A file shorter than its header is then read as it is, and fails as such.
            end = bytes.load();
            headerReady = true;
            busy = false;
            if (available_)
                available_();
            return;
        }
        if (bytes > restarts_.Start()) {
            Fetch();
            return;
        }
    } else if (status >= 300 && status <= 399) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (index >= 0 && index < servers_.size())
                servers_.remove(index);
        }
        Fetch();
        return;
    } else if (status == 500 || status == 400) {
        // 500: the host wants a fresh copy; 400: it cannot serve from this offset.
        if (Restart(status == 500 ? Restarts::Cause::ServerError : Restarts::Cause::BadRequest))
            return;
    } else if (status > 500) {
        error = status;
        busy = false;
        return;
    }

    const int w = Restarts::PauseSteps(attempt, n);
    // Until the header is here the learner waits on this download alone: say why at once.
    if (w > 10 || !headerReady)
        SetMessage(headerReady ? tr("DL Failed %1 %2.").arg(name, reason) : NotStored());
    qCInfo(Log::Downloads, "player: retry in %d ms", w * 100);
    Restarts::Pause(w, [this] { return !stop; });
    Fetch();
}

bool Downloader::Restart(Restarts::Cause cause)
{
    if (!restarts_.Discard(cause))
        return false;
    bool truncated = false;
    {
        std::lock_guard<std::mutex> lock(fileMutex_);
        version = 3;
        bytes = 0;
        truncated = file_.resize(0);
    }
    if (truncated) {
        Fetch();
        return true;
    }
    error = Code::CacheWrite;
    busy = false;
    return true;
}
