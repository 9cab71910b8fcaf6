// Palette, fonts, sizes and the drawing of the frame's look-and-feel, checked by pixels.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cfenv>
#include <cmath>
#include <thread>

#include "cmn/core/DummyProcessor.h"
#include "cmn/ui/PluginLookAndFeel.h"

namespace
{
/** Round half to even, as the processor's rounding mode does by default. */
int roundHalfEven (double v)
{
    // The result depends on the current rounding mode. With the default one, 16.5 gives 16 and
    // 17.5 gives 18, where std::lround would give 17 and 18.
    return (int) std::nearbyint (v);
}

// Starts fully transparent, so tests can tell from the alpha whether a pixel was drawn at all.
juce::Image canvas (int w, int h)
{
    return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
}

// The default tolerance of 1 absorbs rounding in blended colours. Callers pass 0 where a flat fill
// has to give the exact colour.
void expectNear (juce::Colour actual, juce::uint32 expectedArgb, int tolerance = 1)
{
    const juce::Colour expected (expectedArgb);
    // Both colours go into the message as ARGB hex, since a failure in one channel says little by
    // itself.
    const auto text = actual.toDisplayString (true).toStdString() + " vs " + expected.toDisplayString (true).toStdString();
    EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), tolerance) << text;
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << text;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << text;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << text;
}

/** c over a colour the same as c but with each channel pulled towards the top channel:
    what multiplying the HSB saturation by factor does. */
juce::uint32 scaleSaturation (juce::uint32 argb, double factor)
{
    const int r = (argb >> 16) & 0xff, g = (argb >> 8) & 0xff, b = argb & 0xff;
    const int top = std::max ({ r, g, b });
    // A factor of 1 keeps the channel and 0 would make it equal to the top one. For 0xff1d2a39 and
    // 0.9 the top is 57, so red goes from 29 to 57 - 28 * 0.9 = 31.8, rounded to 32, while blue
    // stays 57.
    auto pull = [&] (int c) { return (juce::uint32) std::lround (top - (top - c) * factor); };
    return (argb & 0xff000000) | (pull (r) << 16) | (pull (g) << 8) | pull (b);
}

/** c with white laid over it at the given opacity. */
juce::uint32 lighten (juce::uint32 argb, double amount)
{
    // Takes one channel out, moves it towards 255 and puts it back in its place. With 0.2 a
    // channel of 50 becomes 50 + 205 * 0.2 = 91. The alpha is left as it was.
    auto lift = [&] (int shift) { const int c = (int) ((argb >> shift) & 0xff);
                                      return (juce::uint32) std::lround (c + (255 - c) * amount) << shift; };
    return (argb & 0xff000000) | lift (16) | lift (8) | lift (0);
}

/** top (with its alpha) blended over an opaque bottom. */
juce::uint32 over (juce::uint32 bottom, juce::uint32 top)
{
    const double a = ((top >> 24) & 0xff) / 255.0;
    // For 0x40fcfcfc over 0xff17212b the alpha is 64 / 255, so red goes from 23 to 23 + 229 *
    // 0.251 = 80. The result is opaque because the bottom is taken to be opaque.
    auto mix = [&] (int shift) { const double lo = (bottom >> shift) & 0xff, hi = (top >> shift) & 0xff;
                                     return (juce::uint32) std::lround (lo + (hi - lo) * a) << shift; };
    return 0xff000000 | mix (16) | mix (8) | mix (0);
}

// The least editor that can stand above a combo box, for the test of where its menu opens.
struct TestEditor : juce::AudioProcessorEditor
{
    explicit TestEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) {}
};

// Offers its own thumb picture to the look-and-feel. The thumb starts as a null image, so one
// slider can be measured both without and with a picture.
struct ThumbSlider : juce::Slider,
                     cmn::PluginLookAndFeel::ImageThumbSlider
{
    juce::Image thumb;
    juce::Image getThumbImage() const override { return thumb; }
};
}

