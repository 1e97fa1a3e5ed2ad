#include "app/ServiceReply.h"

#include "app/Log.h"
#include "app/NetText.h"
#include "app/ReplyBuffer.h"

#include <QTimer>
#include <QVariant>

namespace {

const char* const CappedProperty = "serviceReplyCapped";
const char* const LimitedProperty = "serviceReplyLimited";

} // namespace

void ServiceReply::Cap(QNetworkReply* reply, qint64 cap)
{
    // The network thread pauses once it holds a byte past the cap, so the data it holds is
    // announced and seen here.
    ReplyBuffer::Limit(reply, cap + 1);
    const auto over = [reply, cap](qint64 received, qint64 total) {
        if ((received > cap || total > cap) && !reply->property(CappedProperty).toBool()) {
            reply->setProperty(CappedProperty, true);
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, over);
    // Nothing is read before the reply ends, so what is available is all it brought.
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
                     [reply, over] { over(reply->bytesAvailable(), -1); });
}

void ServiceReply::Limit(QNetworkReply* reply, int ms)
{
    auto* limit = new QTimer(reply);
    limit->setSingleShot(true);
    QObject::connect(limit, &QTimer::timeout, reply, [reply] {
        reply->setProperty(LimitedProperty, true);
        reply->abort();
    });
    limit->start(ms);
}

ServiceReply ServiceReply::Take(QNetworkReply* reply)
{
    ServiceReply taken;
    taken.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    taken.certificate = NetText::Certificate(reply);
    if (reply->property(CappedProperty).toBool()) {
        qCWarning(Log::Network, "%s%s: reply past its cap", qUtf8Printable(reply->url().host()),
                  qUtf8Printable(reply->url().path()));
        taken.error = QNetworkReply::UnknownContentError;
        return taken;
    }
    taken.error = reply->property(LimitedProperty).toBool() ? QNetworkReply::TimeoutError : reply->error();
    taken.wait = reply->rawHeader("x-wait");
    // The path only: the query and the body may carry codes and ids.
    if (!taken.Accepted())
        qCWarning(Log::Network, "%s%s answered %d (network error %d)", qUtf8Printable(reply->url().host()),
                  qUtf8Printable(reply->url().path()), taken.status, int(taken.error));
    if (reply->isOpen())
        taken.body = reply->readAll();
    return taken;
}

int ServiceReply::Wait() const
{
    if (wait.isNull())
        return 0;
    bool ok = false;
    const qint64 seconds = wait.trimmed().toLongLong(&ok);
    return ok && seconds >= 0 && seconds <= LongestWait ? static_cast<int>(seconds) : LongestWait;
}
