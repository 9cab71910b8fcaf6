// The status bar of a real Copperhaze editor in a window: its layout, the faders and the bypass
// switch bound to the processor's parameters both ways (host automation, user gestures through
// the window, undo), the switch picture, and the level bars drawn in the OpenGL pass while the
// processor runs. With COPPERHAZE_SCREENSHOT_DIR set, screenshots of the bar are saved there.
#include <gtest/gtest.h>

#include "cmn/ui/HorzLevelFader.h"
#include "cmn/ui/PluginEditor.h"
#include "cmn/ui/PluginLookAndFeel.h"
#include "cmn/ui/PluginStatusBar.h"
#include "plugin/CopperhazeProcessor.h"
#include "tests/gui/render/RenderTestSupport.h"
#include "tests/gui/ui/ControlsTestSupport.h"
#include "tests/gui/ui/PeerMouse.h"
#include "tests/gui/ui/ScreenGrab.h"

#include <cmath>
#include <thread>

using namespace copperhaze::test;
using StatusBar = cmn::PluginStatusBar;

namespace
{
// The width rounds up to whole pixels, so a text measuring 41.2 counts as 42. The layout tests
// derive their expected bounds from this, so it has to round as the layout does.
int textWidth (const juce::String& text, const juce::Font& font)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}

/** A stereo block of a sine whose peak is the given amplitude. */
juce::AudioBuffer<float> sineBlock (float amplitude, int samples = 512)
{
    // The block holds about 4.7 periods of 441 Hz at 48 kHz, a period being some 108.8 samples.
    // The buffer needs more than 25 samples, because sample 25 is written separately below.
    juce::AudioBuffer<float> buffer (2, samples);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 441.0 * i / 48000.0));
    // The sampled sine can miss its crest slightly, so one sample near it (sin is about 0.99
    // there) is raised to the exact amplitude. No other sample exceeds it, which makes the block's
    // peak exactly the amplitude in both channels.
    buffer.setSample (0, 25, amplitude);
    buffer.setSample (1, 25, amplitude);
    return buffer;
}

}

//==============================================================================
class StatusBarTest : public testing::Test
{
protected:
    // Puts the editor on the desktop and waits until it is showing and has a native window. The
    // tests send their mouse events through that window and the OpenGL frames are drawn in it, so
    // nothing may start earlier.
    StatusBarTest()
    {
        editor.reset (processor.createEditorIfNeeded());
        frame = dynamic_cast<cmn::PluginEditor*> (editor.get());

        editor->setTopLeftPosition (20, 20);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpUntil ([this] { return editor->isShowing() && editor->getPeer() != nullptr; });

        // Counts the editor's OpenGL frames.
        clock = std::make_unique<ProbeRenderer> (*frame->renderManager);
        // One pixel in the corner is enough to be rendered, and it stays clear of the status bar
        // at the bottom, whose pixels the tests read.
        clock->setBounds (0, 0, 1, 1);
        editor->addAndMakeVisible (*clock);
        frame->renderManager->addRenderer (clock.get());
    }

    // Teardown runs against the order of construction. The probe holds a reference to the editor's
    // render manager and is a child of the editor, so it goes first. The messages still queued are
    // then dispatched while the processor is alive.
    ~StatusBarTest() override
    {
        processor.releaseResources();
        clock.reset();
        editor.reset();
        dispatchPendingMessages();
    }

