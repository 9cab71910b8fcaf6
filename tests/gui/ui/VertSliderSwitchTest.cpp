// The vertical slider and the switch in a real window, bound to a processor's parameters, drawn
// from strips the test makes: the frame for a value, dragging without toggling, the slider's
// own value bubble beside a knob's, the switch's pictures and its click as one gesture.
#include <gtest/gtest.h>

#include "cmn/ui/ParamRotaryKnob.h"
#include "cmn/ui/ParamSwitch.h"
#include "cmn/ui/ParamVertSlider.h"
#include "cmn/ui/SpriteSheet.h"
#include "tests/gui/ui/ComponentShots.h"
#include "tests/gui/ui/ControlsTestSupport.h"

#include <cmath>

using namespace copperhaze::test;

namespace
{

/** Ids of the test's own strips, far from the resource table's. */
constexpr int fiveFrameStripId = 990501;
constexpr int twoFrameStripId = 990502;

/** A strip of frames of 12 x 12, each one colour (stripFrameColour), drawn at its own size. */
std::unique_ptr<cmn::ControlImageStrip> madeStrip (int id, int frames)
{
    const auto png = makeStripPng (frames, 12, 12, true, { tEXtChunk ("frame_w=12"), tEXtChunk ("frame_h=12") });
    const cmn::SpriteSheet sheet (id, png.getData(), png.getSize());
    return std::make_unique<cmn::ControlImageStrip> (sheet, juce::Rectangle<double>(), juce::Rectangle<int>());
}

/** The test processor's parameters plus one whose range is empty (start equal to end). */
class VertTestProcessor : public KnobTestProcessor
{
public:
    VertTestProcessor()
        : KnobTestProcessor ([] (juce::AudioProcessorValueTreeState::ParameterLayout& layout) {
              addTestParameters (layout);
              layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "empty", 1 }, "Empty",
                                                                       juce::NormalisableRange<float> (5.0f, 5.0f), 5.0f));
          })
    {
    }
};

template <typename Control>
std::unique_ptr<Control> placeControl (std::unique_ptr<Control> control, ControlWindow& window, juce::Rectangle<int> bounds)
{
    control->setBounds (bounds);
    window.addAndMakeVisible (*control);
    return control;
}

juce::Colour centrePixel (juce::Component& c)
{
    return render (c).getPixelAt (c.getWidth() / 2, c.getHeight() / 2);
}
}

//==============================================================================
TEST (VertSlider, showsTheFrameLinearInTheValue)
{
    VertTestProcessor processor;
    ControlWindow window;
    auto slider = placeControl (std::make_unique<cmn::ParamVertSlider> (processor, processor.parameter ("skewed"),
                                                                        madeStrip (fiveFrameStripId, 5)),
                                window, { 40, 40, 24, 120 });
    auto knob = placeControl (std::make_unique<cmn::ParamRotaryKnob> (processor, processor.parameter ("skewed"),
                                                                      madeStrip (fiveFrameStripId, 5)),
                              window, { 120, 40, 60, 60 });

    // Frame ceil (4 p) with p the plain proportion of the value; the knob on the same skewed
    // parameter takes the skewed proportion (v / 100) ^ 0.5 instead.
    struct Case
    {
        const char* id;
        float value;
        double start, end;
    };

    const Case cases[] = { { "skewed", 0.0f, 0, 100 }, { "skewed", 1.0f, 0, 100 }, { "skewed", 25.0f, 0, 100 }, { "skewed", 50.0f, 0, 100 }, { "skewed", 74.0f, 0, 100 }, { "skewed", 100.0f, 0, 100 }, { "mode", 1.0f, 0, 2 }, { "mode", 2.0f, 0, 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " = " + juce::String (c.value));
        auto control = std::make_unique<cmn::ParamVertSlider> (processor, processor.parameter (c.id),
                                                               madeStrip (fiveFrameStripId, 5));
        control->setBounds (80, 40, 24, 120);
        window.addAndMakeVisible (*control);
        processor.setValue (c.id, c.value);
        dispatchPendingMessages();

        const int expected = (int) std::ceil (4.0 * (c.value - c.start) / (c.end - c.start));
        EXPECT_EQ (control->getCurrentFrame(), expected);
        EXPECT_EQ (centrePixel (*control), stripFrameColour (expected));
    }

    processor.setValue ("skewed", 25.0f);
    dispatchPendingMessages();
    EXPECT_EQ (slider->getCurrentFrame(), 1);
    EXPECT_EQ (knob->getCurrentFrame(), (int) std::ceil (4.0 * std::sqrt (0.25)));

    // An empty range shows its first frame.
    auto empty = placeControl (std::make_unique<cmn::ParamVertSlider> (processor, processor.parameter ("empty"),
                                                                       madeStrip (fiveFrameStripId, 5)),
                               window, { 200, 40, 24, 120 });
    EXPECT_EQ (empty->getCurrentFrame(), 0);
    EXPECT_EQ (centrePixel (*empty), stripFrameColour (0));

    // Without a strip the standard slider is drawn: not the control base's blue.
    auto bare = placeControl (std::make_unique<cmn::ParamVertSlider> (processor, processor.parameter ("warmth"), nullptr),
                              window, { 240, 40, 24, 120 });
    EXPECT_EQ (bare->getCurrentFrame(), -1);
    const auto image = render (*bare);
    for (int y = 0; y < image.getHeight(); y += 4)
        for (int x = 0; x < image.getWidth(); x += 4)
            ASSERT_NE (image.getPixelAt (x, y), juce::Colour (0xff0000ff)) << x << "," << y;
}

