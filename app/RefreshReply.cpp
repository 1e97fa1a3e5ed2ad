#include "app/RefreshReply.h"

#include "course/Document.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

namespace {

// A document stamp from JSON, where numbers are doubles; one outside the range of qint64 (whose
// conversion is undefined) reads as 0.
qint64 Stamp(const QJsonValue& value)
{
    const double d = value.toDouble();
    if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return 0;
    return static_cast<qint64>(d);
}

} // namespace

RefreshReply RefreshReply::Parse(const QByteArray& body)
{
    RefreshReply reply;
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const QJsonObject crs = object.value(QStringLiteral("crs")).toObject();
    const QJsonValue info = crs.value(QStringLiteral("info"));
    const QJsonValue data = crs.value(QStringLiteral("data"));
    // A "crs" that is not a whole document would replace the stored one with nothing.
    if (info.isObject() && data.isArray()) {
        reply.hasCourse = true;
        // Kept and stored for good: no more than is ever read of it.
        reply.info = Doc::Bounded(info.toObject());
        reply.data = data.toArray();
        reply.sync = Stamp(crs.value(QStringLiteral("sync")));
    }
    const QJsonValue learner = object.value(QStringLiteral("learner"));
    reply.hasLearner = learner.isObject();
    reply.learner = learner.toObject();
    reply.access = object.value(QStringLiteral("access")).toString();
    return reply;
}
