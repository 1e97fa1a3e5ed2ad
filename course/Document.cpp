#include "course/Document.h"

#include <QSet>

#include <cmath>
#include <limits>

namespace Doc {

int Int(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double d = value.toDouble();
    if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(d);
}

qint64 Int64(const QJsonValue& value)
{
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

QString Str(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    return v.isString() ? v.toString() : QString();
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

QVector<Entry> List(const QJsonArray& data, const QJsonObject& learner)
{
    QVector<Entry> entries;
    int segment = -1;
    int number = 0;
    int preq = -1;
    for (int i = 0; i < data.size(); ++i) {
        const QJsonObject element = data.at(i).toObject();
        const QString type = Str(element, QStringLiteral("type"));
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
        if (entry.kind == Kind::Exam) {
            entry.passed = Passed(learner, Str(element, QStringLiteral("_id")));
            if (Int(Obj(element, QStringLiteral("exam")), QStringLiteral("preq")) != 0)
                preq = entries.size();
        }
        entries.push_back(entry);
    }
    return entries;
}

int Seconds(const QJsonObject& element)
{
    const QString type = Str(element, QStringLiteral("type"));
    if (IsMedia(type))
        return Int(element, QStringLiteral("time")) / 1000;
    if (type == QLatin1String("exm"))
        return Int(Obj(element, QStringLiteral("exam")), QStringLiteral("time")) * 60;
    return Int(element, QStringLiteral("time")) * 60;
}

QString ReplaceImg(const QString& body, const QDir& dataFolder)
{
    QString out = body;
    return out.replace(QLatin1String("/img"), dataFolder.absolutePath());
}

bool SafeImageName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')))
        return false;
    const QStringList parts =
        QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}

namespace {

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