TEST (VertSlider, isDraggedNeverToggled)
{
    VertTestProcessor processor;
    ControlWindow window;
    auto slider = placeControl (std::make_unique<cmn::ParamVertSlider> (processor, processor.parameter ("bypass"),
                                                                        madeStrip (fiveFrameStripId, 5)),
                                window, { 40, 40, 24, 100 });
    GestureRecorder recorder (processor, processor.parameter ("bypass"));

    // Clicks on a two-valued parameter, single and double apart, change nothing.
    const auto at = window.at (*slider, { 12, 50 });
    window.click (at);
    window.click (at);
    dispatchPendingMessages();
    EXPECT_EQ (processor.value ("bypass"), 0.0f);
    EXPECT_EQ (recorder.changes, 0);

    // Dragging the control's height up takes it from start to end, as one gesture.
    recorder.reset();
    window.press (at);
    window.dragTo (at.translated (0, -50));
    window.dragTo (at.translated (0, -100));
    window.release (at.translated (0, -100));
    dispatchPendingMessages();
    EXPECT_EQ (processor.value ("bypass"), 1.0f);
    EXPECT_EQ (recorder.begins, 1);
    EXPECT_EQ (recorder.ends, 1);
    EXPECT_EQ (recorder.changesOutsideGesture, 0);
    EXPECT_EQ (slider->getCurrentFrame(), 4);

    // Half the height on a 0 to 100 range is half the range.
    auto level = placeControl (std::make_unique<cmn::ParamVertSlider> (processor, processor.parameter ("warmth"),
                                                                       madeStrip (fiveFrameStripId, 5)),
                               window, { 100, 40, 24, 100 });
    processor.setValue ("warmth", 20.0f);
    const auto from = window.at (*level, { 12, 60 });
    window.press (from);
    window.dragTo (from.translated (0, -50));
    window.release (from.translated (0, -50));
    EXPECT_EQ (processor.value ("warmth"), 70.0f);
}

TEST (VertSlider, bubbleStandsBesideAKnobsBubble)
{
    VertTestProcessor processor;
    ControlWindow window;
    auto slider = placeControl (std::make_unique<cmn::ParamVertSlider> (processor, processor.parameter ("warmth"),
                                                                        madeStrip (fiveFrameStripId, 5), " %"),
                                window, { 60, 120, 24, 100 });
    auto other = placeControl (std::make_unique<cmn::ParamVertSlider> (processor, processor.parameter ("level"),
                                                                       madeStrip (fiveFrameStripId, 5)),
                               window, { 120, 120, 24, 100 });
    auto knob = placeControl (std::make_unique<cmn::ParamRotaryKnob> (processor, processor.parameter ("drive"), nullptr),
                              window, { 260, 140, 60, 60 });
    slider->popupHideDelayMs = 60000;
    knob->popupHideDelayMs = 60000;

    // The slider's bubble: its value with the suffix, pointing at it, while pressed and after.
    const auto at = window.at (*slider, { 12, 50 });
    window.press (at);
    auto* bubble = cmn::ParamVertSlider::getCurrentPopup();
    ASSERT_NE (bubble, nullptr);
    EXPECT_EQ (&bubble->owner, slider.get());
    EXPECT_EQ (bubble->label.getText(), "50 %");
    EXPECT_FALSE (bubble->isTimerRunning());
    window.dragTo (at.translated (0, -10));
    EXPECT_EQ (bubble->label.getText(), "60 %");
    EXPECT_TRUE (bubble->getBounds().getBottom() <= slider->getY() + 1) << bubble->getBounds().toString();
    window.release (at.translated (0, -10));
    EXPECT_TRUE (bubble->isTimerRunning());
    EXPECT_EQ (cmn::ParamRotaryKnob::getCurrentPopup(), nullptr);

    // A press on a knob opens the knob's bubble and leaves the slider's alone.
    const auto knobAt = window.at (*knob, { 30, 30 });
    window.press (knobAt);
    ASSERT_NE (cmn::ParamRotaryKnob::getCurrentPopup(), nullptr);
    EXPECT_EQ (cmn::ParamVertSlider::getCurrentPopup(), bubble);
    EXPECT_TRUE (bubble->isVisible());
    EXPECT_TRUE (cmn::ParamRotaryKnob::getCurrentPopup()->isVisible());
    saveShot (window, "copperhaze_slider_and_knob_bubbles.png");
    window.release (knobAt);

    // A value reaching the knob from the host leaves the slider's bubble as it was.
    processor.setValue ("drive", 80.0f);
    EXPECT_EQ (bubble->label.getText(), "60 %");

    // A press on another slider replaces the sliders' bubble; the knob's stays.
    window.press (window.at (*other, { 12, 50 }));
    ASSERT_NE (cmn::ParamVertSlider::getCurrentPopup(), nullptr);
    EXPECT_EQ (&cmn::ParamVertSlider::getCurrentPopup()->owner, other.get());
    EXPECT_NE (cmn::ParamRotaryKnob::getCurrentPopup(), nullptr);
    window.release (window.at (*other, { 12, 50 }));

    // Each bubble goes with its own kind of control, after its own delay.
    knob.reset();
    EXPECT_EQ (cmn::ParamRotaryKnob::getCurrentPopup(), nullptr);
    ASSERT_NE (cmn::ParamVertSlider::getCurrentPopup(), nullptr);
    other->popupHideDelayMs = 20;
    cmn::ParamVertSlider::getCurrentPopup()->startHideTimer();
    EXPECT_TRUE (pumpUntil ([] { return cmn::ParamVertSlider::getCurrentPopup() == nullptr; }, 3000));

    window.press (at);
    ASSERT_NE (cmn::ParamVertSlider::getCurrentPopup(), nullptr);
    slider.reset();
    EXPECT_EQ (cmn::ParamVertSlider::getCurrentPopup(), nullptr);
    dispatchPendingMessages();
}