// The look-and-feel here is the shared instance and nothing resets it between tests, so a test
// must not leave a change in it; a test that needs other values makes its own object. The
// reference is fetched anew for each test, which matters because a test further down deletes the
// instance.
class LookAndFeel : public testing::Test
{
protected:
    cmn::PluginLookAndFeel& lf = *cmn::PluginLookAndFeel::getInstance();
};

//==============================================================================
TEST_F (LookAndFeel, paletteHoldsTheFrameColours)
{
    // These are stored values and not drawn pixels, so they are compared exactly.
    const std::pair<juce::Colour, juce::uint32> palette[] = {
        { lf.titleBarColour, 0xff17212b },
        { lf.titleButtonOverColour, 0xff2c3847 },
        { lf.closeButtonOverColour, 0xffe92539 },
        { lf.backgroundColour, 0xff0e1621 },
        { lf.panelColour, 0xff17212b },
        { lf.headerColour, 0xff276899 },
        { lf.outlineColour, 0xff484848 },
        { lf.textColour, 0xfffcfcfc },
        { lf.iconColour, 0xff708499 },
        { lf.accentColour, 0xff6ab2f2 },
        { lf.buttonColour, 0xff1d2a39 },
        { lf.buttonOverColour, 0xff233446 },
        { lf.menuColour, 0xff17212b },
        { lf.menuHighlightColour, 0xff202b36 },
        { lf.toolbarColour, 0xff17212b },
    };

    for (auto [colour, argb] : palette)
        EXPECT_EQ (colour.getARGB(), argb);

    // Pressed buttons: the hover colour with each channel divided by 1.4 and truncated.
    const auto over = lf.buttonOverColour;
    // Over colour 0xff233446 has the channels 35, 52 and 70. Divided by 1.4 they give 25, 37.14
    // and 50, truncated to 0x19, 0x25 and 0x32, the literal in the next check.
    EXPECT_EQ (lf.buttonDownColour, juce::Colour ((juce::uint8) (over.getRed() / 1.4), (juce::uint8) (over.getGreen() / 1.4),
                                                  (juce::uint8) (over.getBlue() / 1.4), (juce::uint8) 0xff));
    EXPECT_EQ (lf.buttonDownColour.getARGB(), 0xff192532u);
    // The text colour with alpha 0xbf, which is 191 of 255 or about three quarters.
    EXPECT_EQ (lf.translucentTextColour.getARGB(), 0xbffcfcfcu);

    EXPECT_EQ (lf.getButtonColour(), lf.buttonColour);
    EXPECT_EQ (lf.getButtonOverColour(), lf.buttonOverColour);
    EXPECT_EQ (lf.getButtonDownColour(), lf.buttonDownColour);
    EXPECT_EQ (lf.getTranslucentTextColour(), lf.translucentTextColour);

    // Widgets that look their colours up by id have to get the palette too, not JUCE's defaults.
    EXPECT_EQ (lf.findColour (juce::ListBox::backgroundColourId), lf.toolbarColour);
    EXPECT_EQ (lf.findColour (juce::ComboBox::backgroundColourId), lf.backgroundColour);
    EXPECT_EQ (lf.findColour (juce::ComboBox::textColourId), lf.textColour);
}

