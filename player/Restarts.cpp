#include "player/Restarts.h"

#include "player/CacheFile.h"

#include <QFile>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>

void Restarts::Progress()
{
    discarded_ = 0;
}

bool Restarts::Discard(Cause cause)
{
    const unsigned bit = 1u << static_cast<unsigned>(cause);
    const bool first = (discarded_ & bit) == 0;
    discarded_ |= bit;
    return first;
}

void Restarts::Begin(QFile& file, qint64 start, std::mutex* lock)
{
    start_ = start;
    head_ = Head(file, start, lock);
    checked_ = false;
    spliced_ = false;
}

bool Restarts::Admit(QNetworkReply& reply, qint64 total)
{
    if (!checked_) {
        const Answer answer = Check(reply, start_, total, head_);
        if (answer == Answer::Undecided)
            return false;
        checked_ = true;
        spliced_ = answer == Answer::Spliced;
    }
    return !spliced_;
}

Restarts::Answer Restarts::Check(QNetworkReply& reply, qint64 start, qint64 total, const QByteArray& head)
{
    if (start == 0)
        return Answer::Continues;
    const QByteArray range = reply.rawHeader("Content-Range");
    if (!range.isEmpty()) {
        static const QRegularExpression form(QStringLiteral("^bytes\\s+(\\d+)-\\d+/(\\d+|\\*)$"));
        const QRegularExpressionMatch match = form.match(QString::fromLatin1(range).trimmed());
        bool ok = false;
        const qint64 first = match.hasMatch() ? match.captured(1).toLongLong(&ok) : -1;
        return ok && first == start ? Answer::Continues : Answer::Spliced;
    }
    bool known = false;
    const qint64 length = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && length > total - start)
        return Answer::Spliced;
    const int need = head.size();
    if (need == 0 || (known && length < need))
        return Answer::Continues;
    if (reply.bytesAvailable() < need)
        return reply.isRunning() ? Answer::Undecided : Answer::Continues;
    // A header is mostly zeros besides its version byte and the item id: the same bytes at the
    // start of the answer mean the host began at byte 0, with this item or another.
    const QByteArray first = reply.peek(need);
    const int id = CacheFile::IdOffset(static_cast<unsigned char>(head.at(0)));
    for (int i = 0; i < need; ++i) {
        if ((id < 0 || i < id || i >= id + 12) && first.at(i) != head.at(i))
            return Answer::Continues;
    }
    return Answer::Spliced;
}

QByteArray Restarts::Head(QFile& file, qint64 present, std::mutex* lock)
{
    std::unique_lock<std::mutex> guard =
        lock ? std::unique_lock<std::mutex>(*lock) : std::unique_lock<std::mutex>();
    const qint64 at = file.pos();
    char version = 0;
    if (present <= 0 || !file.seek(0) || file.read(&version, 1) != 1) {
        file.seek(at);
        return {};
    }
    const int size = CacheFile::HeaderSize(static_cast<unsigned char>(version));
    QByteArray head;
    if (size > 0 && present >= size && file.seek(0))
        head = file.read(size);
    file.seek(at);
    return head.size() == size ? head : QByteArray();
}

bool Restarts::Whole(const QNetworkReply& reply, qint64 stored)
{
    bool known = false;
    const qint64 length = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    return known && stored == length;
}

int Restarts::PauseSteps(int attempt, int hosts)
{
    return std::min(attempt / (2 * std::max(hosts, 1)), 9) * 2 + 2;
}

bool Restarts::Pause(int steps, const std::function<bool()>& go)
{
    for (int i = 0; i < steps && go(); ++i)
        QThread::msleep(100);
    return go();
}