    StatusBar& bar() const { return *frame->getStatusBar(); }
    // The id must be one of the processor's parameters: an unknown one gives a null pointer, which
    // is dereferenced here.
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.parameters.getParameter (id); }

    /** The editor renders only on changes, so the frames are asked for. */
    bool waitForFrames (int frames = 3)
    {
        // Waits in two stages: first for any frame at all, since the OpenGL context may still be
        // starting, then for the given number beyond the count reached. Each poll asks for another
        // frame. The result is false if either stage times out.
        auto& manager = *frame->renderManager;

        if (! pumpMessagesUntil ([this, &manager] { manager.requestFrame(); return clock->renders > 0; }))
            return false;

        const int target = clock->renders + frames;
        return pumpMessagesUntil ([this, &manager, target] { manager.requestFrame(); return clock->renders >= target; });
    }

    /** The editor's OpenGL pass run once more and read back (components not included). */
    juce::Image readGLFrame() { return readManagerFrame (*frame->renderManager); }

    /** Runs the processor on blocks of the given peak until both input bars show them. */
    void playUntilTheInputBarsShow (float amplitude)
    {
        // Leaves the processor prepared and the bars at the level, so a caller can go on to read a
        // frame. It may be called again with another amplitude in the same test.
        processor.prepareToPlay (48000.0, 512);
        // The fader scale is exp ((dB - 6) / 20), which puts +6 dB at 1. An amplitude of 0.5 is
        // -6.02 dB and gives about 0.548; 2.2 is +6.85 dB and gives about 1.043, beyond the full
        // length of the bar.
        const auto target = (float) std::exp ((20.0 * std::log10 (amplitude) - 6.0) * 0.05);
        auto& input = bar().getInputFader();

        // Every poll processes a fresh block, because processBlock works in place and would
        // otherwise be fed its own output. The number of bars is tested first, so neither bar is
        // asked for before both exist.
        ASSERT_TRUE (pumpMessagesUntil ([&] {
            auto block = sineBlock (amplitude);
            juce::MidiBuffer midi;
            processor.processBlock (block, midi);

            return input.getNumBars() == 2 && std::abs (input.getBar (0)->getLevel() - target) < 0.02f && std::abs (input.getBar (1)->getLevel() - target) < 0.02f;
        },
                                        5000));
    }

    /** What the screen shows of the status bar (OpenGL bars and painted parts together), for a
        person to look at: tests running side by side share the display, so another window may
        lie on top. */
    juce::Image grabStatusBar()
    {
        // The result is ignored on purpose: the picture is for looking at, so it is grabbed even
        // if the frames did not come in time.
        waitForFrames (4);
        return grabScreenArea (bar().getScreenBounds());
    }

    // The processor is declared before the editor made from it, so it is also destroyed after it.
    CopperhazeProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    // The same object as editor under its own type, not owned here. It gives access to the status
    // bar and the render manager.
    cmn::PluginEditor* frame = nullptr;
    std::unique_ptr<ProbeRenderer> clock;
};

TEST_F (StatusBarTest, liesAlongTheBottomOfA1024WideEditorWithFadersAtBothEndsAndTheSwitchBetween)
{
    // The fixed numbers below hold for this width only, so the test stops here if the editor has
    // another.
    ASSERT_EQ (editor->getWidth(), 1024);
    EXPECT_EQ (bar().getBounds(), juce::Rectangle<int> (0, editor->getHeight() - 30, 1024, 30));
    EXPECT_TRUE (bar().isOpaque());

    EXPECT_EQ (bar().getInputFader().getBounds(), juce::Rectangle<int> (0, 0, 180, 30));
    // The fader is six bar heights wide, 180, and a square of one height stays free at the right
    // end: 1024 - 30 - 180 = 814.
    EXPECT_EQ (bar().getOutputFader().getBounds(), juce::Rectangle<int> (814, 0, 180, 30));

    const auto switchText = textWidth ("Bypass:", cmn::PluginLookAndFeel::getInstance()->font);
    // The switch starts one height after the input fader, at 180 + 30 = 210, and wants three text
    // widths. It is capped at 604, the room up to the output fader at 814.
    EXPECT_EQ (bar().getBypassSwitch().getBounds(), juce::Rectangle<int> (210, 0, juce::jmin (604, 3 * switchText), 30));
    EXPECT_EQ (bar().getBypassSwitch().getButtonText(), "Bypass:");

    auto& input = bar().getInputFader();
    auto& output = bar().getOutputFader();
    EXPECT_EQ (input.label, "INP");
    EXPECT_EQ (input.labelColour, juce::Colour (0xff3e82a6));
    EXPECT_EQ (output.label, "OUT");
    EXPECT_EQ (output.labelColour, juce::Colour (0xffffcc02));
    EXPECT_EQ (input.barBackgroundColour, juce::Colour (0xff17212b).brighter (0.1f));
    EXPECT_TRUE (input.isOpaque());
    EXPECT_EQ (input.getLevelMeasurer(), processor.getInputLevelMeasurer());
    EXPECT_EQ (output.getLevelMeasurer(), processor.getOutputLevelMeasurer());

    // The label takes its bold width and a quarter more; the slider has the rest.
    const auto label = juce::roundToInt (textWidth ("INP", cmn::PluginLookAndFeel::getInstance()->boldFont) * 1.25);
    EXPECT_EQ (input.getLabelWidth(), label);
    EXPECT_EQ (input.getVolumeSlider().getBounds(), juce::Rectangle<int> (label, 0, 180 - label, 30));

    // getLabelArea cuts the label's strip off the rectangle it is given and returns it with 2
    // pixels less on either side. The caller's area is changed, so what remains for the slider is
    // checked as well.
    auto area = juce::Rectangle<float> (0.0f, 0.0f, 180.0f, 30.0f);
    EXPECT_EQ (input.getLabelArea (area), juce::Rectangle<float> (2.0f, 0.0f, (float) label - 4.0f, 30.0f));
    EXPECT_EQ (area, juce::Rectangle<float> ((float) label, 0.0f, 180.0f - (float) label, 30.0f));
}

