#pragma once

#include <array>
#include <cstdint>
#include <utility>

namespace copperhaze::test
{

/** The VST3 class id that stands in for the VST2 plug-in, written out byte by byte: the letters
    "VST" (component) or "VSE" (controller), the plug-in code 'Vkcz', then the first nine
    characters of the plug-in name with capitals in lower case. */
inline std::array<uint8_t, 16> expectedClassId (bool controller)
{
    std::array<uint8_t, 16> id { 'V', 'S', (uint8_t) (controller ? 'E' : 'T'),
                                 0x56, 0x6B, 0x63, 0x7A,
                                 'v', 'e', 'r', 'k', 'a', 'n', 'o', '-', 'c' };
#if defined(_WIN32)
    // On Windows the first three fields are stored in COM's little-endian order.
    std::swap (id[0], id[3]);
    std::swap (id[1], id[2]);
    std::swap (id[4], id[5]);
    std::swap (id[6], id[7]);
#endif
    return id;
}

} // namespace copperhaze::test
