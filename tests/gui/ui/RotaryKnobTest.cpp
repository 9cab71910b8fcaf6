// The rotary knob in a real window, bound to a processor's parameter through JUCE's slider
// attachment: the frame it shows for a value, dragging, double-click, the value box, the
// one-gesture toggle of two-valued parameters, its text box layout and its value bubble.
#include <gtest/gtest.h>

#include "cmn/ui/ParamRotaryKnob.h"
#include "cmn/ui/ResourceIds.h"
#include "cmn/ui/SpriteSheet.h"
#include "tests/gui/ui/ComponentShots.h"
#include "tests/gui/ui/ControlsTestSupport.h"

#include <cmath>

using namespace copperhaze::test;

namespace
{

// The Copperhaze panel's placements: the small knobs' 64-pixel strip moved 23 frame pixels
// up, the level knob's 100-pixel strip 25 up; bounds as the panel lays them out at 872 x 230.
std::unique_ptr<cmn::ControlImageStrip> smallKnobStrip()
{
    return std::make_unique<cmn::ControlImageStrip> (cmn::ResId::knobStrip, juce::Rectangle<double> (0.0733945, 0.444478, 0.0619266, 0.413043),
                                                     juce::Rectangle<int> (0, -23, 64, 64));
}

std::unique_ptr<cmn::ControlImageStrip> levelKnobStrip()
{
    return std::make_unique<cmn::ControlImageStrip> (cmn::ResId::knobLevelStrip, juce::Rectangle<double> (0.845183, 0.343478, 0.0905963, 0.508696),
                                                     juce::Rectangle<int> (0, -25, 100, 100));
}

const juce::Rectangle<int> smallKnobBounds { 64, 102, 54, 96 };
const juce::Rectangle<int> levelKnobBounds { 300, 78, 80, 119 };

/** A knob for a parameter, placed in the window. */
std::unique_ptr<cmn::ParamRotaryKnob> makeKnob (KnobTestProcessor& processor, ControlWindow& window, const juce::String& id,
                                                std::unique_ptr<cmn::ControlImageStrip> strip, juce::Rectangle<int> bounds)
{
    auto knob = std::make_unique<cmn::ParamRotaryKnob> (processor, processor.parameter (id), std::move (strip));
    knob->setBounds (bounds);
    window.addAndMakeVisible (*knob);
    return knob;
}

juce::Label* findTextBox (cmn::ParamRotaryKnob& knob)
{
    for (auto* child : knob.getSlider().getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

/** The knob's picture area as the knob should draw it: the given frame of its strip into
    its whole bounds at the given alpha, nothing else. */
juce::Image expectedPicture (const cmn::ParamRotaryKnob& knob, int frame, juce::uint8 alpha = 255)
{
    juce::Image image (juce::Image::ARGB, knob.getWidth(), knob.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xffc0c0c0).withAlpha (alpha));
    knob.getImageStrip()->drawFrame (g, frame, knob.getLocalBounds().toFloat());
    return image;
}

/** Pixels above the text box that differ between the two images. */
int differingPixels (const juce::Image& a, const juce::Image& b, int rows)
{
    int count = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                ++count;
    return count;
}

/** Where to grab a knob: the middle of its picture, above the text box. */
juce::Point<int> grabPoint (ControlWindow& window, cmn::ParamRotaryKnob& knob)
{
    return window.at (knob, { knob.getWidth() / 2, (knob.getHeight() - 20) / 2 });
}
}

//==============================================================================
TEST (RotaryKnob, showsTheFrameForItsValue)
{
    KnobTestProcessor processor;
    ControlWindow window;
    auto drive = makeKnob (processor, window, "drive", smallKnobStrip(), smallKnobBounds);
    auto level = makeKnob (processor, window, "level", levelKnobStrip(), levelKnobBounds);
    auto skewed = makeKnob (processor, window, "skewed", smallKnobStrip(), smallKnobBounds.translated (90, 0));

    struct Case
    {
        cmn::ParamRotaryKnob* knob;
        const char* id;
        float value;
        int frame;
    };
    std::vector<Case> cases;

    // 127 frames, 0 to 100 in steps of 1: frame = ceil (126 v / 100), in whole numbers.
    for (int v : { 0, 1, 7, 33, 50, 51, 99, 100 })
    {
        cases.push_back ({ drive.get(), "drive", (float) v, (126 * v + 99) / 100 });
        cases.push_back ({ level.get(), "level", (float) v, (126 * v + 99) / 100 });
    }

    // Skew 0.5: the proportion is (v / 100) ^ 0.5, so the picture moves fast at the bottom.
    for (int v : { 0, 1, 10, 25, 64, 100 })
        cases.push_back ({ skewed.get(), "skewed", (float) v, (int) std::ceil (126.0 * std::sqrt (v / 100.0)) });

    for (const auto& c : cases)
    {
        processor.setValue (c.id, c.value);
        dispatchPendingMessages();
        const auto what = juce::String (c.id) + " at " + juce::String (c.value);

        EXPECT_EQ (c.knob->getCurrentFrame(), c.frame) << what;

        const auto shown = render (*c.knob);
        const int pictureRows = c.knob->getHeight() - 20;
        EXPECT_EQ (differingPixels (shown, expectedPicture (*c.knob, c.frame), pictureRows), 0) << what;

        // The neighbouring frames look different, so the comparison above tells frames apart.
        for (int other : { c.frame - 1, c.frame + 1 })
        {
            if (other < 0 || other > 126)
                continue;

            EXPECT_GT (differingPixels (shown, expectedPicture (*c.knob, other), pictureRows), 0) << what << " vs " << other;
        }
    }

    EXPECT_EQ (findTextBox (*drive)->getText(), "100");

    // Hovered, the picture is drawn at 230 / 255.
    processor.setValue ("drive", 33.0f);
    window.move (grabPoint (window, *drive));
    dispatchPendingMessages();
    ASSERT_TRUE (drive->getSlider().isMouseOver());
    EXPECT_EQ (differingPixels (render (*drive), expectedPicture (*drive, 42, 230), drive->getHeight() - 20), 0);
    window.move ({ 5, 5 });
}

TEST (RotaryKnob, screenshotsAtSomeValues)
{
    KnobTestProcessor processor;
    ControlWindow window (480, 220);
    auto warmth = makeKnob (processor, window, "warmth", smallKnobStrip(), { 20, 100, 54, 96 });
    auto drive = makeKnob (processor, window, "drive", smallKnobStrip(), { 100, 100, 55, 96 });
    auto heat = makeKnob (processor, window, "extra_heat", smallKnobStrip(), { 180, 100, 55, 96 });
    auto level = makeKnob (processor, window, "level", levelKnobStrip(), { 260, 76, 80, 119 });

    for (auto* k : { warmth.get(), drive.get(), heat.get(), level.get() })
    {
        k->setTextColour (juce::Colour (0xff3eb5f1));
        k->setTextHeight (16.0f);
    }

    processor.setValue ("warmth", 0.0f);
    processor.setValue ("drive", 33.0f);
    processor.setValue ("extra_heat", 75.0f);
    processor.setValue ("level", 100.0f);
    dispatchPendingMessages();

    EXPECT_EQ (findTextBox (*heat)->findColour (juce::Label::textColourId), juce::Colour (0xff3eb5f1));
    EXPECT_EQ (findTextBox (*heat)->getFont().getHeight(), 16.0f);
    saveShot (window, "copperhaze_knobs.png");
}

TEST (RotaryKnob, textBoxSitsBelowOrBeside)
{
    KnobTestProcessor processor;
    ControlWindow window;

    // Frame moved more up than sideways: box below, 3/4 of the 80-pixel default width but no
    // wider than 3/4 of the knob, 20 high; the picture keeps the rest.
    auto knob = makeKnob (processor, window, "drive", smallKnobStrip(), smallKnobBounds);
    auto* box = findTextBox (*knob);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (knob->getSlider().getTextBoxPosition(), juce::Slider::TextBoxBelow);
    const int belowWidth = juce::roundToInt (54 * 0.75); // 40.5 rounds to 40
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> ((54 - belowWidth) / 2, 96 - 20, belowWidth, 20));
    EXPECT_EQ (knob->getSlider().getTextBoxPosition(), juce::Slider::TextBoxBelow);