TEST_F (StatusBarTest, narrowerThanSevenTimesItsHeightTheInputFaderTakesAllThatIsLeft)
{
    for (int width : { 200, 120, 30, 0 })
    {
        SCOPED_TRACE (width);
        bar().setSize (width, 30);
        // A square of one height is set aside first and the input fader gets the rest: 170 of 200
        // and 90 of 120. At 30 and 0 nothing is left, and the width must stop at zero, not go
        // negative.
        const auto left = juce::jmax (0, width - 30);
        EXPECT_EQ (bar().getInputFader().getBounds(), juce::Rectangle<int> (0, 0, left, 30));
        EXPECT_EQ (bar().getOutputFader().getWidth(), 0);
        EXPECT_EQ (bar().getBypassSwitch().getWidth(), 0);
    }

    // Between 7 and 12 heights the switch and the output fader share what the input leaves.
    bar().setSize (300, 30);
    EXPECT_EQ (bar().getInputFader().getBounds(), juce::Rectangle<int> (0, 0, 180, 30));
    // After the free square and the input fader, 300 - 30 - 180 = 90 pixels remain. The output
    // fader takes all of them, so the switch ends up with no width.
    EXPECT_EQ (bar().getOutputFader().getBounds(), juce::Rectangle<int> (180, 0, 90, 30));
    EXPECT_EQ (bar().getBypassSwitch().getWidth(), 0);
}

