// The NanoVG graphics context drawing in a real OpenGL window under Xvfb: the frame is read back
// with glReadPixels and its pixels compared with what JUCE's drawing calls ask for.
#include <gtest/gtest.h>

#include "tests/gui/render/RenderTestSupport.h"
#include "tools/restable/resource_table.h"

using namespace copperhaze::test;

namespace
{
// Drawing runs inside a probe renderer on the window's OpenGL context, and the finished frame is
// read back and sampled at chosen pixels, whose colours are then compared within a small
// tolerance. Tests of what is drawn share one fixture helper that waits for several renders, while
// tests of clip bounds and of a missing NanoVG run directly on the OpenGL thread. Values written
// while rendering reach the test body through atomics or after a blocking call. The last tests
// build their own windows or contexts, because they destroy and recreate them. This grey is what a
// frame is expected to show wherever a test drew nothing.
const juce::Colour background (0xff555555);

// The left 8 columns are red and the right 8 blue, so a sample on either side of the middle shows
// both where the image was placed and how far it was scaled.
juce::Image makeHalfRedHalfBlueImage()
{
    juce::Image image (juce::Image::ARGB, 16, 16, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::red);
    g.fillRect (0, 0, 8, 16);
    g.setColour (juce::Colours::blue);
    g.fillRect (8, 0, 8, 16);
    return image;
}

juce::Image makeSolidImage (juce::Colour colour, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    return image;
}

class NanoVGGraphicsContextTest : public testing::Test
{
protected:
    // Probes in the fixture's tests cover the whole 320 x 240 area, so coordinates passed to the
    // drawing calls are also the pixel positions sampled in the frame.
    RenderTestWindow window { 320, 240 };

    // A fatal failure here makes GoogleTest skip the test body, so no test samples pixels from a
    // window that never rendered or whose scale would shift each position.
    void SetUp() override
    {
        ASSERT_TRUE (window.waitForFrames()) << "the OpenGL context never rendered";
        ASSERT_EQ (window.manager->openGLContext.getRenderingScale(), 1.0)
            << "the pixel positions below assume an unscaled display";
    }

    /** Registers a renderer over the whole editor that draws with a juce::Graphics, waits until
        it has been drawn a few times and returns the frame shown.
    */
    juce::Image drawAndReadBack (std::function<void (juce::Graphics&, juce::NanoVGGraphicsContext&)> paint,
                                 const juce::String& screenshotName)
    {
        auto& probe = window.addProbe ({ 0, 0, 320, 240 });
        // The callback runs for each render, so paint is executed several times and has to
        // tolerate repetition. It gets a fresh juce::Graphics over the same NanoVG context each
        // time, and whatever it shares with the test body needs to be an atomic or be read after
        // the renderer is removed.
        probe.onRender = [paint] (ProbeRenderer& p) {
            juce::Graphics g (*p.getGraphics());
            paint (g, *p.getGraphics());
        };
        window.manager->addRenderer (&probe);

        // On a timeout the result is an invalid image, which the callers catch with ASSERT_TRUE
        // (frame.isValid()) before they sample any pixel.
        if (! pumpMessagesUntil ([&] { return probe.renders >= 3; }))
            return {};

        // The frame is read while the probe is still registered, so that the picture shown is one
        // the probe took part in drawing.
        auto frame = window.readFrame();
        window.manager->removeRenderer (&probe);
        saveScreenshot (frame, screenshotName);
        return frame;
    }

    /** Runs code on the OpenGL thread with the context current. */
    void onGLThread (std::function<void()> work)
    {
        // The final true makes the call block until the work has run. Lambdas may therefore
        // capture the test's locals by reference, and plain variables they write can be read
        // straight afterwards.
        window.manager->openGLContext.executeOnGLThread ([&] (juce::OpenGLContext&) { work(); }, true);
    }
};
}

