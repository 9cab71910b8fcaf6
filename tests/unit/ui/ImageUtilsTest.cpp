// High-quality image rescaling and fitted drawing.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "cmn/ui/BinResManager.h"
#include "cmn/ui/ImageUtils.h"

namespace
{
// Builds the plain test sources. For a SingleChannel image the clear keeps just the colour's
// alpha, so a mask test chooses its value through withAlpha and the RGB part has no effect.
juce::Image filled (juce::Image::PixelFormat format, int w, int h, juce::Colour colour)
{
    juce::Image image (format, w, h, true, juce::SoftwareImageType());
    image.clear (image.getBounds(), colour);
    return image;
}

/** Hard-edged blocks of half-transparent white, opaque dark red and nothing. Ringing filters
    push the white's colour up and its alpha down next to the red: the worst case for the
    premultiplied invariant. */
juce::Image hardEdgedArgb (int w, int h, int block)
{
    // In premultiplied form the half-transparent white is 0x80 in all four components, exactly at
    // the limit, so the slightest overshoot of a filter takes a colour above its alpha.
    const juce::Colour kinds[] = { juce::Colour (0x80ffffff), juce::Colour (0xff800000), juce::Colour() };
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());

    // The factor 2 shifts the sequence from one row of blocks to the next, so neighbours differ
    // both across and down. With block 3, (0, 0) is white, (3, 0) red, (0, 3) empty and (3, 3)
    // white again.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, kinds[((x / block) + 2 * (y / block)) % 3]);

    return image;
}

/** Reads premultiplied components straight from memory (getPixelAt unpremultiplies). */
void expectColoursAtOrBelowAlpha (const juce::Image& image)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    // Bad pixels are counted and checked once at the end, so a broken image gives one failure with
    // a total instead of one for each pixel.
    int bad = 0;

    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
        {
            // The cast needs an ARGB image. The format is not checked here, and other formats lay
            // out their pixels differently, so callers have to pass ARGB.
            const auto* p = reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y));
            const auto a = p->getAlpha();
            // Equality is allowed: an opaque white pixel has 255 in each component.
            if (p->getRed() > a || p->getGreen() > a || p->getBlue() > a)
                ++bad;
        }

    EXPECT_EQ (bad, 0);
}
}

TEST (ResizeImage, keepsThePixelFormatAndGivesTheAskedSize)
{
    struct Case
    {
        juce::Image::PixelFormat format;
        int fromW, fromH, toW, toH;
    };
    // The sizes mix directions on purpose: 33 x 17 to 200 x 3 enlarges the width while it shrinks
    // the height, and the 1 x 1 source has no neighbour to interpolate with.
    const Case cases[] = {
        { juce::Image::ARGB, 128, 128, 120, 120 },
        { juce::Image::ARGB, 10, 6, 73, 41 },
        { juce::Image::RGB, 728, 90, 364, 45 },
        { juce::Image::RGB, 33, 17, 200, 3 },
        { juce::Image::SingleChannel, 50, 50, 7, 90 },
        { juce::Image::SingleChannel, 1, 1, 5, 5 },
    };

    for (const auto& c : cases)
    {
        const auto result = cmn::resizeImage (filled (c.format, c.fromW, c.fromH, juce::Colour (0xff336699)), c.toW, c.toH);
        ASSERT_TRUE (result.isValid());
        EXPECT_EQ (result.getFormat(), c.format);
        EXPECT_EQ (result.getWidth(), c.toW);
        EXPECT_EQ (result.getHeight(), c.toH);
    }
}

TEST (ResizeImage, halvesTheEmbeddedBannerAsRgb)
{
    const auto banner = cmn::BinResManager::getImage (cmn::ResId::bannerWarmth);
    // The source's format is asserted first, so the RGB check on the result shows that the format
    // was kept.
    ASSERT_EQ (banner.getFormat(), juce::Image::RGB);
    const auto half = cmn::resizeImage (banner, 364, 45);
    EXPECT_EQ (half.getFormat(), juce::Image::RGB);
    EXPECT_EQ (half.getWidth(), 364);
    EXPECT_EQ (half.getHeight(), 45);
}

TEST (ResizeImage, aUniformImageKeepsItsColour)
{
    const juce::Colour colour (0xff336699);

    for (auto format : { juce::Image::ARGB, juce::Image::RGB })
    {
        const auto result = cmn::resizeImage (filled (format, 40, 30, colour), 97, 13);

        // For a 97 x 13 result these are the first corner, the middle and the last corner. The
        // corners would show a filter that mixes in black or transparent pixels from beyond the
        // source's edge.
        for (auto [x, y] : { std::pair { 0, 0 }, { 48, 6 }, { 96, 12 } })
        {
            const auto c = result.getPixelAt (x, y);
            EXPECT_NEAR (c.getRed(), 0x33, 1);
            EXPECT_NEAR (c.getGreen(), 0x66, 1);
            EXPECT_NEAR (c.getBlue(), 0x99, 1);
            EXPECT_EQ (c.getAlpha(), 255);
        }
    }

    const auto mask = cmn::resizeImage (filled (juce::Image::SingleChannel, 20, 20, juce::Colours::white.withAlpha ((juce::uint8) 200)), 9, 31);
    // (4, 15) is the middle of the 9 x 31 mask.
    EXPECT_NEAR (mask.getPixelAt (4, 15).getAlpha(), 200, 1);
}

