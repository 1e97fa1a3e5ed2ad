/*
 * Works on the courses table directly through Qt's default database connection, so a test can set
 * up and inspect library rows by itself, and drives a Win to open one. Add and AddFolder make the
 * course's folder on disk as well as its row; Read and Count report what is stored. The default
 * connection must be open before a row function is called.
 */
#include "CourseRows.h"

#include "app/CourseStore.h"
#include "app/Database.h"
#include "app/Win.h"
#include "course/WSide.h"

#include <QDir>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace CourseRows {

QString Add(const QByteArray& lid, const QByteArray& cid, const QJsonObject& info, const QJsonArray* data,
            qint64 sync)
{
    const QString folder =
        Database::StorageFolder() + QStringLiteral("test-") + QString::fromLatin1(cid.toHex());
    QDir().mkpath(folder);
    QSqlQuery query;
    query.prepare(QStringLiteral("INSERT INTO courses (lid, cid, info, data, path, sync, last) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    query.addBindValue(lid);
    query.addBindValue(cid);
    query.addBindValue(QJsonDocument(info).toJson(QJsonDocument::Compact));
    // Without a document the column is bound as a typed null, so it stays NULL; an empty array
    // would be stored as the text "[]" instead.
    query.addBindValue(data ? QVariant(QJsonDocument(*data).toJson(QJsonDocument::Compact))
                            : QVariant(QVariant::ByteArray));
    query.addBindValue(folder);
    query.addBindValue(sync);
    query.addBindValue(0);
    // A failed insert only warns and the folder is still returned, so a caller that must know
    // checks with Read or Count.
    if (!query.exec())
        qWarning("CourseRows::Add: %s", qPrintable(query.lastError().text()));
    return folder;
}

bool AddFolder(const DevServer::Course& course, const QString& folder, const QVariant& last)
{
    if (!QDir().mkpath(folder))
        return false;
    QSqlQuery query;
    query.prepare(QStringLiteral("INSERT INTO courses (lid, cid, path, last) VALUES (?, ?, ?, ?)"));
    query.addBindValue(course.lid);
    query.addBindValue(course.cid);
    query.addBindValue(folder);
    // The default argument is an invalid QVariant, which counts as null and is stored as NULL, not
    // 0.
    query.addBindValue(last.isNull() ? QVariant(QVariant::LongLong) : last);
    if (!query.exec()) {
        qWarning("CourseRows::AddFolder: %s", qPrintable(query.lastError().text()));
        return false;
    }
    CourseStore::SetAccess(course.lid, course.cid, course.access);
    return true;
}

Row Read(const QByteArray& lid, const QByteArray& cid)
{
    Row row;
    QSqlQuery query;
    query.prepare(
        QStringLiteral("SELECT info, data, sync, path, last FROM courses WHERE lid = ? AND cid = ?"));
    query.addBindValue(lid);
    query.addBindValue(cid);
    // A failed query and a missing row look the same to the caller: found stays false.
    if (!query.exec() || !query.next())
        return row;
    row.found = true;
    row.info = query.value(0).toByteArray();
    row.data = query.value(1);
    row.sync = query.value(2);
    row.path = query.value(3).toString();
    row.last = query.value(4);
    return row;
}

int Count()
{
    // COUNT(*) gives one row even for an empty table, so 0 means no courses and -1 a failed query.
    QSqlQuery query(QStringLiteral("SELECT COUNT(*) FROM courses"));
    return query.next() ? query.value(0).toInt() : -1;
}

bool Open(Win& win, const QByteArray& lid, const QByteArray& cid, int timeoutMs)
{
    win.Course(lid, cid, false);
    return QTest::qWaitFor([&win] { return !win.IsOpening() && win.Side()->isEnabled(); }, timeoutMs);
}

} // namespace CourseRows
