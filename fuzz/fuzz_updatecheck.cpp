// The update-check reply rule on any body.
#include "app/UpdateCheck.h"
#include "fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // The body goes in as raw bytes, empty input included; any other result than these three stops
    // the run.
    const int kind =
        UpdateCheckKind(QByteArray(reinterpret_cast<const char*>(bytes), static_cast<int>(size)));
    FUZZ_CHECK(kind == 0 || kind == 1 || kind == 550);
    return 0;
}