    auto level = makeKnob (processor, window, "level", levelKnobStrip(), levelKnobBounds);
    EXPECT_EQ (findTextBox (*level)->getBounds(), juce::Rectangle<int> (10, 99, 60, 20));

    // Moved more sideways: box to the right, its width taken by 3/4 twice.
    auto beside = makeKnob (processor, window, "warmth",
                            std::make_unique<cmn::ControlImageStrip> (cmn::ResId::knobStrip, juce::Rectangle<double>(), juce::Rectangle<int> (30, 0, 64, 64)),
                            { 10, 10, 200, 60 });
    EXPECT_EQ (beside->getSlider().getTextBoxPosition(), juce::Slider::TextBoxRight);
    const int besideWidth = juce::roundToInt (juce::roundToInt (80 * 0.75) * 0.75); // 45
    EXPECT_EQ (findTextBox (*beside)->getBounds(),
               juce::Rectangle<int> (200 - (200 - 60 - besideWidth) / 2 - besideWidth, (60 - 20) / 2, besideWidth, 20));

    // The layout hook may change the result.
    beside->onSliderLayout = [] (juce::Slider&, juce::Slider::SliderLayout& layout) { layout.textBoxBounds = { 1, 2, 30, 10 }; };
    beside->getSlider().resized();
    EXPECT_EQ (findTextBox (*beside)->getBounds(), juce::Rectangle<int> (1, 2, 30, 10));