TEST_F (LookAndFeel, fontsAreTheEmbeddedRobotoPair)
{
    EXPECT_FLOAT_EQ (lf.font.getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (lf.boldFont.getHeight(), 16.0f);
    // Windows names a font loaded from memory by its full name ("Roboto Bold", no style).
    const auto boldName = lf.boldFont.getTypefacePtr()->getName() + " " + lf.boldFont.getTypefacePtr()->getStyle();
    EXPECT_EQ (boldName.trim(), "Roboto Bold");

    // Once the frame's look-and-feel is the default one, plain default fonts are Roboto, also
    // those resolved before, under JUCE's own default (as a dialog shown before any editor does).
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    const auto juceDefaultFace = juce::Font (16.0f).getTypefacePtr()->getName();
    cmn::PluginLookAndFeel::makeDefault();
    EXPECT_NE (juceDefaultFace, "Roboto");
    // The same request as before the switch: a typeface remembered from JUCE's default would show
    // up here. The check that the earlier name is not Roboto gives this one its meaning.
    EXPECT_EQ (juce::Font (16.0f).getTypefacePtr()->getName(), "Roboto");
    EXPECT_EQ (lf.font.getTypefacePtr()->getName(), "Roboto");
    EXPECT_LT (lf.font.getStringWidthFloat ("Copperhaze"), lf.boldFont.getStringWidthFloat ("Copperhaze"));
    // The default look-and-feel is global to the process, so it is put back for the tests that
    // follow.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    juce::Label label;
    label.setFont (juce::Font (30.0f));
    // The label's own 30 is ignored; labels get the frame's font height.
    EXPECT_FLOAT_EQ (lf.getLabelFont (label).getHeight(), 16.0f);
}

TEST_F (LookAndFeel, buttonHeightRoundsHalvesToEven)
{
    // For height 16: 16.5 rounds to the even 16, and 16 * 1.8 = 28.8 rounds to 29.
    EXPECT_EQ (lf.getButtonHeight(), 29);
    EXPECT_EQ (lf.getAlertWindowButtonHeight(), 29);

    // A separate instance, because the loop changes the font and the shared one has to keep its
    // own.
    cmn::PluginLookAndFeel other;
    for (float height : { 12.0f, 16.0f, 17.0f, 20.0f, 21.3f, 24.0f })
    {
        other.font = juce::Font (height);
        // Two roundings follow each other, and the first decides whether an odd height moves up:
        // 17 + 0.5 gives 18 and then 32.4 gives 32, while 12 + 0.5 stays at 12 and 21.6 gives 22.
        EXPECT_EQ (other.getButtonHeight(), roundHalfEven (roundHalfEven (height + 0.5) * 1.8)) << height;
    }

    other.font = juce::Font (20.0f);
    EXPECT_EQ (other.getButtonHeight(), 36);

    EXPECT_FLOAT_EQ (cmn::PluginLookAndFeel::getScaledFontHeight (1.0f), 16.0f);
    EXPECT_FLOAT_EQ (cmn::PluginLookAndFeel::getScaledFontHeight (0.5f), 8.0f);
    // 16 * 1.8 is 28.8, so the scaled height is rounded to a whole number.
    EXPECT_FLOAT_EQ (cmn::PluginLookAndFeel::getScaledFontHeight (1.8f), 29.0f);
}

TEST_F (LookAndFeel, textButtonFontFollowsTheButtonHeightUpTo16)
{
    juce::TextButton button ("Save");

    // The expected values are 0.6 of the button height, held to 16: 20 gives 12 and 10 gives 6,
    // while 29 would give 17.4 and is cut to 16.
    for (auto [height, expected] : { std::pair { 29, 16.0f }, { 20, 12.0f }, { 10, 6.0f }, { 100, 16.0f } })
        EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, height).getHeight(), expected) << height;

    juce::TextButton empty;
    // Without text the button is as wide as it is high.
    EXPECT_EQ (lf.getTextButtonWidthToFitText (empty, 29), 29);
    EXPECT_GT (lf.getTextButtonWidthToFitText (button, 29), 29 + 20);
}

TEST_F (LookAndFeel, popupMenuItemSizes)
{
    int w = 0, h = 0;
    // A separator with no standard height given is 10 high. With 35 it is 3 high, a tenth of that
    // height cut to a whole number.
    lf.getIdealPopupMenuItemSize ("", true, 0, w, h);
    EXPECT_EQ (w, 50);
    EXPECT_EQ (h, 10);
    lf.getIdealPopupMenuItemSize ("", true, 35, w, h);
    EXPECT_EQ (h, 3);

    lf.getIdealPopupMenuItemSize ("Reset", false, 20, w, h);
    EXPECT_EQ (h, 20);
    // A given item height limits the font to that height divided by 1.5, here 13.33. The text
    // width is rounded up before the 40 pixels of margin are added.
    EXPECT_EQ (w, (int) std::ceil (lf.getPopupMenuFont().withHeight (20.0f / 1.5f).getStringWidthFloat ("Reset")) + 40);

    lf.getIdealPopupMenuItemSize ("Reset", false, 0, w, h);
    // With a standard height of 0 the height comes from the menu font instead.
    EXPECT_EQ (h, roundHalfEven (lf.getPopupMenuFont().getHeight() * 1.5));
}

