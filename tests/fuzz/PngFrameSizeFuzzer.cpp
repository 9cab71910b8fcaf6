// Arbitrary bytes through the film strips' frame-size reader. The bytes are copied into a block of
// exactly their size, so AddressSanitizer stops the run on any read past their end.
#include "cmn/ui/PngFrameSize.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    std::unique_ptr<uint8_t[]> exact (new uint8_t[size]);

    if (size > 0)
        std::memcpy (exact.get(), data, size);

    int width = 0, height = 0;
    cmn::readPngFrameSize (exact.get(), size, width, height);

    // Too short for a signature and one whole chunk: nothing can be found.
    if (size < 8 + 12 && (width != -1 || height != -1))
        __builtin_trap();

    return 0;
}
