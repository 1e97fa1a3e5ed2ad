/*
 * Sets a reply's read buffer at once and on each metaDataChanged, until the reply dies.
 */
#include "app/ReplyBuffer.h"

#include <QNetworkReply>

namespace ReplyBuffer {

void Limit(QNetworkReply* reply, qint64 bytes)
{
    reply->setReadBufferSize(bytes);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                     [reply, bytes] { reply->setReadBufferSize(bytes); });
}

} // namespace ReplyBuffer