    // No strip: a plain JUCE rotary slider without a text box.
    auto plain = makeKnob (processor, window, "extra_heat", nullptr, { 250, 10, 60, 60 });
    EXPECT_EQ (plain->getSlider().getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (findTextBox (*plain), nullptr);
    EXPECT_EQ (plain->getCurrentFrame(), -1);

    // It paints nothing of its own, so it is never opaque, with or without a strip.
    EXPECT_FALSE (plain->isOpaque());
    EXPECT_FALSE (knob->isOpaque());
    window.colour = juce::Colour (0xff336699);
    window.repaint();
    EXPECT_EQ (render (window).getPixelAt (252, 12), window.colour);
}

//==============================================================================
TEST (RotaryKnob, dragThroughTheWindowSetsTheParameterInOneGesture)
{
    KnobTestProcessor processor;
    ControlWindow window;
    auto knob = makeKnob (processor, window, "drive", smallKnobStrip(), smallKnobBounds);
    GestureRecorder host (processor, processor.parameter ("drive"));

    // Up and right both turn it: 250 pixels sweep the whole range of 100.
    const auto start = grabPoint (window, *knob);
    window.press (start);
    for (int dy = 10; dy <= 50; dy += 10)
        window.dragTo (start.translated (0, -dy));
    window.release (start.translated (0, -50));
    dispatchPendingMessages();

    EXPECT_FLOAT_EQ (processor.value ("drive"), 50.0f + 100.0f * 50.0f / 250.0f);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    EXPECT_GT (host.changes, 0);
    EXPECT_EQ (host.changesOutsideGesture, 0);
    EXPECT_EQ (knob->getCurrentFrame(), (126 * 70 + 99) / 100);

    window.press (start);
    window.dragTo (start.translated (25, 0));
    window.release (start.translated (25, 0));
    EXPECT_FLOAT_EQ (processor.value ("drive"), 80.0f);

    // Down past the bottom stops at the start of the range.
    window.press (start);
    window.dragTo (start.translated (0, 400));
    window.release (start.translated (0, 400));
    EXPECT_FLOAT_EQ (processor.value ("drive"), 0.0f);
    EXPECT_EQ (knob->getCurrentFrame(), 0);
    EXPECT_EQ (host.begins, host.ends);
}

TEST (RotaryKnob, doubleClickAndAltClickReturnToTheDefault)
{
    KnobTestProcessor processor;
    ControlWindow window;
    auto knob = makeKnob (processor, window, "extra_heat", smallKnobStrip(), smallKnobBounds);
    const auto at = grabPoint (window, *knob);

    processor.setValue ("extra_heat", 80.0f);
    window.doubleClick (at);
    dispatchPendingMessages();
    EXPECT_FLOAT_EQ (processor.value ("extra_heat"), 0.0f);

    auto warmth = makeKnob (processor, window, "warmth", smallKnobStrip(), smallKnobBounds.translated (100, 0));
    processor.setValue ("warmth", 12.0f);
    window.click (grabPoint (window, *warmth), juce::ModifierKeys (juce::ModifierKeys::altModifier));
    dispatchPendingMessages();
    EXPECT_FLOAT_EQ (processor.value ("warmth"), 50.0f);

    // A plain single click changes nothing.
    processor.setValue ("warmth", 12.0f);
    window.click (grabPoint (window, *warmth));
    dispatchPendingMessages();
    EXPECT_FLOAT_EQ (processor.value ("warmth"), 12.0f);
}

TEST (RotaryKnob, valueBoxTakesATypedValue)
{
    KnobTestProcessor processor;
    ControlWindow window;
    auto knob = makeKnob (processor, window, "drive", smallKnobStrip(), smallKnobBounds);
    auto* box = findTextBox (*knob);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getText(), "50");

