/*
 * Reads course data held as JSON and turns it into checked values, a flat list of entries and
 * picture names. The small typed readers answer a missing or wrongly typed field with zero or an
 * empty value, so the functions built on them can chain lookups without testing each step. List
 * walks the elements once and links each entry to its segment and prerequisite exam by position.
 * Picture names go through one file name check, both when a path is built and when names are
 * collected from nested items.
 */
#include "course/Document.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Doc {

// Rejects rather than rounds: 3.5 gives 0, not 3, and so does a number outside the int range.
int Int(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double d = value.toDouble();
    // The range is tested before the cast because converting an out-of-range double to an integer
    // is undefined behaviour.
    if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(d);
}

qint64 Int64(const QJsonValue& value)
{
    // Beyond this size a double no longer holds every whole number: 2^53 + 1 would read as 2^53,
    // so larger values count as 0.
    constexpr double Exact = 9007199254740992.0; // 2^53
    if (!value.isDouble())
        return 0;
    const double d = value.toDouble();
    if (!std::isfinite(d) || d != std::trunc(d) || d < -Exact || d > Exact)
        return 0;
    return static_cast<qint64>(d);
}

int Int(const QJsonObject& object, const QString& key)
{
    return Int(object.value(key));
}

namespace {

QString Cut(const QString& text, int limit)
{
    if (text.size() <= limit)
        return text;
    // Not within a surrogate pair: a half character would show as a stray mark.
    return text.left(limit > 0 && text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit);
}

// Recurses together with Bounded through nested objects and arrays. The limit holds for each
// string by itself; the number of elements and the depth stay as they are.
QJsonValue BoundedValue(const QJsonValue& value, int limit)
{
    if (value.isString())
        return Cut(value.toString(), limit);
    if (value.isObject())
        return Bounded(value.toObject(), limit);
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue& element : value.toArray())
            array.append(BoundedValue(element, limit));
        return array;
    }
    return value;
}

} // namespace

QString Str(const QJsonObject& object, const QString& key, int limit)
{
    const QJsonValue v = object.value(key);
    return v.isString() ? Cut(v.toString(), limit) : QString();
}

// Keys are cut as well as values, so two keys that agree in their first limit characters end up as
// one, and the later one in iteration order wins.
QJsonObject Bounded(const QJsonObject& object, int limit)
{
    QJsonObject bounded;
    for (auto i = object.begin(); i != object.end(); ++i)
        bounded.insert(Cut(i.key(), limit), BoundedValue(i.value(), limit));
    return bounded;
}

QJsonArray Arr(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    return v.isArray() ? v.toArray() : QJsonArray();
}

QJsonObject Obj(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    return v.isObject() ? v.toObject() : QJsonObject();
}

// Turns 24 hex digits into 12 bytes; anything else gives an empty array. The digits are checked
// first because fromHex skips invalid characters and would return a shorter id.
QByteArray Id(const QJsonObject& object, const QString& key)
{
    const QString hex = Str(object, key);
    if (hex.size() != 24)
        return {};
    for (const QChar c : hex) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return {};
    }
    return QByteArray::fromHex(hex.toLatin1());
}

bool IsMedia(const QString& type)
{
    return type == QLatin1String("vid") || type == QLatin1String("aud");
}

bool Passed(const QJsonObject& learner, const QString& examId)
{
    const QJsonArray exams = Arr(learner, QStringLiteral("exams"));
    for (const QJsonValue& v : exams) {
        if (v.isString() && v.toString() == examId)
            return true;
    }
    return false;
}

// An entry's index is a position in data, while segment and preq are positions in the returned
// list, -1 for none. For a segment, a hidden video, an exam with preq set and a text, the text
// gets index 3, number 2, segment 0 and preq 1.
QVector<Entry> List(const QJsonArray& data, const QJsonObject& learner)
{
    QVector<Entry> entries;
    int segment = -1;
    int number = 0;
    int preq = -1;
    for (int i = 0; i < data.size(); ++i) {
        const QJsonObject element = data.at(i).toObject();
        const QString type = Str(element, QStringLiteral("type"));
        // A missing stat also reads as 0 and hides the element, which then takes no number.
        if (Int(element, QStringLiteral("stat")) == 0)
            continue;
        if (IsMedia(type) && Arr(element, QStringLiteral("cdn")).isEmpty())
            continue;
        Entry entry;
        entry.index = i;
        if (type == QLatin1String("seg")) {
            entry.kind = Kind::Segment;
            segment = entries.size();
            entries.push_back(entry);
            continue;
        }
        // Counted before the type is known: an element of an unknown type gets no entry but uses
        // up a number, so the next one skips ahead.
        ++number;
        if (IsMedia(type))
            entry.kind = Kind::Media;
        else if (type == QLatin1String("txt") || type == QLatin1String("dls"))
            entry.kind = Kind::Text;
        else if (type == QLatin1String("exm"))
            entry.kind = Kind::Exam;
        else
            continue;
        entry.number = number;
        entry.segment = segment;
        entry.preq = preq;
        // The exam keeps the prerequisite set before it and becomes the one for later entries. The
        // list's size is the exam's own position only because it is read before the push.
        if (entry.kind == Kind::Exam) {
            entry.passed = Passed(learner, Str(element, QStringLiteral("_id")));
            if (Int(Obj(element, QStringLiteral("exam")), QStringLiteral("preq")) != 0)
                preq = entries.size();
        }
        entries.push_back(entry);
    }
    return entries;
}