TEST_F (StatusBarTest, hostAutomationMovesTheFadersAndFlipsTheSwitchPicture)
{
    auto& input = bar().getInputFader().getVolumeSlider();
    auto& output = bar().getOutputFader().getVolumeSlider();
    auto& sw = bar().getBypassSwitch();

    // The slider runs on the parameter's 0 to 1 value, where 0 dB is exp ((0 - 6) / 20) = exp
    // (-0.3), about 0.741.
    EXPECT_NEAR (input.getValue(), std::exp (-0.3), 1e-6) << "0 dB by default";
    parameter ("in_level").setValueNotifyingHost (0.3f);
    parameter ("out_level").setValueNotifyingHost (0.9f);
    // No messages are dispatched in between: a change made on the message thread has to reach the
    // sliders before the call returns.
    EXPECT_NEAR (input.getValue(), 0.3, 1e-6);
    EXPECT_NEAR (output.getValue(), 0.9, 1e-6);

    // The switch picture: upper half while off, lower half while on.
    ASSERT_TRUE (sw.switchImage.isValid());
    const auto image = sw.switchImage;
    // The picture stacks two frames of equal height, so f is the height of one and also the offset
    // from a point in the off frame to the same point in the on frame.
    const int f = image.getHeight() / 2;
    const auto textArea = juce::roundToInt (textWidth ("Bypass:", cmn::PluginLookAndFeel::getInstance()->font) * 1.25);
    // Where the switch draws its picture, in its own coordinates: after the text's width and a
    // quarter, at most 60 wide, with 2 pixels off each side. The comparison below samples this
    // rectangle, so it must follow the switch's painting.
    const auto dest = juce::Rectangle<int> (textArea + 2, 4, juce::jmin (sw.getWidth() - textArea, 60) - 4, 24);

    // Over the points where the two halves differ plainly, which half a drawing matches.
    auto halfShown = [&] (const juce::Image& drawn) {
        const auto background = juce::Colour (0xff17212b);
        // The sum of the three channel differences, from 0 for equal colours to 765 for black
        // against white.
        const auto distance = [] (juce::Colour a, juce::Colour b) {
            return std::abs ((int) a.getRed() - (int) b.getRed()) + std::abs ((int) a.getGreen() - (int) b.getGreen()) + std::abs ((int) a.getBlue() - (int) b.getBlue());
        };

        int upper = 0, lower = 0;
        // Two pixels along each edge are left out, where scaling blends the picture with what
        // surrounds it.
        for (int y = dest.getY() + 2; y < dest.getBottom() - 2; ++y)
            for (int x = dest.getX() + 2; x < dest.getRight() - 2; ++x)
            {
                // Maps the centre of a drawn pixel back to the source picture. If f were 48, the
                // third row of the 24 drawn would read source row (int) (2.5 * 48 / 24) = 5.
                const auto sx = (int) ((x + 0.5 - dest.getX()) * image.getWidth() / dest.getWidth());
                const auto sy = (int) ((y + 0.5 - dest.getY()) * f / dest.getHeight());
                // The picture may be partly transparent, so both candidates are laid over the
                // bar's background before they are compared with the drawn pixel.
                const auto off = background.overlaidWith (image.getPixelAt (sx, sy));
                const auto on = background.overlaidWith (image.getPixelAt (sx, sy + f));

                // Where the halves look nearly alike, a pixel says nothing about which one is
                // shown, and scaling noise could tip it either way.
                if (distance (off, on) < 120)
                    continue;

                const auto shown = drawn.getPixelAt (x, y);
                (distance (shown, off) < distance (shown, on) ? upper : lower)++;
            }
        return std::make_pair (upper, lower);
    };

    // Taken from the bar and not from the switch, so the background behind the switch is in it.
    // The image still begins at the switch's corner, which lets halfShown use the switch's own
    // coordinates.
    auto snapshotSwitch = [&] { return bar().createComponentSnapshot (sw.getBounds(), true, 1.0f); };

    EXPECT_FALSE (sw.getToggleState());
    const auto [offUpper, offLower] = halfShown (snapshotSwitch());
    // With jmax, the upper half needs more than 20 matching points even when the lower has none,
    // so a nearly empty comparison cannot pass.
    EXPECT_GT (offUpper, 20 * juce::jmax (1, offLower)) << "off shows the upper half";

    parameter ("bypass").setValueNotifyingHost (1.0f);
    EXPECT_TRUE (sw.getToggleState());
    const auto onPicture = snapshotSwitch();
    const auto [onUpper, onLower] = halfShown (onPicture);
    EXPECT_GT (onLower, 20 * juce::jmax (1, onUpper)) << "on shows the lower half";
    saveScreenshot (onPicture, "bypass-switch-on");

    // From the host's own thread the change arrives through the message thread.
    std::thread hostThread ([this] { parameter ("bypass").setValueNotifyingHost (0.0f); });
    // The message thread blocks here without dispatching anything, so the parameter call on the
    // other thread must finish without waiting for it. Only the pump below lets the switch follow.
    hostThread.join();
    ASSERT_TRUE (pumpUntil ([&] { return ! sw.getToggleState(); }, 2000));
    EXPECT_FALSE (processor.canUndo()) << "host automation is not recorded as a user step";
}