TEST_F (LookAndFeel, sliderThumbRadius)
{
    juce::Slider horizontal (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    horizontal.setSize (100, 30);
    // The radius is half the slider's thickness, but at most 12: a height of 30 gives 12 and a
    // height of 9 gives 4. For a vertical slider the width counts, so 17 gives 8.
    EXPECT_EQ (lf.getSliderThumbRadius (horizontal), 12);
    horizontal.setSize (100, 9);
    EXPECT_EQ (lf.getSliderThumbRadius (horizontal), 4);

    juce::Slider vertical (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    vertical.setSize (17, 100);
    EXPECT_EQ (lf.getSliderThumbRadius (vertical), 8);

    ThumbSlider withImage;
    withImage.setSliderStyle (juce::Slider::LinearHorizontal);
    withImage.setSize (200, 30);
    // The slider offers a thumb image, but it is still null, so the radius is 0 and not the 12 of
    // a plain slider.
    EXPECT_EQ (lf.getSliderThumbRadius (withImage), 0);
    withImage.thumb = juce::Image (juce::Image::ARGB, 20, 40, true);
    // The 20 x 40 image is scaled to the slider's height of 30 and becomes 15 wide. Half of that
    // is 7.5, which rounds to the even 8.
    EXPECT_EQ (lf.getSliderThumbRadius (withImage), roundHalfEven (0.5 * 20 * 30 / 40.0));
    withImage.setSliderStyle (juce::Slider::LinearVertical);
    withImage.setSize (30, 200);
    // A vertical slider scales the image to its width: 40 * 30 / 20 = 60 high, so the radius is
    // 30.
    EXPECT_EQ (lf.getSliderThumbRadius (withImage), roundHalfEven (0.5 * 40 * 30 / 20.0));
}

TEST_F (LookAndFeel, windowButtonsExistForCloseMinimiseAndMaximiseOnly)
{
    const std::pair<int, const char*> known[] = { { juce::DocumentWindow::closeButton, "close" },
                                                  { juce::DocumentWindow::minimiseButton, "minimise" },
                                                  { juce::DocumentWindow::maximiseButton, "maximise" } };
    for (auto [type, name] : known)
    {
        // The look-and-feel hands over a raw pointer that the caller owns, hence the unique_ptr.
        std::unique_ptr<juce::Button> button (lf.createDocumentWindowButton (type));
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getName(), name);
    }

    // JUCE's button types are single bits (1, 2 and 4), so 3, 5 and 7 are combinations that name
    // no one button.
    for (int type : { 0, 3, 5, 7, 8, -1 })
        EXPECT_EQ (lf.createDocumentWindowButton (type), nullptr) << type;
}

TEST_F (LookAndFeel, tooltipSitsBesideThePointerAwayFromTheCentre)
{
    const juce::Rectangle<int> screen (0, 0, 1000, 800);
    const auto topLeft = lf.getTooltipBounds ("Bypass", { 100, 100 }, screen);
    // The pointer is left of and above the screen's centre, so the tip opens to the right and
    // below, 24 across and 6 down.
    EXPECT_EQ (topLeft.getPosition(), juce::Point<int> (124, 106));

    const auto bottomRight = lf.getTooltipBounds ("Bypass", { 900, 700 }, screen);
    // Past the centre in both directions the tip lies on the other side: its right edge is 12 left
    // of the pointer and its bottom edge 6 above.
    EXPECT_EQ (bottomRight.getRight(), 900 - 12);
    EXPECT_EQ (bottomRight.getBottom(), 700 - 6);
    EXPECT_EQ (bottomRight.getWidth(), topLeft.getWidth());
    EXPECT_GT (topLeft.getWidth(), 14);

    // x 49 is still left of the centre at 50, so the tip opens to the right, starting at 73. The
    // text doesn't fit in the remaining 27 pixels, and the tip is moved back until it ends at the
    // edge.
    const auto pushedIn = lf.getTooltipBounds ("A longer tooltip text", { 49, 10 }, { 0, 0, 100, 100 });
    EXPECT_EQ (pushedIn.getRight(), 100);
}

TEST_F (LookAndFeel, comboBoxMenusOpenInsideTheEditor)
{
    cmn::DummyProcessor processor;
    TestEditor editor (processor);
    juce::Component panel;
    juce::ComboBox box;
    juce::Label label;
    editor.addAndMakeVisible (panel);
    panel.addAndMakeVisible (box);

    // The editor is two levels above the box, so the expected parent is not simply the box's own
    // parent.
    EXPECT_EQ (lf.getOptionsForComboBoxPopupMenu (box, label).getParentComponent(), &editor);

    juce::Component loose;
    juce::ComboBox outside;
    loose.addAndMakeVisible (outside);
    // With no editor above the box no parent is set, and JUCE then opens the menu as a window of
    // its own.
    EXPECT_EQ (lf.getOptionsForComboBoxPopupMenu (outside, label).getParentComponent(), nullptr);

    panel.removeChildComponent (&box);
    editor.removeChildComponent (&panel);
}

//==============================================================================
TEST_F (LookAndFeel, textButtonBackgroundByState)
{
    juce::TextButton button ("OK");
    button.setBounds (0, 0, 100, 29);

    struct Case
    {
        bool highlighted, down;
        juce::uint32 expected;
    };
    // Expected colours are the palette's with saturation scaled by 0.9, then lightened by 0.05
    // when hovered and 0.2 when pressed. The last two rows agree because pressed wins over
    // hovered. For the pressed blue channel, 50 is the top value and stays, then becomes 91.
    const Case cases[] = {
        { false, false, scaleSaturation (0xff1d2a39, 0.9) },
        { true, false, lighten (scaleSaturation (0xff233446, 0.9), 0.05) },
        { false, true, lighten (scaleSaturation (0xff192532, 0.9), 0.2) },
        { true, true, lighten (scaleSaturation (0xff192532, 0.9), 0.2) },
    };

    for (const auto& c : cases)
    {
        auto image = canvas (100, 29);
        juce::Graphics g (image);
        // The colour handed in is one that the palette doesn't contain, so the result shows that
        // it is not used.
        lf.drawButtonBackground (g, button, juce::Colours::hotpink, c.highlighted, c.down);
        // The middle of the button is far from the outline and the rounded corners.
        expectNear (image.getPixelAt (50, 14), c.expected);
    }

    button.setEnabled (false);
    auto image = canvas (100, 29);
    {
        juce::Graphics g (image);
        lf.drawButtonBackground (g, button, juce::Colours::hotpink, false, false);
    }
    // A disabled button is drawn at half opacity, and on the transparent canvas this shows
    // directly as alpha.
    EXPECT_NEAR (image.getPixelAt (50, 14).getAlpha(), 128, 1);
}

TEST_F (LookAndFeel, connectedEdgesHaveSquareCorners)
{
    juce::TextButton button ("A");
    button.setBounds (0, 0, 60, 29);
    button.setConnectedEdges (juce::Button::ConnectedOnLeft);

    auto image = canvas (60, 29);
    {
        juce::Graphics g (image);
        lf.drawButtonBackground (g, button, {}, false, false);
    }

    // On the joined left side the fill reaches into the corner pixels; on the right the rounding
    // leaves them mostly uncovered. The limits are wide because corner pixels are softened.
    EXPECT_GT (image.getPixelAt (0, 0).getAlpha(), 150);
    EXPECT_GT (image.getPixelAt (0, 28).getAlpha(), 150);
    EXPECT_LT (image.getPixelAt (59, 0).getAlpha(), 100);
    EXPECT_LT (image.getPixelAt (59, 28).getAlpha(), 100);
}

TEST_F (LookAndFeel, disabledButtonTextHasHalfTheAlpha)
{
    // Finds the strongest alpha in the drawn text. The straight strokes of the letter H give
    // pixels that are almost wholly covered, so the result comes close to the text colour's own
    // alpha.
    auto maxAlpha = [this] (bool enabled) {
        juce::TextButton button ("HHHH");
        button.setBounds (0, 0, 100, 29);
        button.setEnabled (enabled);
        auto image = canvas (100, 29);
        {
            juce::Graphics g (image);
            lf.drawButtonText (g, button, false, false);
        }
        int best = 0;
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < 100; ++x)
                best = juce::jmax (best, (int) image.getPixelAt (x, y).getAlpha());
        return best;
    };

    const int enabled = maxAlpha (true), disabled = maxAlpha (false);
    // The text colour's alpha is the upper limit. The lower one leaves room for strokes that don't
    // fill a whole pixel.
    EXPECT_LE (enabled, 0xbf);
    EXPECT_GE (enabled, 0x90);
    // Compared as a ratio because strokes may not reach full coverage: a stroke at the full 191
    // would have to drop to 0x60, which is 96.
    EXPECT_NEAR (disabled, enabled * 0x60 / (double) 0xbf, 1.5);
}

