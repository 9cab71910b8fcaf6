// The stroke hook of juce::LowLevelGraphicsContext, on JUCE's own software renderer.
#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

namespace
{
// The line runs at 45 degrees through a 32 by 32 image, so pixel (15, 15) lies on it and (25, 5)
// lies about 14 pixels away.
juce::Path makeDiagonal()
{
    juce::Path path;
    path.startNewSubPath (2.0f, 2.0f);
    path.lineTo (28.0f, 28.0f);
    return path;
}
}

TEST (StrokePathHook, GraphicsHandsStrokesToTheHookInsteadOfFillingAnOutline)
{
    juce::Image image (juce::Image::ARGB, 32, 32, true);
    juce::LowLevelGraphicsSoftwareRenderer context (image);

    int calls = 0;
    float thickness = 0.0f;
    juce::AffineTransform transform;
    juce::Rectangle<float> pathBounds;
    // The hook receives the bare path, the stroke type and the transform separately, and only
    // records them. It draws nothing, so any ink in the image would come from JUCE's own stroking.
    context.strokePathFunction = [&] (const juce::Path& p, const juce::PathStrokeType& type, const juce::AffineTransform& t) {
        ++calls;
        thickness = type.getStrokeThickness();
        transform = t;
        pathBounds = p.getBounds();
    };

    {
        juce::Graphics g (context);
        g.setColour (juce::Colours::white);
        g.strokePath (makeDiagonal(), juce::PathStrokeType (3.0f), juce::AffineTransform::translation (1.0f, 0.0f));
    }

    EXPECT_EQ (calls, 1);
    EXPECT_FLOAT_EQ (thickness, 3.0f);
    EXPECT_EQ (transform, juce::AffineTransform::translation (1.0f, 0.0f));
    EXPECT_EQ (pathBounds, makeDiagonal().getBounds());
    // Moved right by 1, the line passes about 0.7 from this pixel's centre, within the stroke's
    // half width of 1.5, so an ordinary stroke would have coloured it.
    EXPECT_EQ (image.getPixelAt (15, 15).getAlpha(), 0) << "JUCE's own stroking did not run as well";
}

TEST (StrokePathHook, WithoutAHookJuceStrokesAsBefore)
{
    juce::Image image (juce::Image::ARGB, 32, 32, true);

    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.strokePath (makeDiagonal(), juce::PathStrokeType (3.0f));
    }

    // The pixel's corners reach 0.71 from the line, inside the half width of 1.5, so it is covered
    // completely and its alpha is full.
    EXPECT_EQ (image.getPixelAt (15, 15).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (25, 5).getAlpha(), 0);
}