TEST_F (NanoVGGraphicsContextTest, FillsStrokesGradientsAndImagesLandWhereJuceWouldPutThem)
{
    const auto image = makeHalfRedHalfBlueImage();

    const auto frame = drawAndReadBack ([image] (juce::Graphics& g, juce::NanoVGGraphicsContext&) {
        g.setColour (juce::Colours::red);
        g.fillRect (10, 10, 40, 30);

        juce::Path triangle;
        // The hypotenuse runs from (110, 10) to (70, 50), the line x + y = 120. The sample (75,
        // 15) sums to 90 and is inside; (105, 45) sums to 150 and is outside, though still within
        // the bounding box.
        triangle.addTriangle (70.0f, 10.0f, 110.0f, 10.0f, 70.0f, 50.0f);
        g.setColour (juce::Colours::lime);
        g.fillPath (triangle);

        // Goes through the context's stroke hook.
        juce::Path line;
        line.startNewSubPath (10.0f, 60.0f);
        line.lineTo (150.0f, 60.0f);
        g.setColour (juce::Colours::blue);
        // A thickness of 4 centred on y = 60 covers y from 58 to 62, so the sample at y = 60 is
        // blue and the one at y = 66 is clear of the line.
        g.strokePath (line, juce::PathStrokeType (4.0f));

        g.setColour (juce::Colours::red);
        // The opacity applies to the colour set just before it, so the order matters. The
        // gradients set later are expected at full strength, which also shows that this half
        // opacity does not carry over to them.
        g.setOpacity (0.5f);
        g.fillRect (160, 10, 40, 30);

        // Stops at 0.25 and 0.75 of the way from x = 10 to x = 110.
        juce::ColourGradient linear;
        linear.point1 = { 10.0f, 80.0f };
        linear.point2 = { 110.0f, 80.0f };
        // There are no stops at 0 or 1, so the end colours must extend outwards: the filled
        // rectangle reaches from x = 0 to 130, well past the black stop at 35 and the white one at
        // 85.
        linear.addColour (0.25, juce::Colours::black);
        linear.addColour (0.75, juce::Colours::white);
        g.setGradientFill (linear);
        g.fillRect (0, 75, 130, 20);

        // Radius: the distance from centre to point2, 20 pixels.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white, 200.0f, 130.0f,
                                                 juce::Colours::black, 220.0f, 130.0f, true));
        g.fillRect (170, 100, 60, 60);

        g.drawImageTransformed (image, juce::AffineTransform::translation (240.0f, 10.0f));
        // Scaling comes first and the move second, so the offset is not doubled. The 16 pixel
        // image covers x 240 to 272 and y 40 to 72, with red meeting blue at x = 256.
        g.drawImageTransformed (image, juce::AffineTransform::scale (2.0f).translated (240.0f, 40.0f));

        // End caps: butt stops at the end point, square reaches half the thickness beyond it.
        juce::Path capped;
        capped.startNewSubPath (10.0f, 180.0f);
        capped.lineTo (60.0f, 180.0f);
        g.setColour (juce::Colours::orange);
        g.strokePath (capped, juce::PathStrokeType (10.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        // The line ends at x = 60 and is 10 thick, so the square cap extends it to x = 65.
        // Sampling x = 63 on both copies tells the caps apart: background at y = 180, orange at y
        // = 210 where the second copy is moved.
        g.strokePath (capped, juce::PathStrokeType (10.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::square),
                      juce::AffineTransform::translation (0.0f, 30.0f));
    },
                                        "nanovg-shapes");

    ASSERT_TRUE (frame.isValid());

    EXPECT_TRUE (coloursMatch (pixelAt (frame, 30, 25), juce::Colours::red));
    EXPECT_TRUE (coloursMatch (pixelAt (frame, 55, 25), background));

    EXPECT_TRUE (coloursMatch (pixelAt (frame, 75, 15), juce::Colours::lime));
    EXPECT_TRUE (coloursMatch (pixelAt (frame, 105, 45), background)) << "outside the hypotenuse";

    EXPECT_TRUE (coloursMatch (pixelAt (frame, 80, 60), juce::Colours::blue));
    EXPECT_TRUE (coloursMatch (pixelAt (frame, 80, 66), background));

    // setOpacity (0.5) gives the colour alpha round (0.5 * 255) = 128.
    EXPECT_TRUE (coloursMatch (pixelAt (frame, 180, 25), blendOver (background, juce::Colours::red, 128), 3));

    // Grey levels JUCE gives at the pixel centres: linear between the stops at x = 35 and 85...
    const auto linearGrey = [] (int x) { return juce::jlimit (0.0f, 1.0f, ((float) x + 0.5f - 35.0f) / 50.0f); };

    // The samples at 30 and 90 lie outside the stops and test the clamping to black and white. In
    // between, x = 60 has its centre at 60.5 and gives (60.5 - 35) / 50 = 0.51.
    for (const int x : { 30, 40, 60, 80, 90 })
        EXPECT_TRUE (coloursMatch (pixelAt (frame, x, 85), juce::Colour::greyLevel (linearGrey (x)), 3)) << "x = " << x;

    // ... and white at the centre (200, 130) to black at radius 20.
    const auto radialGrey = [] (int x, int y) {
        const auto distance = juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f).getDistanceFrom ({ 200.0f, 130.0f });
        return juce::jlimit (0.0f, 1.0f, 1.0f - distance / 20.0f);
    };

    // The pixel (205, 130) has its centre about 5.5 from the gradient's centre, giving a grey of
    // about 0.72. The last point is about 25.5 away, beyond the radius, and must stay black.
    for (const auto& p : { juce::Point<int> (200, 130), { 205, 130 }, { 210, 130 }, { 200, 145 }, { 200, 155 } })
        EXPECT_TRUE (coloursMatch (pixelAt (frame, p.x, p.y), juce::Colour::greyLevel (radialGrey (p.x, p.y)), 3)) << p.toString();

    // The image's own pixels, moved and scaled by the transform.
    EXPECT_TRUE (coloursMatch (pixelAt (frame, 243, 18), juce::Colours::red));
    // The unscaled copy starts at x = 240, so its halves meet at x = 248. The samples at 243 and
    // 252 fall on either side, and 236 is left of the image.
    EXPECT_TRUE (coloursMatch (pixelAt (frame, 252, 18), juce::Colours::blue));
    EXPECT_TRUE (coloursMatch (pixelAt (frame, 236, 18), background));
    EXPECT_TRUE (coloursMatch (pixelAt (frame, 246, 56), juce::Colours::red));
    EXPECT_TRUE (coloursMatch (pixelAt (frame, 266, 56), juce::Colours::blue));
    EXPECT_TRUE (coloursMatch (pixelAt (frame, 246, 76), background));

    EXPECT_TRUE (coloursMatch (pixelAt (frame, 58, 180), juce::Colours::orange));
    EXPECT_TRUE (coloursMatch (pixelAt (frame, 63, 180), background)) << "butt cap";
    EXPECT_TRUE (coloursMatch (pixelAt (frame, 63, 210), juce::Colours::orange)) << "square cap";
}

