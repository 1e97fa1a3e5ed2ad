// The reader's check of a cache file header. Input: 12 bytes of item id, then the first bytes of
// the file.
#include "fuzz/FuzzCheck.h"
#include "player/CacheFile.h"

#include <cstddef>
#include <cstdint>

// Splits the input into an id and a header, runs CheckHeader on them and tests each result code
// against conditions worked out again from the raw bytes; a code outside the switch aborts. A
// second pass feeds MakeHeader's output back through CheckHeader, and the last step tests the file
// name built from the same id.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(bytes), static_cast<int>(size));
    const QByteArray id = input.left(12);
    // At most 186 bytes, the larger header size accepted below; a 196-byte input leaves 184, and
    // one of 12 bytes or fewer leaves none.
    const QByteArray head = input.mid(12, 186);
    const CacheFile::Header header = CacheFile::CheckHeader(head, id);
    switch (header.code) {
    case 0:
        FUZZ_CHECK(header.version >= 0 && header.version <= 3);
        FUZZ_CHECK(header.size == CacheFile::HeaderSize(header.version));
        FUZZ_CHECK(header.size == 184 || header.size == 186);
        // With a negative offset there is no position to compare, so the id goes unchecked.
        if (CacheFile::IdOffset(header.version) >= 0)
            FUZZ_CHECK(head.mid(CacheFile::IdOffset(header.version), 12) == id);
        break;
    case 12:
        FUZZ_CHECK(head.size() < 184 && header.sub == 99);
        break;
    case 581:
        // The cast matters where char is signed: 0x80 would read as -128 and fail the comparison
        // with 3.
        FUZZ_CHECK(static_cast<unsigned char>(head.at(0)) > 3 && head.mid(13, 12) == id);
        break;
    case 16:
        FUZZ_CHECK(static_cast<unsigned char>(head.at(0)) > 3 && head.mid(13, 12) != id);
        break;
    case 15:
        FUZZ_CHECK(CacheFile::IdOffset(header.version) >= 0 &&
                   head.mid(CacheFile::IdOffset(header.version), 12) != id);
        break;
    default:
        FUZZ_CHECK(false);
    }
    // What the server makes for an id always passes the reader's check of that id.
    if (id.size() == 12 && !head.isEmpty()) {
        // Folds any first byte into versions 0 to 3, so 7 gives 3.
        const int version = static_cast<unsigned char>(head.at(0)) % 4;
        const CacheFile::Header made = CacheFile::CheckHeader(CacheFile::MakeHeader(version, id), id);
        FUZZ_CHECK(made.code == 0 && made.version == version);
    }
    // The id is raw input here, possibly shorter than 12 bytes or holding a slash byte; the parity
    // of the header length picks the flag.
    const QString name = CacheFile::FileName(id, head.size() % 2);
    FUZZ_CHECK(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')));
    return 0;
}
