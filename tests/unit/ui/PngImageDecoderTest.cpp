// The PNG decoder that fills images in place: pixel for pixel what JUCE's own loader makes of the
// same bytes, for every kind of PNG the artwork could be stored as, and nothing at all for bytes
// it cannot take.
#include <gtest/gtest.h>

#include <png.h>

#include "cmn/ui/BinResManager.h"
#include "cmn/ui/PngImageDecoder.h"
#include "cmn/ui/ResourceIds.h"
#include "tests/common/ImageComparison.h"

using copperhaze::test::samePixels;

namespace
{
juce::Image decodedByJuce (const juce::MemoryBlock& bytes)
{
    // The stream reads straight from the block without copying it (the false), so the block has to
    // outlive the stream, which it does within this call.
    juce::MemoryInputStream in (bytes, false);
    return juce::PNGImageFormat().decodeImage (in);
}

/** A small PNG of the given kind, written with libpng: a gradient in every channel with
    alpha running from transparent to opaque, so premultiplying shows. */
struct PngSpec
{
    // Names the kind in the trace of a failing test; it never reaches the PNG.
    const char* what;
    // Both go to libpng unchecked, so the pair has to be one the PNG format allows: RGB and the
    // two alpha types take 8 or 16 bits, a palette at most 8.
    int colourType, bitDepth;
    // Transparency here means a separate tRNS chunk, which PNG allows for palette, grey and RGB
    // images but not for the types that carry an alpha channel of their own.
    bool interlaced = false, transparency = false;
};

// The default width of 37 makes rows of small samples end inside a byte: 37 samples of 2 bits take
// 74 bits, which is 9 bytes and 2 bits over. A decoder that miscounts row lengths then shows up.
juce::MemoryBlock writePng (const PngSpec& spec, int width = 37, int height = 11)
{
    juce::MemoryBlock out;
    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png_create_info_struct (png);

    // libpng hands over the file piece by piece and the callback appends each piece to the block,
    // which it finds again through the io pointer.
    png_set_write_fn (
        png, &out, [] (png_structp p, png_bytep data, png_size_t length) {
            static_cast<juce::MemoryBlock*> (png_get_io_ptr (p))->append (data, length);
        },
        nullptr);

    png_set_IHDR (png, info, (png_uint_32) width, (png_uint_32) height, spec.bitDepth, spec.colourType,
                  spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);

    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;
    png_color_16 transparentColour {};

    if (spec.colourType == PNG_COLOR_TYPE_PALETTE)
    {
        // Sixteen entries serve both palette depths. Times 17 takes the alpha from 0 at entry 0 to
        // exactly 255 at entry 15, with partly transparent entries between.
        for (int i = 0; i < 16; ++i)
        {
            palette.push_back ({ (png_byte) (i * 16), (png_byte) (255 - i * 16), (png_byte) (i * 7) });
            paletteAlpha.push_back ((png_byte) (i * 17));
        }

        png_set_PLTE (png, info, palette.data(), (int) palette.size());
    }

    if (spec.transparency)
    {
        if (spec.colourType == PNG_COLOR_TYPE_PALETTE)
            png_set_tRNS (png, info, paletteAlpha.data(), (int) paletteAlpha.size(), nullptr);
        else
        {
            // In the 8 bit grey image the pixel at x 24, y 7 holds (168 + 91) % 256 = 3, so it
            // matches this level and has to come out transparent.
            transparentColour.gray = transparentColour.red = 3;
            png_set_tRNS (png, info, nullptr, 0, &transparentColour);
        }
    }

    // Writes the header chunks, so the palette and transparency must be set before this call. The
    // swap and packing settings below concern the pixel rows and come after it.
    png_write_info (png, info);

    if (spec.bitDepth == 16)
        png_set_swap (png); // rows below are written in the machine's order

    // Lets the rows hold one sample per byte even below 8 bits; libpng squeezes them to the real
    // depth. Without it the 2 and 4 bit rows would be taken as packed already.
    png_set_packing (png);

    const int channels = spec.colourType == PNG_COLOR_TYPE_RGB_ALPHA    ? 4
                         : spec.colourType == PNG_COLOR_TYPE_RGB        ? 3
                         : spec.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                        : 1;
    const int bytesPerSample = spec.bitDepth == 16 ? 2 : 1;
    // The largest sample value: 3 for 2 bit grey, 255 for 8 bits, 65535 for 16. A palette stops at
    // 15 even at 8 bits, as an index past the sixteen entries would name no colour.
    const int maximum = spec.colourType == PNG_COLOR_TYPE_PALETTE ? 15 : (1 << juce::jmin (spec.bitDepth, 16)) - 1;
    std::vector<std::vector<png_byte>> rows ((size_t) height, std::vector<png_byte> ((size_t) (width * channels * bytesPerSample)));

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            for (int c = 0; c < channels; ++c)
            {
                // The factors differ so that neighbouring columns, rows and channels differ, and a
                // swapped channel or shifted row is noticed. In 8 bit RGBA the last alpha is (252
                // + 130 + 87) % 256 = 213.
                const auto value = (unsigned) ((x * 7 + y * 13 + c * 29) % (maximum + 1));
                auto* sample = rows[(size_t) y].data() + (x * channels + c) * bytesPerSample;

                const auto sixteenBits = (juce::uint16) value;

                // Two-byte samples are copied in memory order, which matches the byte swap asked
                // of libpng above.
                if (bytesPerSample == 2)
                    std::memcpy (sample, &sixteenBits, 2);
                else
                    *sample = (png_byte) value;
            }
        }
    }

    std::vector<png_bytep> rowPointers;

    // Taken by reference because the pointers must lead into rows itself, which stays alive until
    // the image is written.
    for (auto& row : rows)
        rowPointers.push_back (row.data());

    // Takes the whole image at once and runs the interlacing passes itself, so interlaced and
    // plain images need no different code here.
    png_write_image (png, rowPointers.data());
    png_write_end (png, info);
    png_destroy_write_struct (&png, &info);
    return out;
}
} // namespace