TEST_F (StatusBarTest, clickingTheSwitchIsOneHostGestureAndOneUndoStep)
{
    auto& sw = bar().getBypassSwitch();
    GestureRecorder host (processor, parameter ("bypass"));
    PeerMouse mouse (*editor);
    // With an empty history at the start, the undo step found later can only come from the click.
    ASSERT_FALSE (processor.canUndo());

    mouse.click (mouse.at (sw, sw.getLocalBounds().getCentre()));
    dispatchPendingMessages();

    EXPECT_TRUE (sw.getToggleState());
    EXPECT_EQ (parameter ("bypass").getValue(), 1.0f);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    EXPECT_EQ (host.changesOutsideGesture, 0);
    EXPECT_TRUE (processor.canUndo());
    EXPECT_EQ (processor.getUndoManager().getUndoDescription(), "Bypass");

    EXPECT_TRUE (processor.undo());
    dispatchPendingMessages();
    EXPECT_EQ (parameter ("bypass").getValue(), 0.0f);
    EXPECT_FALSE (sw.getToggleState()) << "undo moves the switch back";
    // A single undo has emptied the history, so the click did not record a second step.
    EXPECT_FALSE (processor.canUndo()) << "one step";

    EXPECT_TRUE (processor.redo());
    dispatchPendingMessages();
    EXPECT_TRUE (sw.getToggleState());
}

TEST_F (StatusBarTest, draggingAFaderIsOneGestureAndOneUndoStepAndADoubleClickReturnsToZeroDb)
{
    auto& fader = bar().getInputFader();
    auto& slider = fader.getVolumeSlider();
    GestureRecorder host (processor, parameter ("in_level"));
    PeerMouse mouse (*editor);
    const auto before = parameter ("in_level").getValue();

    // Grab the thumb where it stands and move it left.
    const auto thumb = slider.getThumbBounds().getCentre().toInt();
    mouse.press (mouse.at (slider, thumb));
    // Two moves before the release, so that a gesture or an undo step opened per move would show
    // up in the counts below.
    mouse.dragTo (mouse.at (slider, thumb - juce::Point<int> (20, 0)));
    mouse.dragTo (mouse.at (slider, thumb - juce::Point<int> (45, 0)));
    mouse.release (mouse.at (slider, thumb - juce::Point<int> (45, 0)));
    dispatchPendingMessages();

    const auto dragged = parameter ("in_level").getValue();
    EXPECT_LT (dragged, before - 0.1f);
    EXPECT_NEAR (slider.getValue(), dragged, 1e-6);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    EXPECT_EQ (host.changesOutsideGesture, 0);
    // Turns the value back into decibels by inverting the fader scale, dB = 20 ln (v) + 6, and
    // counts tenths. A value of exp (-0.8), about 0.449, is -10 dB and gives -100; a value between
    // steps would leave a fraction.
    const auto tenths = (20.0 * std::log ((double) dragged) + 6.0) * 10.0;
    EXPECT_NEAR (tenths, std::round (tenths), 1e-3) << "on a 0.1 dB step";

    EXPECT_EQ (processor.getUndoManager().getUndoDescription(), "Input");
    EXPECT_TRUE (processor.undo());
    dispatchPendingMessages();
    EXPECT_FLOAT_EQ (parameter ("in_level").getValue(), before);
    EXPECT_NEAR (slider.getValue(), before, 1e-6) << "undo moves the thumb back";
    EXPECT_FALSE (processor.canUndo()) << "the whole drag is one step";

    // A double-click anywhere on the slider returns to 0 dB, again as gestures only.
    parameter ("in_level").setValueNotifyingHost (0.2f);
    // The host change just above came without a gesture, so the counts are cleared to cover the
    // double-click alone.
    host.reset();
    // Near the right end, far from the thumb at 0.2, so the reset cannot depend on hitting the
    // thumb.
    mouse.doubleClick (mouse.at (slider, { slider.getWidth() - 20, 15 }));
    dispatchPendingMessages();
    EXPECT_NEAR (parameter ("in_level").getValue(), std::exp (-0.3), 1e-6);
    EXPECT_EQ (host.changesOutsideGesture, 0);
    // A double-click is two presses and may open more than one gesture. Only the pairing is fixed,
    // not the number.
    EXPECT_EQ (host.begins, host.ends);
    EXPECT_GE (host.begins, 1);
}

