/*
 * Reads a video or audio element into a MediaItem and picks between its two variants: in size and
 * cdn, index 0 is the normal one and index 1 the low one.
 */
#include "course/MediaItem.h"

#include "app/Config.h"
#include "course/Document.h"

MediaItem MediaItem::FromJson(const QJsonObject& element)
{
    MediaItem item;
    item.id = Doc::Id(element);
    item.name = Doc::Str(element, QStringLiteral("name"));
    item.audio = Doc::Str(element, QStringLiteral("type")) == QLatin1String("aud");
    item.img = Doc::Str(element, QStringLiteral("img"));
    const QJsonArray size = Doc::Arr(element, QStringLiteral("size"));
    const QJsonArray cdn = Doc::Arr(element, QStringLiteral("cdn"));
    for (int i = 0; i < 2; ++i) {
        // QJsonArray::at() gives an undefined value past the end, so a short or empty array needs
        // no bounds check.
        item.size[i] = Doc::Int64(size.at(i));
        item.cdn[i] = Doc::Int(cdn.at(i));
    }
    // Whole-number division drops the rest: 61999 becomes 61 seconds.
    item.duration = Doc::Int(element, QStringLiteral("time")) / 1000;
    const QJsonArray chapters = Doc::Arr(element, QStringLiteral("items"));
    for (const QJsonValue& v : chapters) {
        const QJsonObject chapter = v.toObject();
        item.chapters.push_back(
            {Doc::Str(chapter, QStringLiteral("name")), Doc::Int(chapter, QStringLiteral("time"))});
    }
    return item;
}

bool MediaItem::UseLow() const
{
    return Config::Get().vlow && size[1] != 0;
}
