#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <mutex>

class QFile;
class QIODevice;

// The receive step both downloaders share: what a reply brought is appended to the cache file
// at the end of what it holds, the format version is read from the first byte (unsigned), and
// nothing is ever written past the whole file (the version's header + the item's payload).
class CacheWriter {
public:
    enum class Result {
        Ok,          // everything available was stored (possibly nothing)
        TooLong,     // the reply brought more than the whole file; the extra bytes were dropped
        BadVersion,  // the first byte names no known format: nothing tells where the file ends
        WriteFailed, // the file took fewer bytes than given
    };

    // The format version a cache file of `size` bytes holds: its first byte read unsigned, 3
    // for an empty file, 0 when the byte cannot be read. `lock` (may be null) guards the file.
    static int ReadVersion(QFile& file, qint64 size, std::mutex* lock);

    // What the file holds now, and the payload size of the item.
    void Begin(qint64 present, int version, qint64 payload);
    // Moves what `source` has ready into `file`; `lock` (may be null) guards each seek and write.
    Result Drain(QIODevice& source, QFile& file, std::mutex* lock);

    qint64 Present() const { return present_; }
    int Version() const { return version_; }
    // Header + payload of the file; -1 while the version is unknown.
    qint64 Total() const;
    // Whether the last Drain stored any byte.
    bool Stored() const { return stored_; }

private:
    qint64 present_ = 0;
    int version_ = 3;
    qint64 payload_ = 0;
    bool stored_ = false;
    // Received data is copied through this one buffer: reading all that arrived into a new
    // array each time cost a large allocation, its page faults and its release per chunk.
    QByteArray block_;
};