TEST_F (NanoVGGraphicsContextTest, StateClipsAndFillsFollowJuceSaveAndRestore)
{
    // Starts as true, the opposite of the expected result, so the check below cannot pass unless
    // the callback really stored a false.
    std::atomic<bool> disjointClipLeftSomething { true };

    const auto frame = drawAndReadBack ([&disjointClipLeftSomething] (juce::Graphics& g, juce::NanoVGGraphicsContext&) {
        g.saveState();
        juce::RectangleList<int> disjoint;
        disjoint.addWithoutMerging ({ 0, 200, 10, 10 });
        disjoint.addWithoutMerging ({ 50, 200, 10, 10 });
        // The two rectangles do not overlap, and the context is expected to report an empty clip
        // rather than one spanning both. The red fill must then leave even the insides of the two
        // rectangles untouched, which the samples at (5, 205) and (55, 205) check.
        disjointClipLeftSomething = g.reduceClipRegion (disjoint);
        g.fillAll (juce::Colours::red);
        // Ends the empty clip; without this the shapes drawn further down would not appear.
        g.restoreState();

        g.setColour (juce::Colours::magenta);
        g.saveState();
        // Yellow is set and dropped without drawing anything. The rectangle after restoreState has
        // to come out in the magenta chosen before saveState.
        g.setColour (juce::Colours::yellow);
        g.restoreState();
        g.fillRect (130, 200, 20, 20);

        g.saveState();
        g.reduceClipRegion (200, 200, 10, 10);
        g.setColour (juce::Colours::cyan);
        // The fill is larger than the clip on all sides. The point (195, 195) is inside the fill
        // but outside the clip, so it tells clipping apart from a rectangle that was merely drawn
        // too small.
        g.fillRect (190, 190, 40, 40);
        g.restoreState();

        g.beginTransparencyLayer (0.5f);
        g.setColour (juce::Colours::lime);
        g.fillRect (250, 200, 20, 20);
        g.endTransparencyLayer();
        // No colour is set after the layer ends, so this rectangle shows what state came back: the
        // magenta from before the layer, at full opacity, instead of the lime set inside it.
        g.fillRect (280, 200, 20, 20);
    },
                                        "nanovg-state");

    ASSERT_TRUE (frame.isValid());
    EXPECT_FALSE (disjointClipLeftSomething);
    EXPECT_TRUE (coloursMatch (pixelAt (frame, 5, 205), background));
    EXPECT_TRUE (coloursMatch (pixelAt (frame, 55, 205), background));

    EXPECT_TRUE (coloursMatch (pixelAt (frame, 140, 210), juce::Colours::magenta)) << "restoreState brings the fill back";

    EXPECT_TRUE (coloursMatch (pixelAt (frame, 205, 205), juce::Colours::cyan));
    EXPECT_TRUE (coloursMatch (pixelAt (frame, 195, 195), background)) << "outside the reduced clip";

    EXPECT_TRUE (coloursMatch (pixelAt (frame, 260, 210), blendOver (background, juce::Colours::lime, 128), 3))
        << "drawn at half opacity inside the layer";
    EXPECT_TRUE (coloursMatch (pixelAt (frame, 290, 210), juce::Colours::magenta)) << "the layer's end restores fill and opacity";
}

TEST_F (NanoVGGraphicsContextTest, GlyphsAreDrawnWithTheEmbeddedFontAndUnknownGlyphsAsQuestionMarks)
{
    // The glyph numbers JUCE's own layout gives Roboto Regular (through FreeType, here on the
    // message thread); the context maps them back to characters without FreeType.
    auto typeface = juce::Typeface::createSystemTypefaceFor (cmn::BinaryData::robotoRegularTtf,
                                                             (size_t) cmn::BinaryData::robotoRegularTtfSize);
    ASSERT_NE (typeface, nullptr);
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface->getGlyphPositions ("A&", glyphs, offsets);
    // Fatal because both entries are indexed next; a layout with another number of glyphs would
    // make those reads or the glyph pairing meaningless.
    ASSERT_EQ (glyphs.size(), 2);
    const int glyphA = glyphs[0], glyphAmpersand = glyphs[1];

    const auto frame = drawAndReadBack ([glyphA, glyphAmpersand] (juce::Graphics& g, juce::NanoVGGraphicsContext& context) {
        g.fillAll (juce::Colours::black);
        context.setFill (juce::Colours::white);
        // The face name is arbitrary. The glyph numbers come from Roboto Regular, so the
        // characters match the numbers as long as the context draws with that font whatever name
        // is requested.
        context.setFont (juce::Font ("Any Face", 40.0f, juce::Font::plain));

        // Left column through the JUCE context, right column as NanoVG text, at the same
        // fractions of a pixel.
        context.drawGlyph (glyphA, juce::AffineTransform::translation (20.0f, 60.0f));
        context.drawGlyph (glyphAmpersand, juce::AffineTransform::translation (20.0f, 120.0f));
        // A number the context is expected to have no character for. It should be drawn as the
        // question mark that the right column draws on the same baseline.
        context.drawGlyph (0x7fffff, juce::AffineTransform::translation (20.0f, 180.0f));

        // Just the fill colour is set here. nvgText takes its font, size and alignment from the
        // NanoVG state left by the context's calls above, so these lines have to follow them for
        // the columns to be comparable.
        nvgFillColor (context.nvg, nvgRGBA (255, 255, 255, 255));
        nvgText (context.nvg, 120.0f, 60.0f, "A", nullptr);
        nvgText (context.nvg, 120.0f, 120.0f, "&", nullptr);
        nvgText (context.nvg, 120.0f, 180.0f, "?", nullptr);
    },
                                        "nanovg-glyphs");

    ASSERT_TRUE (frame.isValid());

    for (const int baseline : { 60, 120, 180 })
    {
        int lit = 0, differing = 0;

        // Each band runs from 40 rows above the baseline to 9 below it. With baselines 60 apart,
        // the bands of 50 rows do not overlap and each holds one glyph per column.
        for (int y = baseline - 40; y < baseline + 10; ++y)
        {
            for (int x = 10; x < 90; ++x)
            {
                const auto left = pixelAt (frame, x, y);
                // The right column is exactly 100 pixels further on. A whole-pixel distance keeps
                // the edge smoothing the same, which allows a tolerance of just 1 per channel.
                const auto right = pixelAt (frame, x + 100, y);
                lit += left.getBrightness() > 0.5f ? 1 : 0;
                differing += coloursMatch (left, right, 1) ? 0 : 1;
            }
        }

        // Two empty bands would also be identical, so the count of bright pixels is what proves
        // that a glyph was drawn at all.
        EXPECT_GT (lit, 30) << "glyph at baseline " << baseline << " was drawn";
        EXPECT_EQ (differing, 0) << "glyph at baseline " << baseline << " is the expected character";
    }
}

