// The upload queue: records are stored before they are sent and deleted only once the server
// has taken them, so a record survives a lost network or a killed process. Members of Win.
#include "app/Win.h"

#include "app/ServiceReply.h"

#include <QNetworkReply>
#include <QSqlQuery>
#include <QVariant>

void Win::Upload(int kind, const QByteArray& body, bool storeOnly)
{
    qint64 id = -1;
    QByteArray record;
    if (kind < 0) {
        record.append(char(109 - kind)).append(char(1)).append(lid_).append(cid_).append(body);
        QSqlQuery insert;
        insert.prepare(QStringLiteral("INSERT INTO uploads (body) VALUES (?)"));
        insert.addBindValue(record);
        if (insert.exec())
            id = insert.lastInsertId().toLongLong();
        if (storeOnly)
            return;
    } else {
        id = kind;
        record = body;
    }
    Post(record, ServiceReply::SmallCap, [id](const ServiceReply& reply) {
        // Only a 2xx means the server stored it: Qt reports no error for a redirect.
        if (!reply.Accepted() || id < 0)
            return;
        QSqlQuery remove;
        remove.prepare(QStringLiteral("DELETE FROM uploads WHERE id = ?"));
        remove.addBindValue(id);
        remove.exec();
    });
}

void Win::SendStored()
{
    QSqlQuery rows;
    if (!rows.exec(QStringLiteral("SELECT * FROM uploads")))
        return;
    while (rows.next())
        Upload(rows.value(0).toInt(), rows.value(1).toByteArray(), false);
}
