/*
 * Two version tables, header size and id offset, drive both building and checking a cache file's
 * header, so the two sides agree on the layout. Nothing here keeps state. Decoder adds the checked
 * size to its payload positions.
 */
#include "player/CacheFile.h"

#include "app/Build.h"
#include "player/EX.h"

#include <algorithm>

namespace CacheFile {

int HeaderSize(int version)
{
    switch (version) {
    case 0:
    case 2:
        return 186;
    case 1:
    case 3:
        return 184;
    default:
        return -1;
    }
}

int IdOffset(int version)
{
    switch (version) {
    case 1:
    case 3:
        return 13;
    case 2:
        return 15;
    // Version 0 lands here too: its size is known but it carries no id, so callers test for a
    // negative offset.
    default:
        return -1;
    }
}

QByteArray MakeHeader(int version, const QByteArray& id)
{
    const bool known = HeaderSize(version) >= 0;
    QByteArray header(known ? HeaderSize(version) : 184, '\0');
    header[0] = static_cast<char>(version);
    const int offset = known ? IdOffset(version) : 13;
    // Both lengths are capped alike, so the header never grows: a 5-byte id overwrites 5 zeros.
    if (offset >= 0)
        header.replace(offset, std::min(12, static_cast<int>(id.size())), id.left(12));
    return header;
}

Header CheckHeader(const QByteArray& head, const QByteArray& id)
{
    Header header;
    // Comes first to keep the reads below in range; the furthest ends at 15 + 12 = 27.
    if (head.size() < 184) {
        header.code = Code::CacheRead;
        header.sub = 99;
        return header;
    }
    // Unsigned, so byte 0xFF gives 255, not -1.
    header.version = static_cast<unsigned char>(head.at(0));
    header.size = HeaderSize(header.version);
    if (header.size < 0) {
        // A newer format still carries its item's id where versions 1 and 3 do; anything else
        // is a damaged file, which a new download mends and a new player would not.
        header.code = head.mid(13, 12) == id ? Code::UnknownVersion : Code::CacheDamaged;
        return header;
    }
    const int offset = IdOffset(header.version);
    if (offset >= 0 && head.mid(offset, 12) != id)
        header.code = Code::WrongItem;
    return header;
}

QString FileName(const QByteArray& id, bool low)
{
    // Decoder::OpenCache cuts five characters off the end, so the extension must keep that length.
    return QString::fromLatin1(id.toHex()) + (low ? QStringLiteral("L.kelo") : QStringLiteral(".kelo"));
}

QString MediaPrefix(const QByteArray& lid, const QString& access, const QByteArray& cid)
{
    return QLatin1Char('.') + Build::CdnDomain() + QLatin1Char('/') + QString::fromLatin1(lid.toHex()) +
           QLatin1Char('/') + access + QLatin1Char('/') + QString::fromLatin1(cid.toHex()) + QLatin1Char('/');
}

} // namespace CacheFile
