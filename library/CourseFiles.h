#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The files a library course keeps in its storage folder, known from its stored document: the
// cache files of its media items (both variants) and the pictures of its "data" folder. A folder
// may be shared with other courses or with the learner's own files, so nothing else in it is
// ever taken for the course's.
class CourseFiles {
public:
    // Names relative to the storage folder, each once: "<id>.kelo", "<id>L.kelo", "data/<picture>".
    static QStringList Names(const QJsonObject& info, const QJsonArray& data);
    // The names of a course of the library, read from its row; empty when it has no document.
    static QStringList Of(const QByteArray& lid, const QByteArray& cid);
    // The course's names that no other library course with the same storage folder names too.
    static QStringList Exclusive(const QByteArray& lid, const QByteArray& cid, const QString& folder);
    // Points a course at another storage folder; false when the database did not take it.
    static bool SetFolder(const QByteArray& lid, const QByteArray& cid, const QString& folder);
    // Whether a cache file holds the whole payload of its item.
    static bool Complete(const QString& path, qint64 payload);
    // Whether two folder paths name the same folder (after resolving links, when they exist).
    static bool SameFolder(const QString& a, const QString& b);
};