TEST_F (NanoVGGraphicsContextTest, FontsAndTextLayoutsDrawEachRunInItsColour)
{
    juce::Font requested ("Some Face", 13.0f, juce::Font::bold);
    juce::Font reported;
    std::atomic<bool> sameFont { false };

    juce::AttributedString text;
    const juce::Font font (30.0f);
    text.append ("RRRR", font, juce::Colours::red);
    text.append ("GGGG", font, juce::Colours::lime);

    const auto frame = drawAndReadBack ([&, text] (juce::Graphics& g, juce::NanoVGGraphicsContext& context) {
        context.setFont (requested);
        // The context has to report the font as it was requested, name and style included,
        // whichever face it uses for drawing.
        sameFont = context.getFont() == requested;
        text.draw (g, { 10.0f, 10.0f, 300.0f, 40.0f });
    },
                                        "nanovg-text-layout");

    ASSERT_TRUE (frame.isValid());
    EXPECT_TRUE (sameFont);

    int redLeft = 0, greenLeft = 0, redRight = 0, greenRight = 0;
    int firstGreenX = 320;

    for (int y = 10; y < 50; ++y)
    {
        for (int x = 10; x < 310; ++x)
        {
            const auto c = pixelAt (frame, x, y);
            // The thresholds accept nearly pure red or green and skip the blended pixels at glyph
            // edges. The grey background has 85 in each channel, so it counts as neither.
            const bool red = c.getRed() > 200 && c.getGreen() < 60;
            const bool green = c.getGreen() > 200 && c.getRed() < 60;

            // firstGreenX starts at 320, right of the scanned area, so it would pass the final
            // comparison even if no green were found. The check on the green pixel count rules
            // that case out.
            if (green)
                firstGreenX = std::min (firstGreenX, x);

            (x < 160 ? redLeft : redRight) += red ? 1 : 0;
            (x < 160 ? greenLeft : greenRight) += green ? 1 : 0;
        }
    }

    EXPECT_GT (redLeft, 50);
    EXPECT_GT (greenRight + greenLeft, 50);
    // The four red letters have to end before x = 160. Red pixels to the right of that would mean
    // the run was drawn too wide or in the wrong place.
    EXPECT_EQ (redRight, 0);

    // Each run continues where the previous one ended: the green run starts after the red one.
    int lastRedX = 0;
    for (int y = 10; y < 50; ++y)
        for (int x = 10; x < 310; ++x)
            if (const auto c = pixelAt (frame, x, y); c.getRed() > 200 && c.getGreen() < 60)
                lastRedX = std::max (lastRedX, x);

    EXPECT_GT (firstGreenX, lastRedX);
}

TEST_F (NanoVGGraphicsContextTest, ClipBoundsFollowTheScissorInTheCurrentCoordinateSpace)
{
    juce::Rectangle<int> unclipped, clipped, translated, scaled, afterDisjoint;
    // Each flag starts as the opposite of what is expected, so the test fails if the work on the
    // OpenGL thread does not run.
    bool created = false, clipHadArea = false, disjointHadArea = true, emptyReported = true, intersectsWithoutClip = true;

    onGLThread ([&] {
        // A separate context, made and destroyed inside this call, so its NanoVG is created and
        // deleted while the GL context is current, and its clip and transform do not touch the
        // window's own.
        juce::NanoVGGraphicsContext context (window.manager->openGLContext);
        created = context.nvg != nullptr;
        context.beginFrame (100, 100);

        unclipped = context.getClipBounds();
        emptyReported = context.isClipEmpty();
        intersectsWithoutClip = context.clipRegionIntersects ({ 0, 0, 50, 50 });

        clipHadArea = context.clipToRectangle ({ 5, 5, 10, 10 });
        clipped = context.getClipBounds();
        // The clip stays where it is in the frame while the coordinate space moves by (2, 3), so
        // its position as seen from the new space becomes (5 - 2, 5 - 3) = (3, 2) with the size
        // unchanged.
        context.addTransform (juce::AffineTransform::translation (2.0f, 3.0f));
        translated = context.getClipBounds();
        // The scale acts inside the earlier translation: (3, 2, 10, 10) is halved to (1.5, 1, 5,
        // 5), and conversion to whole numbers drops the fraction.
        context.addTransform (juce::AffineTransform::scale (2.0f));
        scaled = context.getClipBounds();

        juce::RectangleList<int> disjoint;
        disjoint.addWithoutMerging ({ 0, 0, 1, 1 });
        disjoint.addWithoutMerging ({ 3, 3, 1, 1 });
        // In the scaled space the clip spans x from 1.5 to 6.5 and y from 1 to 6. The second small
        // rectangle lies within it and the first does not, yet the context is expected to report
        // no area for the pair.
        disjointHadArea = context.clipToRectangleList (disjoint);
        afterDisjoint = context.getClipBounds();

        context.endFrame();
    });

    ASSERT_TRUE (created);
    EXPECT_EQ (unclipped, juce::Rectangle<int> (0, 0, 0, 0)) << "no scissor: the empty rectangle at the origin";
    EXPECT_FALSE (emptyReported);
    EXPECT_FALSE (intersectsWithoutClip);

    EXPECT_TRUE (clipHadArea);
    EXPECT_EQ (clipped, juce::Rectangle<int> (5, 5, 10, 10));
    EXPECT_EQ (translated, juce::Rectangle<int> (3, 2, 10, 10));
    EXPECT_EQ (scaled, juce::Rectangle<int> (1, 1, 5, 5)) << "(1.5, 1, 5, 5) truncated";

    EXPECT_FALSE (disjointHadArea);
    // The position of the empty clip is left open; a zero width or a zero height is enough.
    EXPECT_EQ (afterDisjoint.getWidth() * afterDisjoint.getHeight(), 0);
}