    window.click (window.at (*box, box->getLocalBounds().getCentre()));
    dispatchPendingMessages();
    auto* editor = box->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);

    editor->selectAll();
    window.type ("42");
    window.key (juce::KeyPress (juce::KeyPress::returnKey));
    dispatchPendingMessages();

    EXPECT_EQ (box->getCurrentTextEditor(), nullptr);
    EXPECT_FLOAT_EQ (processor.value ("drive"), 42.0f);
    EXPECT_EQ (box->getText(), "42");
    EXPECT_EQ (knob->getCurrentFrame(), (126 * 42 + 99) / 100);
}

namespace
{
/** Texts a user may type into a value, with the value each must leave (range 0 to 100, the
    value 30 before): what reads as no number keeps it, the rest is held to the range. */
const std::pair<const char*, float> typedTexts[] = {
    { "nan", 30.0f },
    { "-nan", 30.0f },
    { "NaN", 30.0f },
    { "inf", 100.0f },
    { "-inf", 0.0f },
    { "1e999", 100.0f },
    { "  ", 0.0f },
    { "abc", 0.0f },
    { "50", 50.0f },
    { "-5", 0.0f },
    { "500", 100.0f },
};

/** Types the text over the whole of the label's open editor, then Return. */
void replaceTextAndPressReturn (ControlWindow& window, juce::Label& label, const char* text)
{
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->selectAll();
    window.type (text);
    window.key (juce::KeyPress (juce::KeyPress::returnKey));
}

/** The knob, its parameter and the state chunk hold the expected value, and the message loop
    has come to rest (a slider holding NaN re-posts its change for ever). */
void expectTypedValue (KnobTestProcessor& processor, cmn::ParamRotaryKnob& knob, const char* id, float expected)
{
    EXPECT_TRUE (runPendingMessages()) << "the message loop never comes to rest";
    EXPECT_FLOAT_EQ (processor.value (id), expected);
    EXPECT_FLOAT_EQ ((float) knob.getSlider().getValue(), expected);

    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    auto state = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (state, nullptr);
    auto* stored = state->getChildElement (0)->getChildByAttribute ("id", id);
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getDoubleAttribute ("value"), (double) expected) << stored->getStringAttribute ("value");
}
} // namespace