TEST_F (LookAndFeel, iconButtonsGetABackgroundOnlyWhenHoveredPressedOrOn)
{
    juce::DrawableButton button ("icon", juce::DrawableButton::ImageFitted);
    button.setBounds (0, 0, 64, 64);

    auto draw = [&] (bool highlighted, bool down) {
        auto image = canvas (64, 64);
        juce::Graphics g (image);
        lf.drawDrawableButton (g, button, highlighted, down);
        return image;
    };

    auto idle = draw (false, false);
    for (int y = 0; y < 64; y += 3)
        for (int x = 0; x < 64; x += 3)
            ASSERT_EQ (idle.getPixelAt (x, y).getAlpha(), 0);

    // Flat fill, so the hover colour is expected exactly, without the saturation change that text
    // buttons get.
    auto hovered = draw (true, false);
    expectNear (hovered.getPixelAt (32, 32), 0xff233446, 0);
    EXPECT_LT (hovered.getPixelAt (0, 0).getAlpha(), 40); // corners rounded by width / 8

    expectNear (draw (false, true).getPixelAt (32, 32), 0xff192532, 0);

    // An icon button that is switched on looks pressed even when the mouse is elsewhere.
    button.setToggleState (true, juce::dontSendNotification);
    expectNear (draw (false, false).getPixelAt (32, 32), 0xff192532, 0);

    button.setToggleState (false, juce::dontSendNotification);
    // An opaque component has to paint its whole area in JUCE, so an opaque button gets the plain
    // button colour even when idle.
    button.setOpaque (true);
    expectNear (draw (false, false).getPixelAt (32, 32), 0xff1d2a39, 0);
}