TEST_F (NanoVGGraphicsContextTest, WithoutNanoVGEveryOperationDoesNothing)
{
    juce::Rectangle<int> bounds { 1, 1, 1, 1 };
    bool clipHadArea = true;
    bool handledTextLayout = false;
    bool hadNanoVG = true;

    onGLThread ([&] {
        // The second argument replaces the function that creates NanoVG. Returning null from it
        // puts the context in the state it would have after a failed creation.
        juce::NanoVGGraphicsContext context (window.manager->openGLContext,
                                             [] (int) -> NVGcontext* { return nullptr; });
        hadNanoVG = context.nvg != nullptr;

        context.beginFrame (100, 100);
        // The calls below go through juce::Graphics to reach fills, strokes, gradients, images,
        // text, transforms and layers. Most have no result to compare; the point is that each
        // returns normally with a null NanoVG.
        juce::Graphics g (context);
        g.fillAll (juce::Colours::red);
        g.setColour (juce::Colours::blue);
        g.fillRect (1, 2, 3, 4);
        g.drawLine (0.0f, 0.0f, 10.0f, 10.0f, 2.0f);
        g.drawEllipse (5.0f, 5.0f, 20.0f, 20.0f, 3.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colours::black, 0.0f, 0.0f, juce::Colours::white, 9.0f, 9.0f, true));
        g.fillEllipse (0.0f, 0.0f, 9.0f, 9.0f);
        g.drawImageAt (makeSolidImage (juce::Colours::green, 4, 4), 1, 1);
        g.setFont (20.0f);
        g.drawText ("text", 0, 0, 50, 20, juce::Justification::left);
        g.saveState();
        g.addTransform (juce::AffineTransform::rotation (1.0f));
        g.setOrigin (3, 4);
        g.beginTransparencyLayer (0.5f);
        g.endTransparencyLayer();
        g.restoreState();

        clipHadArea = context.clipToRectangle ({ 0, 0, 10, 10 });
        context.clipToPath (juce::Path(), {});
        bounds = context.getClipBounds();

        juce::AttributedString text ("abc");
        // True tells JUCE that the text has been dealt with. On false, AttributedString::draw
        // would lay the text out itself and send its glyphs to the context one by one.
        handledTextLayout = context.drawTextLayout (text, { 0.0f, 0.0f, 10.0f, 10.0f });
        context.endFrame();
    });

    EXPECT_FALSE (hadNanoVG);
    EXPECT_FALSE (clipHadArea);
    EXPECT_EQ (bounds, juce::Rectangle<int>());
    EXPECT_TRUE (handledTextLayout);
}

TEST_F (NanoVGGraphicsContextTest, TexturesUsedInAFrameStayUntilItEndsThenTheLeastUsedAreEvicted)
{
    // 257 different images in one frame, one of them three times: more than the cache keeps.
    std::vector<juce::Image> images;

    // Neighbouring images differ in colour, so a column drawn with another image's texture is
    // likely to show up. The vector keeps all the images alive, so their pixel data have distinct
    // addresses during the test.
    for (int i = 0; i < 257; ++i)
        images.push_back (makeSolidImage (i % 2 == 0 ? juce::Colours::red : juce::Colours::lime, 1, 8));

    std::atomic<int> texturesAtFrameStart { -1 }, texturesAtFrameEnd { -1 };

    const auto frame = drawAndReadBack ([&] (juce::Graphics& g, juce::NanoVGGraphicsContext& context) {
        // Each render overwrites both counts. After at least three renders the start count shows
        // what survived the end of the previous frame, and the end count includes the textures
        // made again in this one.
        texturesAtFrameStart = context.getNumImageTextures();

        for (int i = 0; i < (int) images.size(); ++i)
            g.drawImageAt (images[(size_t) i], 20 + i, 20);

        // The two repeats raise the first image's use count to 3 while the other 256 stay at 1,
        // which makes it the one to survive eviction. They are drawn at the same place, so the
        // expected columns do not change.
        g.drawImageAt (images[0], 20, 20);
        g.drawImageAt (images[0], 20, 20);
        texturesAtFrameEnd = context.getNumImageTextures();
    },
                                        "nanovg-texture-cache");

    ASSERT_TRUE (frame.isValid());
    EXPECT_EQ (texturesAtFrameEnd, 257) << "every image of the frame has its texture until the frame ends";
    EXPECT_EQ (texturesAtFrameStart, 1) << "after a frame, the least used (all but the thrice-drawn one) go";

    int wrongColumns = 0;

    for (int i = 0; i < 257; ++i)
    {
        const auto expected = i % 2 == 0 ? juce::Colours::red : juce::Colours::lime;
        // Image i is one pixel wide and fills column 20 + i from y = 20 to 28, so a single sample
        // at y = 24 checks it.
        wrongColumns += coloursMatch (pixelAt (frame, 20 + i, 24), expected) ? 0 : 1;
    }

    EXPECT_EQ (wrongColumns, 0) << "no texture was deleted while the frame still used it";
}