TEST (RotaryKnob, valueBoxKeepsTheValueInRangeWhateverIsTyped)
{
    KnobTestProcessor processor;
    ControlWindow window;
    auto knob = makeKnob (processor, window, "drive", smallKnobStrip(), smallKnobBounds);
    auto* box = findTextBox (*knob);
    ASSERT_NE (box, nullptr);

    for (const auto& [text, expected] : typedTexts)
    {
        SCOPED_TRACE (text);
        processor.setValue ("drive", 30.0f);
        dispatchPendingMessages();

        window.click (window.at (*box, box->getLocalBounds().getCentre()));
        dispatchPendingMessages();
        replaceTextAndPressReturn (window, *box, text);

        expectTypedValue (processor, *knob, "drive", expected);
        EXPECT_EQ (box->getText(), juce::String (juce::roundToInt (expected)));
    }
}

TEST (RotaryKnob, bubbleKeepsTheValueInRangeWhateverIsTyped)
{
    KnobTestProcessor processor;
    ControlWindow window;
    auto knob = makeKnob (processor, window, "warmth", nullptr, { 40, 120, 60, 60 });

    for (const auto& [text, expected] : typedTexts)
    {
        SCOPED_TRACE (text);
        processor.setValue ("warmth", 30.0f);
        dispatchPendingMessages();

        window.click (window.at (*knob, { 30, 30 }));
        auto* bubble = cmn::ParamRotaryKnob::getCurrentPopup();
        ASSERT_NE (bubble, nullptr);
        window.click (window.at (bubble->label, bubble->label.getLocalBounds().getCentre()));
        replaceTextAndPressReturn (window, bubble->label, text);

        expectTypedValue (processor, *knob, "warmth", expected);
        EXPECT_EQ (bubble->label.getText(), juce::String (juce::roundToInt (expected)));
    }
}

//==============================================================================
TEST (RotaryKnob, clickFlipsATwoValuedParameterAsOneGesture)
{
    KnobTestProcessor processor;
    ControlWindow window;
    auto knob = makeKnob (processor, window, "bypass", smallKnobStrip(), smallKnobBounds);
    GestureRecorder host (processor, processor.parameter ("bypass"));
    const auto at = grabPoint (window, *knob);

    window.click (at);
    EXPECT_EQ (host.changes, 0); // after the click, not inside it
    dispatchPendingMessages();
    EXPECT_FLOAT_EQ (processor.value ("bypass"), 1.0f);
    EXPECT_EQ (knob->getCurrentFrame(), 126);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    EXPECT_EQ (host.changes, 1);
    EXPECT_EQ (host.changesOutsideGesture, 0);

    window.click (at);
    dispatchPendingMessages();
    EXPECT_FLOAT_EQ (processor.value ("bypass"), 0.0f);
    EXPECT_EQ (knob->getCurrentFrame(), 0);
    EXPECT_EQ (host.begins, 2);
    EXPECT_EQ (host.ends, 2);

    // Pressing and dragging flips it once; the drag does not move it.
    window.press (at);
    dispatchPendingMessages();
    window.dragTo (at.translated (0, -200));
    window.release (at.translated (0, -200));
    dispatchPendingMessages();
    EXPECT_FLOAT_EQ (processor.value ("bypass"), 1.0f);
    EXPECT_EQ (host.changesOutsideGesture, 0);

    // A double click: the first click flips it, the double click returns it to its default.
    processor.setValue ("bypass", 0.0f);
    float afterFirstClick = -1.0f;
    window.doubleClick (at, [&] {
        dispatchPendingMessages();
        afterFirstClick = processor.value ("bypass");
    });
    dispatchPendingMessages();
    EXPECT_FLOAT_EQ (afterFirstClick, 1.0f);
    EXPECT_FLOAT_EQ (processor.value ("bypass"), 0.0f);
    EXPECT_EQ (host.begins, host.ends);
}

