#include "cmn/ui/PngImageDecoder.h"

#include <csetjmp>

#include <png.h>

namespace cmn
{

// Decoding writes libpng's output straight into JUCE's pixels: blue, green, red (and alpha) in
// memory order, which is JUCE's layout on the little-endian systems we build for.
#if JUCE_BIG_ENDIAN || JUCE_ANDROID || JUCE_MAC
#error "PngImageDecoder writes JUCE's little-endian pixel layout"
#endif

/** libpng's read state over the bytes. libpng reports errors by jumping back to a setjmp, so the
    functions that call it hold no C++ objects that need destroying. */
struct PngImageDecoder::Reader
{
    Reader (const void* data, size_t size)
        : bytes (static_cast<const png_byte*> (data)), remaining (size)
    {
        png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);

        if (png != nullptr)
            info = png_create_info_struct (png);

        if (info != nullptr)
        {
            png_set_error_fn (png, this, onError, onWarning);
            png_set_read_fn (png, this, onRead);
        }
    }

    ~Reader()
    {
        if (png != nullptr)
            png_destroy_read_struct (&png, info != nullptr ? &info : nullptr, nullptr);
    }

    static void onRead (png_structp png, png_bytep destination, png_size_t length)
    {
        auto* reader = static_cast<Reader*> (png_get_io_ptr (png));

        if (length > reader->remaining)
            png_error (png, "PNG data ends early");

        std::memcpy (destination, reader->bytes, length);
        reader->bytes += length;
        reader->remaining -= length;
    }

    static void onError (png_structp png, png_const_charp)
    {
        std::longjmp (static_cast<Reader*> (png_get_error_ptr (png))->jump, 1);
    }

    static void onWarning (png_structp, png_const_charp) {}

    const png_byte* bytes;
    size_t remaining;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::jmp_buf jump;
};

namespace
{
    /** The header and the same conversions as JUCE's loader: 8 bits per channel, palettes and
        grey expanded to colour, transparency to an alpha channel; then the byte order of JUCE's
        pixels. False for an interlaced image and for a broken header. */
    bool readHeader (png_structp png, png_infop info, std::jmp_buf& jump,
                     png_uint_32& width, png_uint_32& height, bool& hasAlpha)
    {
        if (setjmp (jump) != 0)
            return false;

        png_read_info (png, info);

        int bitDepth = 0, colourType = 0, interlace = 0;
        png_get_IHDR (png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);

        if (interlace != PNG_INTERLACE_NONE)
            return false;

        const bool hasTransparency = png_get_valid (png, info, PNG_INFO_tRNS) != 0;
        hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || hasTransparency;

        if (bitDepth == 16)
            png_set_strip_16 (png);

        if (colourType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8 || hasTransparency)
            png_set_expand (png);

        if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb (png);

        png_set_bgr (png);
        png_read_update_info (png, info);

        const auto rowBytes = (png_uint_32) png_get_rowbytes (png, info);
        return width > 0 && height > 0 && rowBytes == width * (hasAlpha ? 4u : 3u);
    }

    bool readRows (png_structp png, png_infop info, std::jmp_buf& jump, png_bytepp rows)
    {
        if (setjmp (jump) != 0)
            return false;

        png_read_image (png, rows);
        png_read_end (png, info);
        return true;
    }

    constexpr int maximumSide = 1 << 15; // larger than any artwork, small enough for int strides
}

PngImageDecoder::PngImageDecoder (const void* data, size_t size)
    : reader (std::make_unique<Reader> (data, size))
{
    if (data == nullptr || reader->info == nullptr)
        return;

    png_uint_32 w = 0, h = 0;

    if (readHeader (reader->png, reader->info, reader->jump, w, h, hasAlpha) && w <= maximumSide && h <= maximumSide)
    {
        width = (int) w;
        height = (int) h;
        rows.resize ((size_t) height); // here, so that decoding on another thread allocates next to nothing
        valid = true;
    }
}

PngImageDecoder::~PngImageDecoder() = default;

juce::Image PngImageDecoder::createBlankImage() const
{
    if (! valid)
        return {};

    juce::Image image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, false);
    image.getProperties()->set ("originalImageHadAlpha", image.hasAlphaChannel());
    return image;
}

bool PngImageDecoder::decodeInto (juce::Image& image)
{
    if (! valid || ! image.isValid() || image.getWidth() != width || image.getHeight() != height || image.getFormat() != (hasAlpha ? juce::Image::ARGB : juce::Image::RGB))
        return false;

    valid = false; // the stream is read once

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
        rows[(size_t) y] = pixels.getLinePointer (y);

    if (! readRows (reader->png, reader->info, reader->jump, rows.data()))
        return false;

    if (hasAlpha)
        for (int y = 0; y < height; ++y)
            for (auto *p = reinterpret_cast<juce::PixelARGB*> (rows[(size_t) y]), *end = p + width; p != end; ++p)
                p->premultiply();

    return true;
}

juce::Image PngImageDecoder::decode (const void* data, size_t size)
{
    PngImageDecoder decoder (data, size);
    auto image = decoder.createBlankImage();
    return decoder.decodeInto (image) ? image : juce::Image();
}

} // namespace cmn