TEST_F (NanoVGGraphicsContextTest, CachedTexturesKeepTheirImagesSoANewImageNeverGetsAStaleTexture)
{
    // Textures are found by the address of an image's pixel data. While an image has a cached
    // texture the cache holds on to it, so that no other image can be given its address.
    std::atomic<int> frameNumber { 0 };
    juce::Image later;
    const auto drawnOnce = makeSolidImage (juce::Colours::blue, 8, 8);

    const auto frame = drawAndReadBack ([&] (juce::Graphics& g, juce::NanoVGGraphicsContext&) {
        g.drawImageAt (drawnOnce, 100, 40);

        if (frameNumber++ == 0)
        {
            // Drawn once, then dropped by its owner.
            g.drawImageAt (makeSolidImage (juce::Colours::red, 8, 8), 40, 40);
            return;
        }

        // Created in the second frame and kept afterwards, so the later frames draw the same
        // image. It goes where the red one was, and a stale texture would therefore show red
        // instead of lime.
        if (! later.isValid())
            later = makeSolidImage (juce::Colours::lime, 8, 8);

        g.drawImageAt (later, 40, 40);
    },
                                        "nanovg-image-reuse");

    ASSERT_TRUE (frame.isValid());
    EXPECT_TRUE (coloursMatch (pixelAt (frame, 44, 44), juce::Colours::lime));
    EXPECT_TRUE (coloursMatch (pixelAt (frame, 104, 44), juce::Colours::blue));
    // One reference is the test's own and the other the cache's. The lambda captures the image by
    // reference and adds none.
    EXPECT_EQ (drawnOnce.getReferenceCount(), 2) << "the cache holds the image of its texture";
}

TEST_F (NanoVGGraphicsContextTest, NanoVGImageIsStretchedOverItsRectangleAndRemadeWhenItsSizeChanges)
{
    // A 2 x 1 picture, red then blue, handed over as PNG data like the embedded pictures.
    juce::Image source (juce::Image::ARGB, 2, 1, true);
    source.setPixelAt (0, 0, juce::Colours::red);
    source.setPixelAt (1, 0, juce::Colours::blue);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (source, png));
    const auto pngData = png.getMemoryBlock();

    std::unique_ptr<juce::NanoVGImage> picture;
    std::atomic<bool> small { false };
    std::atomic<int> textureWidth { 0 };
    std::atomic<bool> withoutNanoVGLeftItAlone { false };

    auto& probe = window.addProbe ({ 0, 0, 320, 240 });
    // The picture is made in the probe's init callback and reset in its release callback, so its
    // lifetime lies within that of the NanoVG that holds its texture.
    probe.onInit = [&] (ProbeRenderer&) { picture = std::make_unique<juce::NanoVGImage> (pngData.getData(), (int) pngData.getSize()); };
    probe.onRender = [&] (ProbeRenderer& p) {
        auto* nvg = p.getGraphics()->nvg;

        if (small)
            picture->draw (nvg, { 20.0f, 100.0f, 60.0f, 20.0f }, 0.5f);
        else
            picture->draw (nvg, { 20.0f, 20.0f, 100.0f, 40.0f }, 1.0f);

        textureWidth = picture->width;

        const auto textureBefore = picture->textureId;
        // Drawing with a null NanoVG must neither drop the texture nor change its recorded size.
        // Both are compared with their values from just before the call.
        picture->draw (nullptr, { 0.0f, 0.0f, 5.0f, 5.0f }, 1.0f);
        withoutNanoVGLeftItAlone = picture->textureId == textureBefore && picture->width == textureWidth;

        juce::fillNanoVGRect (nvg, { 150.0f, 20.0f, 30.0f, 30.0f }, juce::Colours::yellow);
        juce::fillNanoVGRect (nvg, { 200.0f, 20.0f, 0.0f, 30.0f }, juce::Colours::yellow);
    };
    probe.onRelease = [&] (ProbeRenderer& p) {
        // A negative id means there is no texture to delete. Deletion needs the probe's NanoVG, so
        // it happens here, before the picture that knows the id is reset.
        if (picture->textureId >= 0)
            nvgDeleteImage (p.getGraphics()->nvg, picture->textureId);

        picture.reset();
    };
    window.manager->addRenderer (&probe);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return probe.renders >= 3; }));
    const auto large = window.readFrame();
    // Copied before the size is switched, since the renders that follow overwrite textureWidth.
    const int largeWidth = textureWidth;

    small = true;
    // A render may already be under way with the old size when the flag changes. Waiting for three
    // more ensures that the frame read next was drawn with the new one.
    const int target = probe.renders + 3;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return probe.renders >= target; }));
    const auto remade = window.readFrame();
    window.manager->removeRenderer (&probe);

    saveScreenshot (large, "nanovg-image");
    ASSERT_TRUE (large.isValid() && remade.isValid());

    // The texture has the width of the rectangle it is drawn into, 100, and not the 2 pixels of
    // the source picture.
    EXPECT_EQ (largeWidth, 100);
    EXPECT_EQ (textureWidth, 60) << "a new size makes a new texture";
    EXPECT_TRUE (withoutNanoVGLeftItAlone);

    // The rectangle spans x from 20 to 120, so the two source pixels meet around x = 70. Samples
    // near the ends avoid the blended zone between them.
    EXPECT_TRUE (coloursMatch (pixelAt (large, 30, 40), juce::Colours::red, 3)) << "left end of the stretched picture";
    EXPECT_TRUE (coloursMatch (pixelAt (large, 110, 40), juce::Colours::blue, 3)) << "right end";
    EXPECT_TRUE (coloursMatch (pixelAt (large, 15, 40), background)) << "nothing outside its rectangle";
    EXPECT_TRUE (coloursMatch (pixelAt (large, 165, 35), juce::Colours::yellow));
    EXPECT_TRUE (coloursMatch (pixelAt (large, 200, 35), background)) << "an empty rectangle fills nothing";

    EXPECT_TRUE (coloursMatch (pixelAt (remade, 24, 110), blendOver (background, juce::Colours::red, 128), 3)) << "half alpha";
    EXPECT_TRUE (coloursMatch (pixelAt (remade, 30, 40), background)) << "the large picture is gone";
}

