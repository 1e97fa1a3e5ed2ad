#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// What the program keeps about a course besides its courses row: the learner record and the
// access segment of its media path, both sent by the course server. They live in the configs
// table under the key "crs:" + lid hex + cid hex as a compact JSON object
// {"access": "<32 hex>", "learner": {...}}, so the courses schema stays as it is and the
// download manager can compose a course's media path prefix without opening the course. The
// configuration loader skips these keys.
namespace CourseStore {

QJsonObject Learner(const QByteArray& lid, const QByteArray& cid);
// Whether the text is an access segment as the course server makes them (32 lower-case hex
// digits): it becomes part of every media URL path of the course.
bool ValidAccess(const QString& access);
QString Access(const QByteArray& lid, const QByteArray& cid);
void SetLearner(const QByteArray& lid, const QByteArray& cid, const QJsonObject& learner);
// Stores only a valid segment; any other leaves the stored one.
void SetAccess(const QByteArray& lid, const QByteArray& cid, const QString& access);
// The media path prefix handed to the engine; empty when the access segment is unknown.
QString MediaPrefix(const QByteArray& lid, const QByteArray& cid);
void Forget(const QByteArray& lid, const QByteArray& cid);

} // namespace CourseStore
