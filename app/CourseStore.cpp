/*
 * Keeps one JSON record per course in the configs table, holding its learner record and access
 * segment. Each setter reads the whole record, replaces one entry and writes it back, so the other
 * entry survives. The getters read the table at each call, with no copy held in memory.
 */
#include "app/CourseStore.h"

#include "app/Database.h"

#include "player/CacheFile.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Two ids of 12 bytes give 4 + 24 + 24 = 52 characters. The ids need no separator as long as their
// length is fixed.
QString Key(const QByteArray& lid, const QByteArray& cid)
{
    return QStringLiteral("crs:") + QString::fromLatin1(lid.toHex()) + QString::fromLatin1(cid.toHex());
}

QJsonObject Read(const QByteArray& lid, const QByteArray& cid)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT val FROM configs WHERE key=?"));
    query.addBindValue(Key(lid, cid));
    // A failed query and a missing row both count as an empty record, so the getters return empty
    // values.
    if (!query.exec() || !query.next())
        return {};
    return QJsonDocument::fromJson(query.value(0).toByteArray()).object();
}

void Write(const QByteArray& lid, const QByteArray& cid, const QJsonObject& record)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("REPLACE INTO configs (key, val) VALUES (?, ?)"));
    query.addBindValue(Key(lid, cid));
    query.addBindValue(QJsonDocument(record).toJson(QJsonDocument::Compact));
    Database::Write(query);
}

} // namespace

namespace CourseStore {

QJsonObject Learner(const QByteArray& lid, const QByteArray& cid)
{
    return Read(lid, cid).value(QStringLiteral("learner")).toObject();
}

bool ValidAccess(const QString& access)
{
    static const QRegularExpression valid(QStringLiteral("^[0-9a-f]{32}$"));
    return valid.match(access).hasMatch();
}

QString Access(const QByteArray& lid, const QByteArray& cid)
{
    const QString access = Read(lid, cid).value(QStringLiteral("access")).toString();
    // Checked again on reading, so a damaged stored value counts as unknown and does not reach a
    // media path.
    return ValidAccess(access) ? access : QString();
}

void SetLearner(const QByteArray& lid, const QByteArray& cid, const QJsonObject& learner)
{
    // For a course without a record this starts from an empty object, and the write below creates
    // the row.
    QJsonObject record = Read(lid, cid);
    record.insert(QStringLiteral("learner"), learner);
    Write(lid, cid, record);
}

void SetAccess(const QByteArray& lid, const QByteArray& cid, const QString& access)
{
    if (!ValidAccess(access))
        return;
    QJsonObject record = Read(lid, cid);
    record.insert(QStringLiteral("access"), access);
    Write(lid, cid, record);
}

QString MediaPrefix(const QByteArray& lid, const QByteArray& cid)
{
    const QString access = Access(lid, cid);
    // Without this test a prefix would be built around an empty segment.
    return access.isEmpty() ? QString() : CacheFile::MediaPrefix(lid, access, cid);
}

void Forget(const QByteArray& lid, const QByteArray& cid)
{
    QSqlQuery query;
    // Removes the learner record and the access segment together; the courses row is not touched.
    query.prepare(QStringLiteral("DELETE FROM configs WHERE key=?"));
    query.addBindValue(Key(lid, cid));
    Database::Write(query);
}

} // namespace CourseStore