//==============================================================================
TEST (NanoVGImageAcrossContexts, IsUploadedAgainWhenNanoVGIsMadeAnewAfterHidingOrMovingTheWindow)
{
    // NanoVG numbers its textures 1, 2, ... afresh in every context. The renderer makes "decoy"
    // textures before the picture's: one in the first context, two in every later one, so the
    // picture's old id names a green decoy in the new context. Drawn from the old id the picture
    // would show green; uploaded again it shows red.
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (makeSolidImage (juce::Colours::red, 4, 4), png));
    const auto pngData = png.getMemoryBlock();
    const auto decoy = makeSolidImage (juce::Colours::lime, 4, 4);

    struct Case
    {
        const char* name;
        bool moveToAnotherWindow;
        bool ownerReleasesTexture;
    };

    // The four cases combine both ways of losing the GL context with an owner that releases its
    // texture and one that does not. Each builds its own window and counters, so the first context
    // of a case is recognised by lives being 0.
    for (const auto& c : { Case { "hidden and shown, owner keeps the texture", false, false },
                           Case { "hidden and shown, owner releases the texture", false, true },
                           Case { "moved to another window, owner keeps the texture", true, false },
                           Case { "moved to another window, owner releases the texture", true, true } })
    {
        SCOPED_TRACE (c.name);
        RenderTestWindow window { 320, 240 };
        ASSERT_TRUE (window.waitForFrames());

        // Declared outside the probe's callbacks so that the same picture, along with any texture
        // id it still holds, survives the change of context.
        juce::NanoVGImage picture (pngData.getData(), (int) pngData.getSize());
        std::atomic<int> lives { 0 };
        std::atomic<int> firstTexture { -1 }, latestTexture { -1 };

        auto& probe = window.addProbe ({ 0, 0, 320, 240 });
        probe.onInit = [&] (ProbeRenderer& p) {
            // In the first context the picture's texture comes right after one decoy. In the next,
            // the second decoy takes that same number and the picture, if uploaded again, gets the
            // one after it.
            const int decoys = lives++ == 0 ? 1 : 2;

            for (int i = 0; i < decoys; ++i)
                juce::createNanoVGTexture (p.getGraphics()->nvg, decoy, 0);
        };
        probe.onRender = [&] (ProbeRenderer& p) {
            picture.draw (p.getGraphics()->nvg, { 20.0f, 20.0f, 100.0f, 60.0f }, 1.0f);
            latestTexture = picture.textureId;

            if (firstTexture < 0)
                firstTexture = picture.textureId;
        };
        probe.onRelease = [&] (ProbeRenderer& p) {
            // In the cases where the owner does not release, the picture enters the new context
            // still holding its old id and has to notice by itself that the id belongs to another
            // NanoVG.
            if (c.ownerReleasesTexture)
                picture.releaseTexture (p.getGraphics()->nvg);
        };
        window.manager->addRenderer (&probe);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return probe.renders >= 3; }));

        const auto before = window.readFrame();
        ASSERT_TRUE (before.isValid());
        EXPECT_TRUE (coloursMatch (pixelAt (before, 60, 50), juce::Colours::red));

        juce::Component otherHost;

        if (c.moveToAnotherWindow)
        {
            otherHost.setBounds (420, 300, 340, 260);
            otherHost.addToDesktop (0);
            otherHost.setVisible (true);
            // Adding the editor to another parent takes it out of the first window, which forces
            // JUCE to close the GL context there and open one in the new window.
            otherHost.addAndMakeVisible (window.editor);
        }
        else
        {
            window.host.setVisible (false);
            // No messages are pumped between hiding and this check, so the release must have
            // happened inside setVisible itself.
            EXPECT_EQ (probe.releases, 1) << "hiding the window closes the context at once";
            window.host.setVisible (true);
        }

        // JUCE closes the old GL context from the message thread, so release3D came there.
        EXPECT_EQ (probe.releases, 1);
        EXPECT_TRUE (probe.calledOnMessageThread);

        // lives reaches 2 when the new context calls onInit. Requiring releases to stay at 1
        // ensures that this context has not been closed again in the meantime.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return lives == 2 && probe.releases == 1; }));
        const int rendersAfter = probe.renders + 3;
        ASSERT_TRUE (pumpMessagesUntil ([&] { return probe.renders >= rendersAfter; }));

        const auto after = window.readFrame();
        ASSERT_TRUE (after.isValid());
        saveScreenshot (after, "nanovg-image-new-context");
        EXPECT_TRUE (coloursMatch (pixelAt (after, 60, 50), juce::Colours::red))
            << "the picture drew " << pixelAt (after, 60, 50).toDisplayString (true) << " from texture " << latestTexture;
        EXPECT_TRUE (coloursMatch (pixelAt (after, 10, 10), background));
        EXPECT_EQ (latestTexture, firstTexture + 1) << "uploaded again after the two decoys of the new context";

        window.manager->removeRenderer (&probe);

        if (c.moveToAnotherWindow)
        {
            // The editor goes back to its own window before otherHost is destroyed at the end of
            // this pass, leaving the window as it was set up.
            window.host.addAndMakeVisible (window.editor);
            otherHost.removeFromDesktop();
        }
    }
}

