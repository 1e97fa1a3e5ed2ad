// Placeholder until the course document helpers land.
#include "course/MediaItem.h"

#include "app/Config.h"

MediaItem MediaItem::FromJson(const QJsonObject&) { return {}; }

bool MediaItem::UseLow() const { return Config::Get().vlow && size[1] != 0; }