TEST_F (StatusBarTest, aFaderPaintedWithoutAMeasurerStopsItsTimer)
{
    auto& fader = bar().getOutputFader();
    fader.setLevelMeasurer (nullptr);
    // The timer is started and a peak of -3 dB stored, so that both the stop and the reset are
    // visible changes.
    fader.getUpdateTimer().startTimer (40);
    fader.updatePeak (0, { 0, -3.0f });

    // The snapshot paints the fader at once on this thread, so the effects can be checked without
    // dispatching messages.
    const auto picture = fader.createComponentSnapshot (fader.getLocalBounds());
    EXPECT_FALSE (fader.getUpdateTimer().isTimerRunning());

    // The slots are shared under the fader's lock, so it is held while one is read.
    const cmn::LevelFader::ScopedLock sl (fader.lock);
    EXPECT_EQ (fader.slots[0].levelDb, -100.0f) << "its levels are reset";
}

TEST_F (StatusBarTest, theLabelIsDrawnUnlessEmptyOrTransparentAndItsPlaceStaysReserved)
{
    auto& fader = bar().getInputFader();
    const auto labelArea = juce::Rectangle<int> (0, 0, fader.getLabelWidth(), 30);

    // Counts the pixels in the label's strip that differ from the bar's background. Each call
    // paints the fader anew, so changes to its fields show without a repaint.
    auto labelPixels = [&] {
        const auto picture = fader.createComponentSnapshot (labelArea);
        int count = 0;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                if (picture.getPixelAt (x, y).getARGB() != 0xff17212b)
                    ++count;
        return count;
    };

    EXPECT_GT (labelPixels(), 20);

    const auto width = fader.getLabelWidth();
    fader.labelColour = juce::Colours::transparentBlack;
    EXPECT_EQ (labelPixels(), 0);
    EXPECT_EQ (fader.getLabelWidth(), width);

    // The colour is put back first, so the missing text alone must account for the empty strip.
    fader.labelColour = juce::Colour (0xff3e82a6);
    fader.label = {};
    EXPECT_EQ (labelPixels(), 0);
}

TEST (StatusBarSwitch, withoutItsPictureItIsAPlainToggleButtonWithItsText)
{
    auto* lf = cmn::PluginLookAndFeel::getInstance();

    for (bool on : { false, true })
    {
        SCOPED_TRACE (on);
        StatusBar::BypassSwitch sw;
        juce::ToggleButton plain ("Bypass:");

        // The casts give both buttons one type for the list, so they get the same look, size and
        // state and any difference comes from the switch's own painting.
        for (juce::Button* b : { (juce::Button*) &sw, (juce::Button*) &plain })
        {
            b->setLookAndFeel (lf);
            b->setBounds (0, 0, 156, 30);
            b->setToggleState (on, juce::dontSendNotification);
        }

        // Has to be taken before the picture is cleared, as it is what the picture-less drawing is
        // compared with.
        const auto withPicture = sw.createComponentSnapshot (sw.getLocalBounds());
        sw.switchImage = {}; // what an undecodable resource leaves
        const auto withoutPicture = sw.createComponentSnapshot (sw.getLocalBounds());
        const auto reference = plain.createComponentSnapshot (plain.getLocalBounds());

        int differing = 0, differingFromPicture = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 156; ++x)
            {
                differing += withoutPicture.getPixelAt (x, y) != reference.getPixelAt (x, y) ? 1 : 0;
                differingFromPicture += withoutPicture.getPixelAt (x, y) != withPicture.getPixelAt (x, y) ? 1 : 0;
            }

        EXPECT_EQ (differing, 0);
        // Shows that the switch did have a picture at first; without one, the match with the plain
        // button would prove nothing about the fallback.
        EXPECT_GT (differingFromPicture, 100);

        sw.setLookAndFeel (nullptr);
        plain.setLookAndFeel (nullptr);
    }
}

TEST (StatusBarSwitch, aDisabledSwitchIsDrawnAtHalfOpacity)
{
    juce::Component parent;
    parent.setBounds (0, 0, 156, 30);
    StatusBar::BypassSwitch sw;
    sw.setLookAndFeel (cmn::PluginLookAndFeel::getInstance());
    sw.setBounds (0, 0, 156, 30);
    parent.addAndMakeVisible (sw);

    // Measures the highest alpha in the snapshot, not a brightness. The switch is drawn alone on a
    // transparent image, so its opacity can be read from the pixels directly.
    auto brightest = [&] {
        const auto picture = sw.createComponentSnapshot (sw.getLocalBounds());
        float alpha = 0.0f;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 156; ++x)
                alpha = juce::jmax (alpha, picture.getPixelAt (x, y).getFloatAlpha());
        return alpha;
    };

    EXPECT_GT (brightest(), 0.95f);
    // Only the parent is disabled. A component counts as enabled only while its parents are, so
    // the switch must follow without being told.
    parent.setEnabled (false);
    EXPECT_NEAR (brightest(), 0.5f, 0.02f) << "a disabled parent disables the switch's drawing";
    sw.setLookAndFeel (nullptr);
}