TEST (NanoVGImageAcrossContexts, ReleasingFromAnotherNanoVGForgetsTheTextureWithoutDeletingThere)
{
    RenderTestWindow window { 160, 120 };
    ASSERT_TRUE (window.waitForFrames());

    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (makeSolidImage (juce::Colours::red, 2, 2), png));
    juce::NanoVGImage picture (png.getData(), (int) png.getDataSize());

    std::atomic<bool> done { false }, sameIdStillValid { false }, forgotten { false }, deletedInOwnNanoVG { false };
    window.manager->openGLContext.executeOnGLThread ([&] (juce::OpenGLContext& context) {
        auto* nvg = context.nanoVGContext->nvg;
        picture.draw (nvg, { 0.0f, 0.0f, 8.0f, 8.0f }, 1.0f);
        const int id = picture.textureId;

        // A NanoVG context that no graphics context made (serial 0) is not the picture's one.
        auto* other = nvgCreateGL3 (0);
        // The numbers of textures are separate for each NanoVG, so the picture's id could name
        // something unrelated in this one. The picture should forget its id here and delete
        // nothing.
        picture.releaseTexture (other);
        nvgDeleteGL3 (other);

        // Starting from 0 makes a missing texture fail the check, as the size must come back as
        // the 8 x 8 of the rectangle it was drawn into.
        int w = 0, h = 0;
        nvgImageSize (nvg, id, &w, &h);
        sameIdStillValid = id > 0 && w == 8 && h == 8;
        forgotten = picture.textureId == -1 && picture.width == 0;

        // Released from its own NanoVG, the texture is deleted there.
        picture.draw (nvg, { 0.0f, 0.0f, 8.0f, 8.0f }, 1.0f);
        // The first texture was forgotten but still exists in this NanoVG, so drawing again has to
        // make another one with a higher number.
        const int remade = picture.textureId;
        picture.releaseTexture (nvg);
        // The values start at -1 and the check accepts anything up to 0, so it holds whether
        // nvgImageSize leaves them alone for a deleted texture or sets them to 0.
        w = h = -1;
        nvgImageSize (nvg, remade, &w, &h);
        deletedInOwnNanoVG = remade > id && w <= 0 && h <= 0;
        done = true;
    },
                                                     true);

    EXPECT_TRUE (done);
    EXPECT_TRUE (sameIdStillValid) << "the texture of the picture's own NanoVG was left alone";
    EXPECT_TRUE (forgotten);
    EXPECT_TRUE (deletedInOwnNanoVG);
    EXPECT_EQ (picture.textureId, -1);
}

TEST (GlyphMap, IsBuiltOnTheMessageThreadWhenAPlainContextIsAttachedFirst)
{
    // No Render3DManager and no call of prepareGlyphMap: attaching the context prepares it.
    // (Each test runs in a process of its own under ctest, so this context is the first.)
    const bool readyBefore = juce::NanoVGGraphicsContext::isGlyphMapReady();

    struct TextRenderer : juce::OpenGLRenderer
    {
        explicit TextRenderer (juce::OpenGLContext& c) : context (c) {}
        void newOpenGLContextCreated() override {}
        void openGLContextClosing() override {}

        void renderOpenGL() override
        {
            using namespace juce::gl;
            glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
            // The stencil buffer is cleared along with the colour because NanoVG uses it to fill
            // paths; leftover values could spoil the text.
            glClear (GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

            if (auto* g = context.nanoVGContext)
            {
                g->beginFrame (context.renderArea.getWidth(), context.renderArea.getHeight());
                juce::Graphics graphics (*g);
                graphics.setColour (juce::Colours::white);
                graphics.setFont (24.0f);
                graphics.drawSingleLineText ("Hg", 10, 40);
                g->endFrame();
            }

            // Counted even when there is no NanoVG context, so the wait below measures frames
            // rendered and does not depend on text being drawn.
            ++frames;
        }

        juce::OpenGLContext& context;
        std::atomic<int> frames { 0 };
    };

    juce::Component host;
    host.setBounds (60, 60, 200, 100);
    host.addToDesktop (0);
    host.setVisible (true);

    juce::OpenGLContext context;
    TextRenderer renderer (context);
    attachRenderingContext (context, renderer, host);

    // Checked straight after attaching and before any messages are pumped. Waiting for frames
    // first would give the map time to be built elsewhere and hide the difference.
    EXPECT_TRUE (juce::NanoVGGraphicsContext::isGlyphMapReady()) << "attachTo built it before any render thread ran";
    ASSERT_TRUE (pumpMessagesUntil ([&] { return renderer.frames >= 3; }));
    // Detaching ends the rendering before the locals are destroyed. The renderer is declared after
    // the context and goes first, so the context must no longer be calling it by then.
    context.detach();
    host.removeFromDesktop();

    EXPECT_TRUE (juce::NanoVGGraphicsContext::wasGlyphMapBuiltOnMessageThread())
        << (readyBefore ? "an earlier test in this process built it elsewhere" : "built on the render thread");
}