TEST (ResizeImage, shrinkingAFineCheckerboardAveragesIt)
{
    // 2 x 2 blocks of black and white shrunk 8 times: every output pixel covers equal parts.
    juce::Image board (juce::Image::RGB, 256, 256, true, juce::SoftwareImageType());
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            board.setPixelAt (x, y, ((x / 2 + y / 2) % 2) != 0 ? juce::Colours::white : juce::Colours::black);

    const auto small = cmn::resizeImage (board, 32, 32);

    // Samples run from 4 to 24 in steps of 5 and so keep clear of the border, where a filter has
    // pixels on one side only. An even mix of 0 and 255 is 127.5.
    for (int y = 4; y < 28; y += 5)
        for (int x = 4; x < 28; x += 5)
            EXPECT_NEAR (small.getPixelAt (x, y).getRed(), 127.5, 3.0);
}

TEST (ResizeImage, premultipliedColoursNeverExceedAlpha)
{
    const auto source = hardEdgedArgb (60, 44, 3);

    // From a 60 x 44 source: four times larger, unevenly larger, smaller, stretched in width but
    // squeezed in height, and halved in width with the height unchanged.
    for (auto [w, h] : { std::pair { 240, 176 }, { 97, 61 }, { 17, 13 }, { 600, 20 }, { 30, 44 } })
    {
        SCOPED_TRACE (std::to_string (w) + " x " + std::to_string (h));
        expectColoursAtOrBelowAlpha (cmn::resizeImage (source, w, h));
    }

    expectColoursAtOrBelowAlpha (cmn::resizeImage (cmn::BinResManager::getImage (cmn::ResId::logo), 120, 120));
    expectColoursAtOrBelowAlpha (cmn::resizeImage (cmn::BinResManager::getImage (cmn::ResId::logo), 300, 300));
}

TEST (ResizeImage, nullSourceOrEmptySizeGivesANullImage)
{
    const auto source = filled (juce::Image::ARGB, 10, 10, juce::Colours::red);

    EXPECT_FALSE (cmn::resizeImage ({}, 10, 10).isValid());

    // Zero and negative values are tried in either dimension, with the other one valid, so a check
    // of just one of them would fail here.
    for (auto [w, h] : { std::pair { 0, 10 }, { 10, 0 }, { -5, 10 }, { 10, -1 }, { 0, 0 } })
        EXPECT_FALSE (cmn::resizeImage (source, w, h).isValid()) << w << " x " << h;
}

//==============================================================================
TEST (DrawImageFitted, centresAndScalesKeepingProportions)
{
    juce::Image canvas (juce::Image::ARGB, 200, 200, true, juce::SoftwareImageType());
    {
        // The inner scope ends the drawing context before the pixels are read.
        juce::Graphics g (canvas);
        cmn::drawImageFitted (g, filled (juce::Image::ARGB, 100, 50, juce::Colours::red), { 0.0f, 0.0f, 200.0f, 200.0f });
    }

    // 100 x 50 fitted into 200 x 200 becomes 200 x 100 at y 50.
    EXPECT_EQ (canvas.getPixelAt (100, 100), juce::Colours::red);
    // The first and last points lie just inside opposite corners of the drawn area, which covers
    // rows 50 to 149.
    EXPECT_EQ (canvas.getPixelAt (1, 51), juce::Colours::red);
    EXPECT_EQ (canvas.getPixelAt (198, 148), juce::Colours::red);
    // Rows 47 and 152 are three rows outside the picture, which leaves room for a softened edge.
    EXPECT_EQ (canvas.getPixelAt (100, 47).getAlpha(), 0);
    EXPECT_EQ (canvas.getPixelAt (100, 152).getAlpha(), 0);
}

TEST (DrawImageFitted, drawsNothingForANullImageOrAnEmptyArea)
{
    juce::Image canvas (juce::Image::ARGB, 50, 50, true, juce::SoftwareImageType());
    {
        juce::Graphics g (canvas);
        cmn::drawImageFitted (g, {}, { 0.0f, 0.0f, 50.0f, 50.0f });
        // An area counts as empty when either side is zero or negative: here the width is 0, and
        // in the next call the height is -3.
        cmn::drawImageFitted (g, filled (juce::Image::ARGB, 10, 10, juce::Colours::red), { 5.0f, 5.0f, 0.0f, 40.0f });
        cmn::drawImageFitted (g, filled (juce::Image::ARGB, 10, 10, juce::Colours::red), { 5.0f, 5.0f, 40.0f, -3.0f });
    }

    // The canvas starts transparent, so a pixel with any alpha was drawn. ASSERT stops at the
    // first one.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ (canvas.getPixelAt (x, y).getAlpha(), 0);
}
