#pragma once

#include <QByteArray>
#include <QString>

// Rules of the media cache file ("<24 hex id>[L].kelo"): a server-made header followed by the
// media payload. One table of header sizes serves the writers (how many bytes make a file
// complete) and the reader (where the payload starts).
namespace CacheFile {

// Header size for a format version 0..3; -1 for any other version.
int HeaderSize(int version);

// The largest header of any known version: enough bytes to read and check every header.
inline constexpr int MaxHeaderSize = 186;

// Offset of the 12-byte item id inside the header; -1 when the version carries none.
int IdOffset(int version);

// A header of the given version as the content network sends it: the version byte, the item id
// at its offset, zeros elsewhere, HeaderSize(version) bytes in all. A version the player does
// not know (what a newer server might send) gets 184 bytes with the id at 13.
QByteArray MakeHeader(int version, const QByteArray& id);

// What the reader learns from the first bytes of a cache file about to be played.
struct Header {
    // 0, or the engine's failure: 12 (shorter than 184 bytes, sub 99), 581 (a newer format with
    // the item's id at 13), 16 (no known format), 15 (another item's id)
    int code = 0;
    int sub = 0;
    int version = -1;
    int size = -1; // header size of the version
};

// Checks the first (up to 186) bytes of a cache file against the item id it should carry.
Header CheckHeader(const QByteArray& head, const QByteArray& id);

// "<24 lower-case hex digits of id>" + ("L" when low) + ".kelo".
QString FileName(const QByteArray& id, bool low);

// The media path prefix of a course: "." + content domain + "/" + lid hex + "/" + access + "/"
// + cid hex + "/". Host label and prefix together form the host name and path of a media URL.
QString MediaPrefix(const QByteArray& lid, const QString& access, const QByteArray& cid);

} // namespace CacheFile
