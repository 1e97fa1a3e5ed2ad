#pragma once

#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVector>

// The course document and learner record as the course server sends them. The readers here are
// the one place where the value conventions live: no key is mandatory, and a wrong type reads as
// 0, an empty string or an empty container.
namespace Doc {

// An exact 32-bit integer held in a JSON number; anything else (fractions, booleans, strings,
// null, a missing key) reads 0.
int Int(const QJsonValue& value);
int Int(const QJsonObject& object, const QString& key);
// An exact integer held in a JSON number, up to the 2^53 a double holds exactly (file sizes);
// anything else reads 0.
qint64 Int64(const QJsonValue& value);
// The longest text a field reads as: names, descriptions and the like MaxField characters, a
// text page's body MaxBody. The rest of a longer value is dropped, so that one value of a hostile
// document cannot grow the program (labels laid out over megabytes, copies into every row).
inline constexpr int MaxField = 4096;
inline constexpr int MaxBody = 1024 * 1024;
QString Str(const QJsonObject& object, const QString& key, int limit = MaxField);
// The object with every text in it (keys, and values in nested objects and arrays too) cut as
// Str cuts it, its shape kept: what is stored of a course's info is no more than is ever read.
QJsonObject Bounded(const QJsonObject& object, int limit = MaxField);
QJsonArray Arr(const QJsonObject& object, const QString& key);
QJsonObject Obj(const QJsonObject& object, const QString& key);
// The 12 bytes of a 24-hex-digit identifier; empty when the value is not one.
QByteArray Id(const QJsonObject& object, const QString& key = QStringLiteral("_id"));

enum class Kind { Segment, Media, Text, Exam };

// One row (or segment heading) of the content pane, as the listing pass yields it.
struct Entry {
    int index = 0; // position of the element in the item array
    Kind kind = Kind::Media;
    int number = 0;      // running number; 0 for segments
    int segment = -1;    // entry index of the segment holding this row, -1 for none
    int preq = -1;       // entry index of the prerequisite exam in force, -1 for none
    bool passed = false; // exams only: the learner record lists this exam as passed
};

bool IsMedia(const QString& type);

// Walks the item array once in display order: skipped elements (stat 0, media without servers)
// take no number, unknown types take a number but yield no entry.
QVector<Entry> List(const QJsonArray& data, const QJsonObject& learner);

// Whether the learner record's "exams" holds exactly this id string.
bool Passed(const QJsonObject& learner, const QString& examId);

// The longest duration a row shows: 99:59:59.
inline constexpr int MaxSeconds = 99 * 3600 + 59 * 60 + 59;
// A row's duration in seconds, 0 to MaxSeconds: media "time" counts milliseconds, text "time"
// and the exam rules' "time" count minutes.
int Seconds(const QJsonObject& element);

// The picture sources of a text body that begin with the folder "/img/" are pointed at the
// course's data folder (its absolute path); links, text and other paths ("/imgs") stay as
// written, so the learner's folder never shows in a link or in the text.
QString ReplaceImg(const QString& body, const QDir& dataFolder);

// The picture names an item array refers to ("img" and "imgs" of every object, descending into
// "items"), non-empty, each once, in document order; names SafeImageName refuses are left out.
QStringList Images(const QJsonArray& data);
// Whether a picture name from the server may name a file of the course's data folder: a plain
// file name that no file system reads as something else.
bool SafeImageName(const QString& name);
// The absolute path of a picture in the data folder; empty when the name is not safe.
QString PicturePath(const QDir& dataFolder, const QString& name);

} // namespace Doc