//==============================================================================
TEST_F (StatusBarTest, theRunningProcessorsLevelsShowInTheOpenGLPassAndOnScreen)
{
    const auto barColour = juce::Colour (0xff17212b).brighter (0.1f);
    auto& input = bar().getInputFader();

    // A sine peaking at 0.5 (-6 dBFS): the bars stand at exp (-0.6) of their length.
    playUntilTheInputBarsShow (0.5f);
    ASSERT_TRUE (waitForFrames (3));
    auto gl = readGLFrame();
    ASSERT_TRUE (gl.isValid());

    const auto scale = (double) gl.getWidth() / editor->getWidth();
    // Component coordinates are used as pixel positions below, which is right only when one pixel
    // of the frame is one unit of the editor.
    ASSERT_NEAR (scale, 1.0, 1e-9);

    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        // The bar's bounds are relative to the fader, while the frame covers the whole editor, so
        // they are converted first.
        const auto r = editor->getLocalArea (&input, input.getBar (i)->getBounds());
        const auto level = input.getBar (i)->getLevel();
        // The last lit pixel is near here: at a level of 0.548, a bar 100 wide would be lit for 54
        // pixels. The checks keep 4 pixels away from this edge and from the bar's start.
        const auto litEnd = r.getX() + (int) (r.getWidth() * level);
        EXPECT_FALSE (coloursMatch (pixelAt (gl, r.getX() + 4, r.getCentreY()), barColour, 20)) << "lit";
        EXPECT_GT (pixelAt (gl, r.getX() + 4, r.getCentreY()).getGreen(), 80) << "the gradient's green end";
        EXPECT_TRUE (coloursMatch (pixelAt (gl, litEnd + 4, r.getCentreY()), barColour, 3)) << "background beyond the level";
        EXPECT_TRUE (coloursMatch (pixelAt (gl, r.getRight() - 2, r.getCentreY()), barColour, 3)) << "no clip mark";
    }

    const auto levels = grabStatusBar();
    saveScreenshot (levels, "status-bar-levels");

    if (levels.isValid())
    {
        // The grab begins at the bar's top left corner, so the fader's bounds within the bar also
        // locate it in the image.
        const auto inputArea = input.getBoundsInParent();
        saveScreenshot (levels.getClippedImage (inputArea).rescaled (inputArea.getWidth() * 4, inputArea.getHeight() * 4,
                                                                     juce::Graphics::lowResamplingQuality),
                        "status-bar-input-fader-zoomed");
    }

    // +6 dBFS and more lights the clip mark.
    playUntilTheInputBarsShow (2.2f);
    ASSERT_TRUE (waitForFrames (3));
    gl = readGLFrame();
    for (int i = 0; i < 2; ++i)
    {
        const auto r = editor->getLocalArea (&input, input.getBar (i)->getBounds());
        // The same spot that showed plain background at the lower level now has to be red.
        EXPECT_TRUE (coloursMatch (pixelAt (gl, r.getRight() - 2, r.getCentreY()), juce::Colours::red)) << "clip mark " << i;
    }
    saveScreenshot (grabStatusBar(), "status-bar-clip");

    // From here on only pictures are made. One block is processed after the change so that the
    // processor runs with bypass on, and the pump gives the editor time to follow.
    parameter ("bypass").setValueNotifyingHost (1.0f);
    {
        auto block = sineBlock (0.7f);
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);
    }
    pumpMessagesFor (200);
    saveScreenshot (grabStatusBar(), "status-bar-bypass-on");
    saveScreenshot (grabScreenArea (editor->getScreenBounds()), "editor-with-status-bar");
}