TEST (PngImageDecoder, everyArtworkImageDecodesAsJucesLoaderDecodesIt)
{
    const int ids[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 64013, 64033, 64034, 64035, 64036, 64037, 64038 };

    for (const auto id : ids)
    {
        SCOPED_TRACE (id);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (cmn::BinResManager::getResource (id, bytes));

        const auto ours = cmn::PngImageDecoder::decode (bytes.getData(), bytes.getSize());
        ASSERT_TRUE (ours.isValid());
        EXPECT_TRUE (samePixels (ours, decodedByJuce (bytes)));
        // The default of -1 makes an image without the property fail, rather than pass as one that
        // had no alpha.
        EXPECT_EQ (ours.getProperties()->getWithDefault ("originalImageHadAlpha", -1),
                   juce::var (ours.hasAlphaChannel()));
    }
}

TEST (PngImageDecoder, everyKindOfPngDecodesAsJucesLoaderDecodesIt)
{
    const PngSpec specs[] = {
        { "RGBA 8 bit", PNG_COLOR_TYPE_RGB_ALPHA, 8 },
        { "RGBA 16 bit", PNG_COLOR_TYPE_RGB_ALPHA, 16 },
        { "RGB 8 bit", PNG_COLOR_TYPE_RGB, 8 },
        { "RGB 16 bit", PNG_COLOR_TYPE_RGB, 16 },
        { "RGB with a transparent colour", PNG_COLOR_TYPE_RGB, 8, false, true },
        { "grey 8 bit", PNG_COLOR_TYPE_GRAY, 8 },
        { "grey 2 bit", PNG_COLOR_TYPE_GRAY, 2 },
        { "grey with a transparent level", PNG_COLOR_TYPE_GRAY, 8, false, true },
        { "grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8 },
        { "palette", PNG_COLOR_TYPE_PALETTE, 4 },
        { "palette with alpha", PNG_COLOR_TYPE_PALETTE, 8, false, true },
    };

    for (const auto& spec : specs)
    {
        SCOPED_TRACE (spec.what);
        const auto bytes = writePng (spec);
        const auto ours = cmn::PngImageDecoder::decode (bytes.getData(), bytes.getSize());
        const auto juces = decodedByJuce (bytes);
        // The reference has to load first, or the comparison would say nothing about the decoder.
        ASSERT_TRUE (juces.isValid());
        EXPECT_TRUE (samePixels (ours, juces));
    }
}

TEST (PngImageDecoder, whatItCannotTakeGivesNoImageAndTheLoadFallsBackToJuce)
{
    const auto interlaced = writePng ({ "interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true });
    // The refusal already shows after construction, before any pixels are asked for, so a caller
    // can turn to JUCE's loader, which does read this file.
    EXPECT_FALSE (cmn::PngImageDecoder (interlaced.getData(), interlaced.getSize()).isValid());
    EXPECT_TRUE (decodedByJuce (interlaced).isValid());

    const auto whole = writePng ({ "RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8 }, 300, 200);
    // The cuts fall at different stages: 8 bytes are the PNG signature alone, 20 end just after
    // the width in the header, and half the file ends among the pixel data.
    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
    } broken[] = {
        { "empty", {} },
        { "signature only", { whole.getData(), 8 } },
        { "header cut short", { whole.getData(), 20 } },
        { "pixels cut short", { whole.getData(), whole.getSize() / 2 } },
        { "no PNG", { "GIF89a and so on", 16 } },
    };

    for (const auto& b : broken)
    {
        SCOPED_TRACE (b.what);
        EXPECT_FALSE (cmn::PngImageDecoder::decode (b.bytes.getData(), b.bytes.getSize()).isValid());
    }

    EXPECT_FALSE (cmn::PngImageDecoder::decode (nullptr, 100).isValid());
}

TEST (PngImageDecoder, theImageIsFilledOnceAndOnlyAnImageOfItsOwnShape)
{
    const auto bytes = writePng ({ "RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8 });
    cmn::PngImageDecoder decoder (bytes.getData(), bytes.getSize());
    ASSERT_TRUE (decoder.isValid());

    // One column short of the 37 the decoder expects; the next image has the right size but lacks
    // the alpha channel.
    juce::Image wrongSize (juce::Image::ARGB, 36, 11, true);
    juce::Image wrongFormat (juce::Image::RGB, 37, 11, true);
    EXPECT_FALSE (decoder.decodeInto (wrongSize));
    EXPECT_FALSE (decoder.decodeInto (wrongFormat));

    // The two refusals above must not use the decoder up: the same one still fills an image of the
    // right shape, and refuses just the second fill.
    auto image = decoder.createBlankImage();
    EXPECT_TRUE (decoder.decodeInto (image));
    EXPECT_TRUE (samePixels (image, decodedByJuce (bytes)));
    EXPECT_FALSE (decoder.decodeInto (image));
}