TEST_F (LookAndFeel, popupMenuBackgroundAndBorder)
{
    auto image = canvas (60, 40);
    {
        juce::Graphics g (image);
        lf.drawPopupMenuBackground (g, 60, 40);
    }

    expectNear (image.getPixelAt (30, 20), 0xff17212b, 0);
    // The border is translucent and drawn over the filled background, so the expected pixel is the
    // blend of the two.
    expectNear (image.getPixelAt (0, 20), over (0xff17212b, 0x40fcfcfc));
    expectNear (image.getPixelAt (59, 39), over (0xff17212b, 0x40fcfcfc));
}

TEST_F (LookAndFeel, popupMenuSeparatorLineSitsAtTheRoundedMiddle)
{
    // The line is at roundToInt (height / 2 - 0.5): halves go to the even neighbour.
    for (int height : { 10, 12, 9, 16 })
    {
        auto image = canvas (200, height);
        {
            juce::Graphics g (image);
            lf.drawPopupMenuItem (g, { 0, 0, 200, height }, true, true, false, false, false, {}, {}, nullptr, nullptr);
        }

        // Height 10 gives 4.5 and so row 4, 12 gives 5.5 and row 6, 9 gives exactly 4, and 16
        // gives 7.5 and row 8.
        const int row = roundHalfEven (height * 0.5 - 0.5);
        // The whole column is checked, so a line that is two pixels thick or blurred between rows
        // fails.
        for (int y = 0; y < height; ++y)
            EXPECT_EQ (image.getPixelAt (100, y).getAlpha(), y == row ? 0x4c : 0) << "height " << height << " row " << y;

        // The line doesn't start at the left edge of the item.
        EXPECT_EQ (image.getPixelAt (3, row).getAlpha(), 0);
    }
}

