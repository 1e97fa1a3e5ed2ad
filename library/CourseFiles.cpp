/*
 * Works out which files belong to a course from the info and data JSON in its courses row, without
 * listing the folder on disk. Names builds the list, Of feeds it from one row, and Exclusive takes
 * away what other rows with the same folder also name. Nothing is cached, so each call sees the
 * database as it is at that moment.
 */
#include "library/CourseFiles.h"

#include "app/Database.h"
#include "course/Document.h"
#include "player/CacheFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

namespace {

QStringList FromRow(const QVariant& info, const QVariant& data)
{
    // A column that does not parse as JSON becomes an empty object or array and simply adds no
    // names.
    return CourseFiles::Names(QJsonDocument::fromJson(info.toByteArray()).object(),
                              QJsonDocument::fromJson(data.toByteArray()).array());
}

QString Canonical(const QString& path)
{
    const QFileInfo info(path);
    // The canonical path is empty when nothing exists there, so a missing folder is compared by
    // its absolute path instead.
    const QString resolved = info.canonicalFilePath();
    return QDir::cleanPath(resolved.isEmpty() ? info.absoluteFilePath() : resolved);
}

} // namespace

QStringList CourseFiles::Names(const QJsonObject& info, const QJsonArray& data)
{
    QStringList names;
    QSet<QString> seen;
    const auto add = [&](const QString& name) {
        if (!seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    };
    for (const QJsonValue& value : data) {
        const QJsonObject element = value.toObject();
        if (!Doc::IsMedia(Doc::Str(element, QStringLiteral("type"))))
            continue;
        const QByteArray id = Doc::Id(element);
        // Without a proper id the names would be ".kelo" and "L.kelo", files of no item.
        if (id.size() != 12)
            continue;
        // Both variants are listed whether or not they were ever downloaded; callers check the
        // disk.
        add(CacheFile::FileName(id, false));
        add(CacheFile::FileName(id, true));
    }
    const QString cover = Doc::Str(info, QStringLiteral("img"));
    QStringList pictures = Doc::Images(data);
    if (Doc::SafeImageName(cover))
        pictures.prepend(cover);
    // The separator is unified before the duplicate check, so "a\b.png" and "a/b.png" both become
    // "data/a/b.png" and count once. The replace works on a copy because it changes the string in
    // place.
    for (const QString& picture : qAsConst(pictures))
        add(QStringLiteral("data/") + QString(picture).replace(QLatin1Char('\\'), QLatin1Char('/')));
    return names;
}

QStringList CourseFiles::Of(const QByteArray& lid, const QByteArray& cid)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT info, data FROM courses WHERE lid = ? AND cid = ?"));
    query.addBindValue(lid);
    query.addBindValue(cid);
    // A failed query and a missing row look the same to the caller: no names.
    if (!query.exec() || !query.next())
        return {};
    return FromRow(query.value(0), query.value(1));
}

QStringList CourseFiles::Exclusive(const QByteArray& lid, const QByteArray& cid, const QString& folder)
{
    QStringList own = Of(lid, cid);
    if (own.isEmpty())
        return own;
    QSet<QString> others;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT lid, cid, path, info, data FROM courses"));
    if (query.exec()) {
        while (query.next()) {
            // The course's own row has to be passed over, or each of its names would count as
            // shared.
            if (query.value(0).toByteArray() == lid && query.value(1).toByteArray() == cid)
                continue;
            if (!SameFolder(query.value(2).toString(), folder))
                continue;
            const QStringList names = FromRow(query.value(3), query.value(4));
            for (const QString& name : names)
                others.insert(name.toLower());
        }
    }
    QStringList exclusive;
    for (const QString& name : qAsConst(own)) {
        // Compared without case: on Windows the two names are one file.
        if (!others.contains(name.toLower()))
            exclusive.append(name);
    }
    return exclusive;
}

bool CourseFiles::SetFolder(const QByteArray& lid, const QByteArray& cid, const QString& folder)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("UPDATE courses SET path = ? WHERE lid = ? AND cid = ?"));
    // Values bind by position, so the folder comes first, as in the SET clause.
    query.addBindValue(folder);
    query.addBindValue(lid);
    query.addBindValue(cid);
    return Database::Write(query);
}

bool CourseFiles::Complete(const QString& path, qint64 payload)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    char first = 0;
    // Only the first byte is needed, since it decides the header length. An empty file gives -1
    // and is never complete.
    const int header =
        file.read(&first, 1) == 1 ? CacheFile::HeaderSize(static_cast<signed char>(first)) : -1;
    // With a header of 184 bytes and a payload of 1000, a file passes from 1184 bytes on; a longer
    // one passes too.
    return header >= 0 && file.size() >= header + payload;
}

bool CourseFiles::SameFolder(const QString& a, const QString& b)
{
    // An empty path names no folder, so even two empty ones do not match.
    if (a.isEmpty() || b.isEmpty())
        return false;
    return Canonical(a) == Canonical(b);
}
