#include "app/ServiceReply.h"

#include <QVariant>

namespace {

const char* const CappedProperty = "serviceReplyCapped";

} // namespace

void ServiceReply::Cap(QNetworkReply* reply, qint64 cap)
{
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, cap](qint64 received, qint64 total) {
                         if ((received > cap || total > cap) && !reply->property(CappedProperty).toBool()) {
                             reply->setProperty(CappedProperty, true);
                             reply->abort();
                         }
                     });
}

ServiceReply ServiceReply::Take(QNetworkReply* reply)
{
    ServiceReply taken;
    taken.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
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
