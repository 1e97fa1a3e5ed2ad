#include "app/ServiceReply.h"

#include "app/NetText.h"
#include "app/ReplyBuffer.h"

#include <QVariant>

namespace {

const char* const CappedProperty = "serviceReplyCapped";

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

ServiceReply ServiceReply::Take(QNetworkReply* reply)
{
    ServiceReply taken;
    taken.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    taken.certificate = NetText::Certificate(reply);
    if (reply->property(CappedProperty).toBool()) {
        taken.error = QNetworkReply::UnknownContentError;
        return taken;
    }
    taken.error = reply->error();
    taken.wait = reply->rawHeader("x-wait");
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