// Media times are in milliseconds and lose the fraction, 90500 giving 90; an exam's time and the
// others' are in minutes.
int Seconds(const QJsonObject& element)
{
    const QString type = Str(element, QStringLiteral("type"));
    qint64 seconds = 0;
    if (IsMedia(type))
        seconds = Int(element, QStringLiteral("time")) / 1000;
    else if (type == QLatin1String("exm"))
        seconds = qint64(Int(Obj(element, QStringLiteral("exam")), QStringLiteral("time"))) * 60;
    else
        seconds = qint64(Int(element, QStringLiteral("time"))) * 60;
    // Minutes from the server overflow 32 bits as seconds; a negative time reads as none.
    return int(std::clamp<qint64>(seconds, 0, MaxSeconds));
}

// Only the "/img/" is replaced, as group 1 puts back the text before it: with the folder /data,
// src="/img/a.png" becomes src="/data/a.png".
QString ReplaceImg(const QString& body, const QDir& dataFolder)
{
    // The src attribute of an img tag, quoted or not, up to the "/img/" it begins with.
    static const QRegularExpression source(QStringLiteral("(<img\\b[^>]*?\\ssrc\\s*=\\s*[\"']?)/img/"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString folder = dataFolder.absolutePath() + QLatin1Char('/');
    QString out;
    int done = 0;
    for (auto it = source.globalMatch(body); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += body.midRef(done, match.capturedStart() - done);
        out += match.captured(1);
        out += folder;
        done = match.capturedEnd();
    }
    // Without a match done is still 0, and the body comes back whole.
    return out + body.midRef(done);
}

bool SafeImageName(const QString& name)
{
    // A plain file name of the data folder, and one that every file system takes as itself:
    // no separators, no parent, no NUL or other control character (cut short by the system),
    // none of the characters or device names Windows reserves, no trailing dot or space (which
    // Windows drops, so that "CON." opens the console).
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\:*?\"<>|").contains(c))
            return false;
    }
    // The name counts as reserved with an extension or spaces before it too: "nul.txt" and "COM1
    // .png" are refused, "console.png" passes.
    static const QRegularExpression reserved(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9\\x{b9}\\x{b2}\\x{b3}]|LPT[0-9\\x{b9}\\x{b2}\\x{b3}]|"
                       "CONIN\\$|CONOUT\\$) *(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    return !reserved.match(name).hasMatch();
}

// The check must come first, since absoluteFilePath returns an absolute name unchanged, outside
// the folder. A refused name gives a null string.
QString PicturePath(const QDir& dataFolder, const QString& name)
{
    return SafeImageName(name) ? dataFolder.absoluteFilePath(name) : QString();
}

namespace {

// The recursion shares names and seen, so a name is listed once however deep it recurs, in the
// order first met: img, then imgs, then the nested items.
void Walk(const QJsonArray& array, QStringList& names, QSet<QString>& seen)
{
    const auto add = [&](const QJsonValue& v) {
        if (!v.isString())
            return;
        const QString name = v.toString();
        if (!SafeImageName(name) || seen.contains(name))
            return;
        seen.insert(name);
        names.push_back(name);
    };
    for (const QJsonValue& v : array) {
        if (!v.isObject())
            continue;
        const QJsonObject object = v.toObject();
        add(object.value(QStringLiteral("img")));
        const QJsonArray imgs = Arr(object, QStringLiteral("imgs"));
        for (const QJsonValue& img : imgs)
            add(img);
        const QJsonValue items = object.value(QStringLiteral("items"));
        if (items.isArray())
            Walk(items.toArray(), names, seen);
    }
}

} // namespace

QStringList Images(const QJsonArray& data)
{
    QStringList names;
    QSet<QString> seen;
    Walk(data, names, seen);
    return names;
}

} // namespace Doc
