/*
 * Appends what a device has ready to a cache file and stops at the file's full length. Begin must
 * set the present size, version and payload first; Drain then goes on from present_, taking the
 * version from the first byte when the file is empty. Total turns that version into the length
 * that limits the writes.
 */
#include "player/CacheWriter.h"

#include "player/CacheFile.h"

#include <QFile>

#include <algorithm>

namespace {

constexpr int BlockSize = 131072;

} // namespace

int CacheWriter::ReadVersion(QFile& file, qint64 size, std::mutex* lock)
{
    if (size <= 0)
        return 3;
    std::unique_lock<std::mutex> guard =
        lock ? std::unique_lock<std::mutex>(*lock) : std::unique_lock<std::mutex>();
    char c = 0;
    return file.seek(0) && file.read(&c, 1) == 1 ? static_cast<unsigned char>(c) : 0;
}

void CacheWriter::Begin(qint64 present, int version, qint64 payload)
{
    present_ = present;
    version_ = version;
    payload_ = payload;
    stored_ = false;
}

qint64 CacheWriter::Total() const
{
    const int header = CacheFile::HeaderSize(version_);
    return header < 0 ? -1 : header + payload_;
}

CacheWriter::Result CacheWriter::Drain(QIODevice& source, QFile& file, std::mutex* lock)
{
    stored_ = false;
    if (block_.isEmpty())
        block_.resize(BlockSize);
    for (;;) {
        // Before the first byte the version is not known yet: take one block, then cut it.
        const qint64 total = present_ == 0 ? -1 : Total();
        if (present_ > 0 && total < 0)
            return Result::BadVersion;
        const qint64 room = total < 0 ? block_.size() : total - present_;
        if (room <= 0)
            return source.bytesAvailable() > 0 ? Result::TooLong : Result::Ok;
        const qint64 n = source.read(block_.data(), std::min<qint64>(room, block_.size()));
        if (n <= 0)
            return Result::Ok;
        qint64 take = n;
        if (present_ == 0) {
            const int version = static_cast<unsigned char>(block_.at(0));
            const int header = CacheFile::HeaderSize(version);
            if (header < 0)
                return Result::BadVersion;
            version_ = version;
            // Total() needs the version set just above. With version 3 and a payload of 1000, a
            // first block of 1500 bytes is cut to 184 + 1000 = 1184, and the call ends in TooLong.
            take = std::min(n, Total());
        }
        {
            std::unique_lock<std::mutex> guard =
                lock ? std::unique_lock<std::mutex>(*lock) : std::unique_lock<std::mutex>();
            if (!file.seek(present_) || file.write(block_.constData(), take) != take)
                return Result::WriteFailed;
        }
        // Advanced only after a full write, so after a failed one the next Drain seeks to the same
        // place again.
        present_ += take;
        stored_ = true;
        if (take < n)
            return Result::TooLong;
    }
}
