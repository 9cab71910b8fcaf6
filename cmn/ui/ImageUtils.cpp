/*
 * Rescales images with stb_image_resize and draws images fitted into an area. resizeImage hands
 * plain byte vectors from step to step: packRows drops the source's padding, the library filters
 * the packed pixels, clampToAlpha corrects ARGB results, and unpackRows writes them into a new
 * native image. The library is compiled in here as static functions, so its symbols cannot clash
 * with another copy in the program.
 */
#include "cmn/ui/ImageUtils.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wzero-as-null-pointer-constant"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb_image_resize.h>

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <cstring>
#include <vector>

namespace cmn
{

namespace
{
    // The bytes per pixel in the packed vectors; 0 marks a format that resizeImage turns down.
    int channelsOf (juce::Image::PixelFormat format)
    {
        switch (format)
        {
            case juce::Image::ARGB: return 4;
            case juce::Image::RGB: return 3;
            case juce::Image::SingleChannel: return 1;
            case juce::Image::UnknownFormat:
            default: return 0;
        }
    }

    /** Copies the pixels into rows of exactly width * channels bytes. */
    std::vector<juce::uint8> packRows (const juce::Image::BitmapData& data, int channels)
    {
        const auto rowBytes = (size_t) (data.width * channels);
        std::vector<juce::uint8> packed (rowBytes * (size_t) data.height);

        for (int y = 0; y < data.height; ++y)
        {
            const auto* line = data.getLinePointer (y);
            auto* out = packed.data() + rowBytes * (size_t) y;

            // A stride equal to the channel count lets a whole row be copied at once. Otherwise,
            // say with 3 channels spaced 4 bytes apart, bytes 0 to 2, then 4 to 6 are picked out
            // and the filler is left behind.
            if (data.pixelStride == channels)
                std::memcpy (out, line, rowBytes);
            else
                for (int x = 0; x < data.width; ++x)
                    std::memcpy (out + x * channels, line + x * data.pixelStride, (size_t) channels);
        }

        return packed;
    }

    // The inverse of packRows: packed must be sized for data's width, height and channels. The
    // native image may space its pixels differently from the source, so the stride is tested
    // again.
    void unpackRows (const std::vector<juce::uint8>& packed, juce::Image::BitmapData& data, int channels)
    {
        const auto rowBytes = (size_t) (data.width * channels);

        for (int y = 0; y < data.height; ++y)
        {
            auto* line = data.getLinePointer (y);
            const auto* in = packed.data() + rowBytes * (size_t) y;

            if (data.pixelStride == channels)
                std::memcpy (line, in, rowBytes);
            else
                for (int x = 0; x < data.width; ++x)
                    std::memcpy (line + x * data.pixelStride, in + x * channels, (size_t) channels);
        }
    }

    /** The filters ring a little at sharp edges; a premultiplied colour above its alpha would
        draw brighter than white, so each colour is cut back to the pixel's alpha. */
    void clampToAlpha (std::vector<juce::uint8>& packed)
    {
        // Assumes four bytes a pixel, so only ARGB data may come here. Red 104 with alpha 100
        // becomes 100, and a pixel of alpha 0 ends with its colours at 0.
        for (size_t i = 0; i + 3 < packed.size(); i += 4)
        {
            const auto alpha = packed[i + juce::PixelARGB::indexA];

            for (int c : { (int) juce::PixelARGB::indexR, (int) juce::PixelARGB::indexG, (int) juce::PixelARGB::indexB })
                packed[i + (size_t) c] = juce::jmin (packed[i + (size_t) c], alpha);
        }
    }
}

juce::Image resizeImage (const juce::Image& source, int width, int height)
{
    if (! source.isValid() || width <= 0 || height <= 0)
        return {};

    const auto format = source.getFormat();
    const int channels = channelsOf (format);

    if (channels == 0)
        return {};

    const juce::Image::BitmapData sourceData (source, juce::Image::BitmapData::readOnly);
    const auto sourcePixels = packRows (sourceData, channels);
    // Widened before multiplying: 30000 x 30000 x 4 bytes would overflow an int.
    std::vector<juce::uint8> resized ((size_t) width * (size_t) height * (size_t) channels);

    const bool premultiplied = format == juce::Image::ARGB;
    // Strides of 0 tell the library that the rows are tightly packed. The premultiplied flag keeps
    // it from weighting the colours by alpha again, and the linear colour space has the bytes
    // filtered as stored, without gamma conversion.
    const int ok = stbir_resize_uint8_generic (sourcePixels.data(), source.getWidth(), source.getHeight(), 0,
                                               resized.data(), width, height, 0, channels,
                                               premultiplied ? (int) juce::PixelARGB::indexA : STBIR_ALPHA_CHANNEL_NONE,
                                               premultiplied ? STBIR_FLAG_ALPHA_PREMULTIPLIED : 0,
                                               STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_LINEAR,
                                               nullptr);
    if (ok == 0)
        return {};

    if (premultiplied)
        clampToAlpha (resized);

    juce::Image result (format, width, height, true, juce::NativeImageType());
    juce::Image::BitmapData resultData (result, juce::Image::BitmapData::writeOnly);
    unpackRows (resized, resultData, channels);
    return result;
}

void drawImageFitted (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
    if (! image.isValid() || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    // Scales up as well as down: a 200 x 100 image in a 100 x 100 area is halved to 100 x 50, with
    // 25 px free above and below.
    const auto transform = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                               .getTransformToFit (image.getBounds().toFloat(), area);

    if (! g.isClipEmpty())
        g.drawImageTransformed (image, transform);
}

} // namespace cmn