TEST (RotaryKnob, onlyOneStepRangesToggle)
{
    // Whether roundToInt ((end - start) / interval) is 1; no interval, no toggle.
    struct Case
    {
        double start, end, interval;
        bool toggles;
    };
    const Case cases[] = {
        { 0, 1, 1, true },
        { -1, 1, 2, true },
        { 0, 1.4, 1, true },
        { 0, 0.6, 1, true },
        { 0, 2, 1, false },
        { 0, 1.5, 1, false },
        { 0, 0.5, 1, false },
        { 0, 100, 1, false },
        { 0, 1, 0, false },
        { 0, 0, 0, false },
        { 0, 1, -1, false },
        { 0, 1, std::nan (""), false },
        { 0, 1, 1e-300, false },
        { 0, 1e300, 1e-300, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (cmn::ParamRotaryKnob::isOneStepRange (c.start, c.end, c.interval), c.toggles)
            << c.start << " to " << c.end << " by " << c.interval;
}

TEST (RotaryKnob, otherRangesAreDraggedNeverToggled)
{
    KnobTestProcessor processor;
    ControlWindow window;
    auto mode = makeKnob (processor, window, "mode", smallKnobStrip(), smallKnobBounds);
    auto smooth = makeKnob (processor, window, "smooth", smallKnobStrip(), smallKnobBounds.translated (100, 0));

    window.click (grabPoint (window, *mode));
    window.click (grabPoint (window, *smooth));
    dispatchPendingMessages();
    EXPECT_FLOAT_EQ (processor.value ("mode"), 0.0f);
    EXPECT_FLOAT_EQ (processor.value ("smooth"), 0.25f);

    // Three values: a drag of 250 pixels sweeps from the first to the last.
    const auto at = grabPoint (window, *mode);
    window.press (at);
    window.dragTo (at.translated (0, -250));
    window.release (at.translated (0, -250));
    EXPECT_FLOAT_EQ (processor.value ("mode"), 2.0f);

    // No step at all: 25 pixels up move it by a tenth.
    const auto s = grabPoint (window, *smooth);
    window.press (s);
    window.dragTo (s.translated (0, -25));
    window.release (s.translated (0, -25));
    EXPECT_NEAR (processor.value ("smooth"), 0.35f, 1e-6f);
}

TEST (RotaryKnob, disabledKnobsDoNotToggle)
{
    KnobTestProcessor processor;
    ControlWindow window;
    auto knob = makeKnob (processor, window, "bypass", smallKnobStrip(), smallKnobBounds);

    knob->setEnabled (false);
    window.click (grabPoint (window, *knob));
    dispatchPendingMessages();
    EXPECT_FLOAT_EQ (processor.value ("bypass"), 0.0f);

    // Inside a disabled panel.
    knob->setEnabled (true);
    juce::Component panel;
    panel.setBounds (window.getLocalBounds());
    window.addAndMakeVisible (panel);
    panel.addAndMakeVisible (*knob);
    panel.setEnabled (false);
    window.click (grabPoint (window, *knob));
    dispatchPendingMessages();
    EXPECT_FLOAT_EQ (processor.value ("bypass"), 0.0f);

    // Enabled again, it toggles.
    panel.setEnabled (true);
    window.click (grabPoint (window, *knob));
    dispatchPendingMessages();
    EXPECT_FLOAT_EQ (processor.value ("bypass"), 1.0f);
    panel.removeChildComponent (knob.get());
}

TEST (RotaryKnob, toggleOfAKnobDeletedMeanwhileDoesNothing)
{
    KnobTestProcessor processor;
    ControlWindow window;
    auto knob = makeKnob (processor, window, "bypass", smallKnobStrip(), smallKnobBounds);

    window.click (grabPoint (window, *knob));
    knob.reset();
    dispatchPendingMessages();
    EXPECT_FLOAT_EQ (processor.value ("bypass"), 0.0f);
}

//==============================================================================
TEST (RotaryKnob, knobsShareTheirStripUntilTheLastGoes)
{
    ASSERT_FALSE (cmn::SpriteSheet::isCached (cmn::ResId::knobStrip));
    {
        KnobTestProcessor processor;
        ControlWindow window;
        auto warmth = makeKnob (processor, window, "warmth", smallKnobStrip(), smallKnobBounds);
        auto drive = makeKnob (processor, window, "drive", smallKnobStrip(), smallKnobBounds.translated (100, 0));

        EXPECT_EQ (cmn::SpriteSheet::getNumHandles (cmn::ResId::knobStrip), 2);
        EXPECT_EQ (warmth->getImageStrip()->sheet->getImage().getPixelData(),
                   drive->getImageStrip()->sheet->getImage().getPixelData());

        warmth.reset();
        EXPECT_TRUE (cmn::SpriteSheet::isCached (cmn::ResId::knobStrip));
        processor.setValue ("drive", 100.0f);
        dispatchPendingMessages();
        EXPECT_EQ (differingPixels (render (*drive), expectedPicture (*drive, 126), drive->getHeight() - 20), 0);

        drive.reset();
        EXPECT_FALSE (cmn::SpriteSheet::isCached (cmn::ResId::knobStrip));
    }
}

TEST (RotaryKnob, valueBubbleOfAKnobWithoutTextBox)
{
    KnobTestProcessor processor;
    ControlWindow window;
    auto knob = makeKnob (processor, window, "warmth", nullptr, { 40, 120, 60, 60 });
    auto other = makeKnob (processor, window, "drive", nullptr, { 200, 120, 60, 60 });
    auto boxed = makeKnob (processor, window, "level", smallKnobStrip(), smallKnobBounds.translated (240, 0));
    knob->popupHideDelayMs = 50;

    // Shown while the button is down, with the slider's text, pointing at the knob.
    const auto at = window.at (*knob, { 30, 30 });
    window.press (at);
    auto* bubble = cmn::ParamRotaryKnob::getCurrentPopup();
    ASSERT_NE (bubble, nullptr);
    EXPECT_EQ (&bubble->owner, knob.get());
    EXPECT_EQ (bubble->getParentComponent(), &window);
    EXPECT_TRUE (bubble->isVisible());
    EXPECT_EQ (bubble->label.getText(), "50");

    window.dragTo (at.translated (0, -25));
    EXPECT_EQ (cmn::ParamRotaryKnob::getCurrentPopup(), bubble);
    EXPECT_EQ (bubble->label.getText(), "60");
    EXPECT_TRUE (bubble->getBounds().getBottom() <= knob->getY() + 1) << bubble->getBounds().toString();
    saveShot (window, "copperhaze_knob_bubble.png");

    // Another knob's value changing leaves the bubble where it is.
    processor.setValue ("drive", 75.0f);
    EXPECT_EQ (bubble->label.getText(), "60");

    // Gone a while after the release.
    window.release (at.translated (0, -25));
    EXPECT_TRUE (pumpUntil ([] { return cmn::ParamRotaryKnob::getCurrentPopup() == nullptr; }, 3000));

    // A press on another knob replaces the bubble; a knob with a text box never shows one.
    window.press (at);
    window.release (at);
    ASSERT_NE (cmn::ParamRotaryKnob::getCurrentPopup(), nullptr);
    window.press (window.at (*other, { 30, 30 }));
    ASSERT_NE (cmn::ParamRotaryKnob::getCurrentPopup(), nullptr);
    EXPECT_EQ (&cmn::ParamRotaryKnob::getCurrentPopup()->owner, other.get());
    window.release (window.at (*other, { 30, 30 }));

    window.press (grabPoint (window, *boxed));
    EXPECT_EQ (cmn::ParamRotaryKnob::getCurrentPopup(), nullptr);
    window.release (grabPoint (window, *boxed));

    // Destroying any knob takes the bubble with it.
    window.press (at);
    ASSERT_NE (cmn::ParamRotaryKnob::getCurrentPopup(), nullptr);
    boxed.reset();
    EXPECT_EQ (cmn::ParamRotaryKnob::getCurrentPopup(), nullptr);
    window.release (at);
    dispatchPendingMessages();
}

TEST (RotaryKnob, valueTypedIntoTheBubbleSetsTheParameter)
{
    KnobTestProcessor processor;
    ControlWindow window;
    auto knob = makeKnob (processor, window, "warmth", nullptr, { 40, 120, 60, 60 });

    // A click on the knob leaves the bubble up for a while; a click on the bubble opens its editor
    // and keeps it up until the editor closes.
    window.click (window.at (*knob, { 30, 30 }));
    auto* bubble = cmn::ParamRotaryKnob::getCurrentPopup();
    ASSERT_NE (bubble, nullptr);
    EXPECT_EQ (bubble->label.getText(), "50");
    EXPECT_TRUE (bubble->isTimerRunning());

    window.click (window.at (bubble->label, bubble->label.getLocalBounds().getCentre()));
    EXPECT_FALSE (bubble->isTimerRunning());
    auto* editor = bubble->label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getFont().getHeight(), bubble->font.getHeight());

    editor->selectAll();
    window.type ("17");
    window.key (juce::KeyPress (juce::KeyPress::returnKey));
    dispatchPendingMessages(); // the editor hands its return key on as a posted message
    EXPECT_EQ (bubble->label.getCurrentTextEditor(), nullptr);
    EXPECT_TRUE (bubble->isTimerRunning());
    EXPECT_TRUE (pumpUntil ([&] { return processor.value ("warmth") == 17.0f; }, 2000));

    knob->popupHideDelayMs = 10;
    bubble->startTimer (10);
    EXPECT_TRUE (pumpUntil ([] { return cmn::ParamRotaryKnob::getCurrentPopup() == nullptr; }, 2000));
}

//==============================================================================
TEST (ParamControlBase, drawsItsFrameOrShowsBlue)
{
    KnobTestProcessor processor;
    const auto blue = juce::Colour (0xff0000ff);

    // No strip: opaque and blue.
    cmn::ParamControlBase bare (processor, nullptr);
    bare.setSize (20, 20);
    EXPECT_TRUE (bare.isOpaque());
    EXPECT_EQ (render (bare).getPixelAt (10, 10), blue);

    // With a strip: not opaque; blue until a frame is chosen, then that frame.
    cmn::ParamControlBase control (processor, std::make_unique<cmn::ControlImageStrip> (cmn::ResId::knobStrip));
    control.setSize (64, 64);
    EXPECT_FALSE (control.isOpaque());
    EXPECT_EQ (render (control).getPixelAt (32, 32), blue);

    control.frameIndex = 90;
    juce::Image expected (juce::Image::ARGB, 64, 64, true, juce::SoftwareImageType());
    {
        juce::Graphics g (expected);
        g.setColour (juce::Colours::black);
        control.getImageStrip()->drawFrame (g, 90, { 0.0f, 0.0f, 64.0f, 64.0f });
    }
    EXPECT_EQ (differingPixels (render (control), expected, 64), 0);

    // A strip whose picture did not decode: blue, whatever the frame.
    cmn::ParamControlBase broken (processor, std::make_unique<cmn::ControlImageStrip> (64012)); // an SVG icon
    broken.setSize (20, 20);
    broken.frameIndex = 3;
    EXPECT_FALSE (broken.getImageStrip()->hasImage());
    EXPECT_EQ (render (broken).getPixelAt (10, 10), blue);
}
