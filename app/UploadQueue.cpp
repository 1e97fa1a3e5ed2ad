// The upload queue: records are stored before they are sent and deleted only once the server
// has taken them, so a record survives a lost network or a killed process. What could not be
// sent is sent again after a growing delay and after any exchange with the course server that
// worked. Members of Win.
#include "app/Win.h"

#include "app/Backoff.h"
#include "app/CourseStore.h"
#include "app/Database.h"
#include "app/ServiceReply.h"

#include <QJsonArray>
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
        if (Database::Write(insert))
            id = insert.lastInsertId().toLongLong();
        if (storeOnly)
            return;
    } else {
        id = kind;
        record = body;
    }
    // A row is on one request at a time, so it is posted and deleted at most once per try.
    if (id >= 0)
        sending_.insert(id);
    uploadsWaiting_.append({id, record});
    SendNextUpload();
}

void Win::SendNextUpload()
{
    // One upload at a time, so uploads hold at most one connection to the course server and a
    // learner's own request (an activation, an exam check) never waits behind slow answers.
    if (uploading_ || uploadsWaiting_.isEmpty())
        return;
    const auto [id, record] = uploadsWaiting_.takeFirst();
    uploading_ = true;
    Post(record, ServiceReply::SmallCap, [this, id = id](const ServiceReply& reply) {
        uploading_ = false;
        sending_.remove(id);
        // Only a 2xx means the server stored it: Qt reports no error for a redirect.
        // Each record waiting is still tried once in this round, as when they went together.
        if (!reply.Accepted()) {
            if (id >= 0)
                uploadRetry_->Failed();
        } else if (id >= 0) {
            QSqlQuery remove;
            remove.prepare(QStringLiteral("DELETE FROM uploads WHERE id = ?"));
            remove.addBindValue(id);
            Database::Write(remove);
        }
        SendNextUpload();
    });
}

void Win::SendStored()
{
    QSqlQuery rows;
    if (!rows.exec(QStringLiteral("SELECT * FROM uploads")))
        return;
    while (rows.next()) {
        const qint64 id = rows.value(0).toLongLong();
        if (!sending_.contains(id))
            Upload(int(id), rows.value(1).toByteArray(), false);
    }
}

void Win::Reached()
{
    // The server answers again: what failed before goes now, not after the rest of its delay,
    // and a later failure waits the first delay again.
    const bool uploadsWait = uploadRetry_->Scheduled();
    const bool refreshWaits = offlineRetry_->Scheduled();
    uploadRetry_->Succeeded();
    if (uploadsWait)
        SendStored();
    if (refreshWaits) {
        offlineRetry_->Succeeded();
        QuietRefresh();
    }
}

QJsonObject Win::WithQueuedPasses(const QByteArray& lid, const QByteArray& cid, const QJsonObject& learner)
{
    // A pass is in the stored record from the moment it was queued (a failed result never is);
    // its record waits in the table until the server took it.
    const QJsonArray passed = CourseStore::Learner(lid, cid).value(QStringLiteral("exams")).toArray();
    QJsonArray exams = learner.value(QStringLiteral("exams")).toArray();
    QSqlQuery rows;
    if (passed.isEmpty() || !rows.exec(QStringLiteral("SELECT body FROM uploads")))
        return learner;
    const int before = exams.size();
    while (rows.next()) {
        const QByteArray record = rows.value(0).toByteArray();
        // Kind 111, format, lid, cid, then the exam id.
        if (record.size() < 38 || record[0] != char(111) || record.mid(2, 12) != lid ||
            record.mid(14, 12) != cid)
            continue;
        const QString id = QString::fromLatin1(record.mid(26, 12).toHex());
        if (passed.contains(id) && !exams.contains(id))
            exams.append(id);
    }
    if (exams.size() == before)
        return learner;
    QJsonObject merged = learner;
    merged.insert(QStringLiteral("exams"), exams);
    return merged;
}