TEST_F (LookAndFeel, popupMenuItemHighlightAndTickDot)
{
    auto draw = [&] (bool active, bool highlighted, bool ticked) {
        auto image = canvas (200, 24);
        juce::Graphics g (image);
        lf.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, active, highlighted, ticked, false, "Item", {}, nullptr, nullptr);
        return image;
    };

    const auto highlighted = draw (true, true, false);
    expectNear (highlighted.getPixelAt (190, 12), 0xff2a353f, 0);
    // The corner stays empty: the highlight doesn't fill the item out to its edges.
    EXPECT_EQ (highlighted.getPixelAt (0, 0).getAlpha(), 0);

    // The highlight needs an item that is both active and highlighted; the two calls each leave
    // one of these out.
    EXPECT_EQ (draw (false, true, false).getPixelAt (190, 12).getAlpha(), 0);
    EXPECT_EQ (draw (true, false, false).getPixelAt (190, 12).getAlpha(), 0);

    // Ticked without icon: a round dot in the icon column, nothing at its corners.
    const auto ticked = draw (true, false, true);
    expectNear (ticked.getPixelAt (14, 12), 0xfffcfcfc, 0);
    EXPECT_EQ (ticked.getPixelAt (10, 8).getAlpha(), 0);
    // The same point without the tick is empty, so the dot found above belongs to the tick and not
    // to the text.
    EXPECT_EQ (draw (true, false, false).getPixelAt (14, 12).getAlpha(), 0);
}

TEST_F (LookAndFeel, tooltipBackgroundAndOutline)
{
    auto image = canvas (100, 30);
    {
        juce::Graphics g (image);
        lf.drawTooltip (g, "Hi", 100, 30);
    }

    // The point is inside the outline but near the left edge, clear of the short text.
    expectNear (image.getPixelAt (4, 15), 0xff192532, 0);
    expectNear (image.getPixelAt (0, 15), 0xff484848);
    expectNear (image.getPixelAt (99, 15), 0xff484848);
}

//==============================================================================
TEST (LookAndFeelInstance, isOneInstanceForEveryThreadAndIsRebuiltAfterDeletion)
{
    // This test doesn't use the fixture, which would hold a reference to the instance deleted
    // below.
    auto* first = cmn::PluginLookAndFeel::getInstance();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (cmn::PluginLookAndFeel::getInstance(), first);

    // A new object may be placed at the old address, so comparing pointers could not prove a
    // rebuild. The changed colour can: it is gone if the object is new.
    first->textColour = juce::Colours::red;
    delete first;

    std::vector<cmn::PluginLookAndFeel*> seen (8, nullptr);
    std::vector<std::thread> threads;
    // The vector has its full size beforehand and each thread writes just its own element, so no
    // lock is needed. No instance exists at this point, so the threads compete to create it.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back ([&seen, i] { seen[i] = cmn::PluginLookAndFeel::getInstance(); });
    for (auto& t : threads)
        t.join();

    for (auto* p : seen)
        EXPECT_EQ (p, seen.front());

    ASSERT_NE (seen.front(), nullptr);
    EXPECT_EQ (seen.front()->textColour, juce::Colour (0xfffcfcfc));
    EXPECT_EQ (cmn::PluginLookAndFeel::getInstance(), seen.front());
}

TEST (LookAndFeelInstance, aSeparateInstanceDoesNotReplaceTheSharedOne)
{
    auto* shared = cmn::PluginLookAndFeel::getInstance();
    {
        // Neither building nor destroying this object may touch the shared pointer, which is
        // checked after it has gone out of scope.
        cmn::PluginLookAndFeel temporary;
        EXPECT_EQ (temporary.backgroundColour, juce::Colour (0xff0e1621));
    }
    EXPECT_EQ (cmn::PluginLookAndFeel::getInstance(), shared);
}
