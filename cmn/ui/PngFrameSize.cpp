#include "cmn/ui/PngFrameSize.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>

// Kept free of JUCE so the fuzz target for it stays small.
namespace cmn
{

namespace
{
    constexpr size_t signatureSize = 8;
    constexpr size_t chunkOverhead = 12; // length, type and CRC around the data

    uint32_t readBigEndian32 (const unsigned char* p) noexcept
    {
        return ((uint32_t) p[0] << 24) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 8) | (uint32_t) p[3];
    }

    /** The run of decimal digits at the very end of the text, negated when a minus sign stands
        right before it, 0 when the text ends in no digit; held within the int range. */
    int trailingInteger (std::string_view text) noexcept
    {
        size_t start = text.size();

        while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9')
            --start;

        long long value = 0;

        for (size_t i = start; i < text.size(); ++i)
            value = value >= INT_MAX ? (long long) INT_MAX : value * 10 + (text[i] - '0');

        if (value > INT_MAX)
            value = INT_MAX;

        const bool negative = start > 0 && start < text.size() && text[start - 1] == '-';
        return (int) (negative ? -value : value);
    }
}

void readPngFrameSize (const void* data, size_t size, int& width, int& height)
{
    width = -1;
    height = -1;

    if (data == nullptr || size < signatureSize)
        return;

    const auto* bytes = static_cast<const unsigned char*> (data);

    if (bytes[0] != 0x89 || bytes[1] != 'P' || bytes[2] != 'N' || bytes[3] != 'G')
        return;

    // Every bound is checked as "what is left" so that no length, however large, can wrap.
    for (size_t pos = signatureSize; size - pos >= chunkOverhead;)
    {
        const size_t length = readBigEndian32 (bytes + pos);

        if (length > size - pos - chunkOverhead)
            return;

        const auto* type = bytes + pos + 4;

        if (std::memcmp (type, "IDAT", 4) == 0)
            return;

        if (std::memcmp (type, "tEXt", 4) == 0)
        {
            // The keyword ends at the first zero byte, or with the chunk when it has none.
            const auto* text = reinterpret_cast<const char*> (bytes + pos + 8);
            const auto* zero = std::memchr (text, 0, length);
            const std::string_view keyword (text, zero != nullptr ? (size_t) (static_cast<const char*> (zero) - text) : length);

            if (keyword.find ("frame_w") != std::string_view::npos)
                width = trailingInteger (keyword);
            else if (keyword.find ("frame_h") != std::string_view::npos)
                height = trailingInteger (keyword);

            if (width > 0 && height > 0)
                return;
        }

        pos += chunkOverhead + length;
    }
}

} // namespace cmn