//==============================================================================
TEST (Switch, showsItsTwoFramesAndFlipsInOneGesture)
{
    VertTestProcessor processor;
    ControlWindow window (480, 260, juce::Colours::black);
    auto control = placeControl (std::make_unique<cmn::ParamSwitch> (processor, processor.parameter ("bypass"),
                                                                     madeStrip (twoFrameStripId, 2)),
                                 window, { 40, 40, 24, 24 });
    GestureRecorder recorder (processor, processor.parameter ("bypass"));

    // Off: frame 0, opaque; the host switching it on: frame 1.
    EXPECT_FALSE (control->getButton().getToggleState());
    EXPECT_EQ (centrePixel (*control), stripFrameColour (0));
    processor.setValue ("bypass", 1.0f);
    dispatchPendingMessages();
    EXPECT_TRUE (control->getButton().getToggleState());
    EXPECT_EQ (centrePixel (*control), stripFrameColour (1));

    // Under the mouse: the frame at alpha 230.
    window.move (window.at (*control, { 12, 12 }));
    EXPECT_TRUE (pumpUntil ([&] { return control->getButton().isOver(); }, 2000));
    const auto hot = centrePixel (*control);
    EXPECT_EQ (hot.withAlpha ((juce::uint8) 255), stripFrameColour (1));
    EXPECT_NEAR (hot.getAlpha(), 230, 1); // the renderer's rounding of 230 / 255

    // A click flips the parameter as one host gesture, and back again.
    recorder.reset();
    window.click (window.at (*control, { 12, 12 }));
    dispatchPendingMessages();
    EXPECT_EQ (processor.value ("bypass"), 0.0f);
    EXPECT_EQ (recorder.begins, 1);
    EXPECT_EQ (recorder.ends, 1);
    EXPECT_EQ (recorder.changesOutsideGesture, 0);
    window.click (window.at (*control, { 12, 12 }));
    dispatchPendingMessages();
    EXPECT_EQ (processor.value ("bypass"), 1.0f);

    control->setTooltip ("Bypass the effect");
    EXPECT_EQ (control->getTooltip(), "Bypass the effect");
    EXPECT_EQ (control->getButton().getTooltip(), "Bypass the effect");
}

TEST (Switch, withoutPictureDrawsNothingAndStillSwitches)
{
    VertTestProcessor processor;
    const auto fill = juce::Colour (0xff204060);
    ControlWindow window (480, 260, fill);
    auto control = placeControl (std::make_unique<cmn::ParamSwitch> (processor, processor.parameter ("bypass"), nullptr),
                                 window, { 40, 40, 30, 20 });

    EXPECT_FALSE (control->isOpaque());
    const auto image = window.createComponentSnapshot (control->getBounds(), true, 1.0f);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y), fill) << x << "," << y;

    window.click (window.at (*control, { 15, 10 }));
    dispatchPendingMessages();
    EXPECT_EQ (processor.value ("bypass"), 1.0f);
    EXPECT_TRUE (control->getButton().getToggleState());
}
