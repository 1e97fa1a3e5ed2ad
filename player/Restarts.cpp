#include "player/Restarts.h"

#include <QNetworkReply>
#include <QRegularExpression>
#include <QThread>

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

bool Restarts::Continues(const QNetworkReply& reply, qint64 start, qint64 total)
{
    const QByteArray range = reply.rawHeader("Content-Range");
    if (!range.isEmpty()) {
        static const QRegularExpression form(QStringLiteral("^bytes\\s+(\\d+)-\\d+/(\\d+|\\*)$"));
        const QRegularExpressionMatch match = form.match(QString::fromLatin1(range).trimmed());
        bool ok = false;
        const qint64 first = match.hasMatch() ? match.captured(1).toLongLong(&ok) : -1;
        return ok && first == start;
    }
    bool known = false;
    const qint64 length = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    return !known || start == 0 || length <= total - start;
}

bool Restarts::Whole(const QNetworkReply& reply, qint64 stored)
{
    bool known = false;
    const qint64 length = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    return known && stored == length;
}

bool Restarts::Pause(int steps, const std::function<bool()>& go)
{
    for (int i = 0; i < steps && go(); ++i)
        QThread::msleep(100);
    return go();
}
