// The spectrum display in Copperhaze's real editor, in a window under Xvfb: what the OpenGL pass
// draws is read back from the framebuffer, what the display paints from a snapshot of it. Audio
// runs through a real CopperhazeProcessor on a test thread, as a host's audio thread would.
#include <gtest/gtest.h>

#include "cmn/spectrum/SpectrumGrid.h"
#include "cmn/spectrum/SpectrumPanel.h"
#include "cmn/ui/PluginControlPanel.h"
#include "cmn/ui/PluginControlPanelFrame.h"
#include "cmn/ui/PluginEditor.h"
#include "cmn/ui/PluginLookAndFeel.h"
#include "plugin/CopperhazeProcessor.h"
#include "tests/gui/render/RenderTestSupport.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

using namespace copperhaze::test;
using Analyser = cmn::FftAnalyser<float>;

namespace
{
constexpr double sampleRate = SineFeeder::sampleRate;
constexpr int blockSize = SineFeeder::blockSize;

const juce::Colour displayBackground { 0xff0e1621 };

/** Copperhaze with other analysers, to show what the display does without some of them. */
class ProcessorWithAnalysers : public CopperhazeProcessor
{
public:
    explicit ProcessorWithAnalysers (int flagsToUse) : analyserFlagsToUse (flagsToUse) {}
    ~ProcessorWithAnalysers() override { prepareForDestruction(); }

    int getAnalyserFlags() const override { return analyserFlagsToUse; }

private:
    const int analyserFlagsToUse;
};

bool isYellow (juce::Colour c) { return c.getRed() > 120 && c.getGreen() > 90 && c.getBlue() < 90 && c.getRed() > c.getBlue() + 80; }
bool isBlue (juce::Colour c) { return c.getBlue() > 90 && c.getBlue() > c.getRed() + 40; }

/** The topmost pixel of a colour class inside an area: its position, or (-1, -1). */
juce::Point<int> topmost (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& match)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (match (image.getPixelAt (x, y)))
                return { x, y };

    return { -1, -1 };
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& match)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += match (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}


/** Copperhaze's editor, opened by its processor, in a window on the virtual display. */
class EditorWindow
{
public:
    /** The display's render hook is set before the window shows, as the OpenGL thread reads it. */
    EditorWindow (CopperhazeProcessor& p, std::function<void (cmn::SpectrumComp&)> beforeShowing = {})
        : processor (p)
    {
        editor.reset (processor.createEditorIfNeeded());
        auto* frame = dynamic_cast<cmn::PluginEditor*> (editor.get());
        panel = frame != nullptr ? dynamic_cast<cmn::SpectrumPanel*> (frame->getMainPanel()) : nullptr;

        if (panel == nullptr)
            return;

        spectrum = panel->getSpectrum();
        manager = frame->renderManager.get();
        spectrum->renderHook = [this] (cmn::SpectrumComp& comp, juce::NanoVGGraphicsContext& g, const juce::Rectangle<int>&) {
            ++frames;
            if (auto* draw = drawInPass.load())
                (*draw) (comp, g);
        };

        if (beforeShowing)
            beforeShowing (*spectrum);

        host.setBounds (10, 10, editor->getWidth(), editor->getHeight());
        host.addAndMakeVisible (*editor);
        editor->setTopLeftPosition (0, 0);
        host.addToDesktop (0);
        host.setVisible (true);
    }

    ~EditorWindow()
    {
        host.removeChildComponent (editor.get());
        editor.reset();
        host.removeFromDesktop();
    }

    bool isOpen() const { return spectrum != nullptr; }

    /** The editor renders only on changes, so the frames are asked for. */
    bool waitForFrames (int count = 3)
    {
        if (! pumpMessagesUntil ([this] { manager->requestFrame(); return frames > 0; }))
            return false;

        const int target = frames + count;
        return pumpMessagesUntil ([this, target] { manager->requestFrame(); return frames >= target; });
    }

    /** One more pass of the editor's OpenGL layer, read back (editor coordinates). */
    juce::Image readFrame() { return readManagerFrame (*manager); }

    /** The editor as a person sees it: the OpenGL layer with the painted component layer
        drawn over it, as the OpenGL context composites them (other test programs' windows
        may cover this one on the shared display, so the screen itself is not read). */
    juce::Image readComposite()
    {
        auto frame = readFrame();
        juce::Image layer (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);

        {
            juce::Graphics g (layer);
            editor->paintEntireComponent (g, true);
        }

        juce::Graphics g (frame);
        g.drawImageAt (layer, 0, 0);
        return frame;
    }

    /** The display's bounds and its plot area in the editor's coordinates. */
    juce::Rectangle<int> spectrumArea() const { return editor->getLocalArea (spectrum, spectrum->getLocalBounds()); }
    juce::Rectangle<int> plotArea() const { return spectrum->getPlotArea() + spectrumArea().getPosition(); }

    /** x of a frequency in the editor's coordinates, from the axis formula. */
    int expectedX (double frequency) const
    {
        const auto plot = plotArea();
        return plot.getX() + (int) std::lround (plot.getWidth() * std::log (frequency / 20.0) / std::log (1000.0));
    }

    /** Reads frames until the condition holds for one of them; returns that frame. */
    juce::Image waitForFrame (const std::function<bool (const juce::Image&)>& condition, int guardMs = 20000)
    {
        juce::Image frame;
        pumpMessagesUntil ([&] {
            frame = readFrame();
            return frame.isValid() && condition (frame);
        },
                           guardMs);
        return frame;
    }

    CopperhazeProcessor& processor;
    juce::Component host;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    cmn::SpectrumPanel* panel = nullptr;
    cmn::SpectrumComp* spectrum = nullptr;
    juce::Render3DManager* manager = nullptr;
    std::atomic<int> frames { 0 };
    std::atomic<std::function<void (cmn::SpectrumComp&, juce::NanoVGGraphicsContext&)>*> drawInPass { nullptr };
};

/** The output curve's peak is high in the plot area, not at the floor. */
bool outputPeakShows (const EditorWindow& window, const juce::Image& frame)
{
    const auto plot = window.plotArea();
    const auto peak = topmost (frame, plot, isYellow);
    return peak.y >= 0 && peak.y < plot.getCentreY();
}

/** The output curve peaks at the frequency. */
void expectOutputPeakAt (const EditorWindow& window, const juce::Image& frame, double frequency)
{
    const auto plot = window.plotArea();
    const auto peak = topmost (frame, plot, isYellow);
    EXPECT_NEAR (peak.x, window.expectedX (frequency), 4);
    EXPECT_LT (peak.y, plot.getCentreY());
}
}

//==============================================================================
TEST (SpectrumDisplay, SineThroughTheProcessorPeaksAtItsFrequencyEvenWhenThePreparedAnalysersReplacedTheFirstOnes)
{
    CopperhazeProcessor processor;
    EditorWindow window (processor);
    ASSERT_TRUE (window.isOpen());
    ASSERT_TRUE (window.waitForFrames()) << "the OpenGL context never rendered";

    EXPECT_TRUE (window.spectrum->isShowingInputSpectrum());
    EXPECT_TRUE (window.spectrum->isShowingOutputSpectrum());

    // Prepared after the editor opened: the processor replaces the analysers the display found.
    SineFeeder feeder (processor, 1000.0, 0.5, true);
    auto frame = window.waitForFrame ([&] (const juce::Image& f) { return outputPeakShows (window, f); });
    ASSERT_TRUE (outputPeakShows (window, frame)) << "no output curve rose above the floor";

    // Let the five-frame average settle before measuring.
    pumpMessagesFor (800);
    frame = window.readFrame();
    expectOutputPeakAt (window, frame, 1000.0);
    saveScreenshot (frame, "spectrum_gl_layer_1kHz");

    // Composited: the curve shows through the component layer, under the grid and the labels,
    // since nothing is painted beneath the display. Searched below the legend (yellow too) and
    // below the control panel, which lies over the display's top.
    const auto shown = window.readComposite();
    saveScreenshot (shown, "spectrum_editor_1kHz");
    auto uncovered = window.plotArea().withTrimmedTop (60);

    if (auto* controls = dynamic_cast<cmn::PluginEditor&> (*window.editor).getControlPanelFrame())
        uncovered = uncovered.withTop (juce::jmax (uncovered.getY(), controls->getBottom() + 2));

    EXPECT_NEAR (topmost (shown, uncovered, isYellow).x, window.expectedX (1000.0), 4);

    // The input curve (here beneath the louder output's) peaks there too.
    window.panel->setCurveColour (false, juce::Colour (0x00ffcc02));
    window.panel->setFillColour (false, juce::Colour (0x00ffcc02));
    frame = window.waitForFrame ([&] (const juce::Image& f) {
        const auto peak = topmost (f, window.plotArea(), isBlue);
        return peak.y >= 0 && peak.y < window.plotArea().getCentreY();
    });
    saveScreenshot (window.readComposite(), "spectrum_editor_1kHz_input_only");
    const auto inputPeak = topmost (frame, window.plotArea(), isBlue);
    EXPECT_NEAR (inputPeak.x, window.expectedX (1000.0), 4);
    EXPECT_LT (inputPeak.y, window.plotArea().getCentreY());
}

TEST (SpectrumDisplay, FramesWithoutNewDataRedrawTheStoredCurvesAndANewSizeRelaysThem)
{
    CopperhazeProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    EditorWindow window (processor);
    ASSERT_TRUE (window.isOpen());
    ASSERT_TRUE (window.waitForFrames());

    SineFeeder feeder (processor, 2000.0, 0.5);
    ASSERT_TRUE (outputPeakShows (window, window.waitForFrame ([&] (const juce::Image& f) { return outputPeakShows (window, f); })));
    pumpMessagesFor (800);
    feeder.stop();

    // No analysis from now on: the threads stop, and the flags they left are taken.
    for (bool input : { true, false })
        if (auto analyser = processor.getAnalyser (input))
            analyser->stopAnalysisThread();

    // The display's next update takes whatever the threads left.
    pumpMessagesFor (200);
    EXPECT_FALSE (processor.hasNewAnalyserData());

    const auto first = window.readFrame();
    ASSERT_TRUE (window.waitForFrames (3));
    const auto later = window.readFrame();
    const auto plot = window.plotArea();

    expectOutputPeakAt (window, first, 2000.0);
    EXPECT_GT (countPixels (first, plot, isYellow), 100);

    int differing = 0;
    for (int y = plot.getY(); y < plot.getBottom(); ++y)
        for (int x = plot.getX(); x < plot.getRight(); ++x)
            differing += first.getPixelAt (x, y) != later.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0) << "frames without new data draw the same curves";

    // A new size with still no new data: the stored curves are laid out again for it.
    window.host.setSize (900, 700);
    window.editor->setSize (900, 700);
    ASSERT_TRUE (window.waitForFrames (3));
    const auto resizedFrame = window.readFrame();
    ASSERT_EQ (resizedFrame.getWidth(), 900);
    expectOutputPeakAt (window, resizedFrame, 2000.0);
}

TEST (SpectrumDisplay, WithoutTheOutputAnalyserNoOutputCurveOrLegendIsDrawn)
{
    ProcessorWithAnalysers processor (Analyser::inputAnalyserFlag | Analyser::spectrumFlag);
    processor.prepareToPlay (sampleRate, blockSize);
    EditorWindow window (processor);
    ASSERT_TRUE (window.isOpen());
    ASSERT_TRUE (window.waitForFrames());

    EXPECT_TRUE (window.spectrum->isShowingInputSpectrum());
    EXPECT_FALSE (window.spectrum->isShowingOutputSpectrum());

    SineFeeder feeder (processor, 1000.0, 0.5);
    const auto plot = window.plotArea();
    const auto frame = window.waitForFrame ([&] (const juce::Image& f) {
        const auto peak = topmost (f, plot, isBlue);
        return peak.y >= 0 && peak.y < plot.getCentreY();
    });

    EXPECT_NEAR (topmost (frame, plot, isBlue).x, window.expectedX (1000.0), 4);
    EXPECT_EQ (countPixels (frame, plot, isYellow), 0);

    // The legend: "Input" in the input colour at the top right, nothing in the "Output" row.
    const auto painted = window.spectrum->createComponentSnapshot (window.spectrum->getLocalBounds(), true, 1.0f);
    const auto local = window.spectrum->getPlotArea();
    const juce::Rectangle<int> inputRow (local.getRight() - 80, local.getY() + 8, 72, 20);
    const juce::Rectangle<int> outputRow (local.getRight() - 80, local.getY() + 28, 72, 20);
    EXPECT_GT (countPixels (painted, inputRow, isBlue), 10);
    EXPECT_EQ (countPixels (painted, outputRow, isYellow), 0);
}

TEST (SpectrumDisplay, ThePanelLeavesTheFrequencyStripOutWithoutTheSpectrum)
{
    struct Case
    {
        int flags;
        bool strip;
        bool timelines;
    };

    for (const auto& c : { Case { Analyser::inputAnalyserFlag | Analyser::outputAnalyserFlag | Analyser::spectrumFlag, true, false },
                           Case { Analyser::inputAnalyserFlag | Analyser::outputAnalyserFlag | Analyser::levelRmsFlag, false, true } })
    {
        SCOPED_TRACE (c.flags);
        ProcessorWithAnalysers processor (c.flags);
        EditorWindow window (processor);
        ASSERT_TRUE (window.isOpen());

        auto& panel = *window.panel;
        const auto bounds = window.spectrum->getBounds();
        EXPECT_EQ (bounds, juce::Rectangle<int> (24, 0, panel.getWidth() - 24, panel.getHeight() - (c.strip ? 20 : 0)));
        EXPECT_EQ (window.spectrum->isShowingFrequencyGrid(), c.strip);
        EXPECT_TRUE (window.spectrum->isShowingLevelGrid());
        EXPECT_EQ (window.spectrum->isShowingInputTimeline(), c.timelines);
        EXPECT_EQ (window.spectrum->isShowingOutputTimeline(), c.timelines);
        EXPECT_EQ (window.spectrum->isShowingInputSpectrum(), c.strip);

        if (! c.strip)
            continue;

        // Labels under the display for every grid frequency but the last: text near 10 kHz,
        // none at the axis' end (20 kHz).
        auto snapshot = juce::Image (juce::Image::RGB, panel.getWidth(), panel.getHeight(), true);
        {
            juce::Graphics g (snapshot);
            panel.paint (g);
        }

        const auto labelText = [] (juce::Colour col) { return col.getRed() > 60; };
        const auto plot = window.spectrum->getPlotArea();
        const auto plotRight = bounds.getX() + plot.getRight();
        const int tenKHz = bounds.getX() + plot.getX() + (int) std::lround (plot.getWidth() * std::log (500.0) / std::log (1000.0));
        EXPECT_GT (countPixels (snapshot, { tenKHz - 20, bounds.getBottom() + 1, 40, 13 }, labelText), 10);
        EXPECT_EQ (countPixels (snapshot, { plotRight - 12, bounds.getBottom() + 1, 12, 13 }, labelText), 0);

        // Level labels stand centred on their lines: the "0" label's ink around the 0 dB line,
        // and the "-48" label's around -48 dB.
        for (const double db : { 0.0, -48.0 })
        {
            const double lineY = bounds.getY() + plot.getY() + (12.0 - db) / 108.0 * plot.getHeight();
            double inkRows = 0.0, inkWeight = 0.0;

            for (int y = (int) lineY - 10; y <= (int) lineY + 10; ++y)
            {
                const auto ink = countPixels (snapshot, { 0, y, bounds.getX() - 1, 1 }, labelText);
                inkRows += (y + 0.5) * ink;
                inkWeight += ink;
            }

            ASSERT_GT (inkWeight, 0.0) << db << " dB";
            EXPECT_NEAR (inkRows / inkWeight, lineY + 0.5, 1.5) << db << " dB";
        }
    }
}

TEST (SpectrumDisplay, LevelTimelinesShowTheAnalysersLevelsWithoutTheSpectrum)
{
    ProcessorWithAnalysers processor (Analyser::inputAnalyserFlag | Analyser::outputAnalyserFlag | Analyser::levelRmsFlag);
    processor.prepareToPlay (sampleRate, blockSize);

    // The output's timeline hidden, so that the input's is measured alone.
    EditorWindow window (processor, [] (cmn::SpectrumComp& s) {
        s.outputTimelineStyle.strokeColour = s.outputTimelineStyle.fillColour = juce::Colour (0x00ffcc02);
    });
    ASSERT_TRUE (window.isOpen());
    ASSERT_TRUE (window.waitForFrames());
    EXPECT_FALSE (window.spectrum->isShowingInputSpectrum());

    // A 0.5 sine's RMS level, -9.03 dB, where the curves draw it.
    SineFeeder feeder (processor, 1000.0, 0.5);
    const auto plot = window.plotArea();
    const double level = 20.0 * std::log10 (0.5 / std::sqrt (2.0));
    const double expectedY = plot.getY() + (12.0 - level) / 108.0 * plot.getHeight();

    const auto frame = window.waitForFrame ([&] (const juce::Image& f) {
        const auto top = topmost (f, plot, isBlue);
        return top.y >= 0 && std::abs (top.y - expectedY) <= 3.0;
    });

    EXPECT_NEAR (topmost (frame, plot, isBlue).y, expectedY, 3.0);
    EXPECT_EQ (countPixels (frame, plot, isYellow), 0);
    saveScreenshot (window.readComposite(), "spectrum_editor_input_level_timeline");
}

TEST (SpectrumDisplay, LevelLinesLieAtTheCurveHeightOfTheirLevel)
{
    // The brightest row near a level, over a stretch of columns (frequency lines brighten
    // every row alike).
    const auto brightestRow = [] (const juce::Image& image, int firstColumn, double around) {
        int best = -1;
        float bestBrightness = -1.0f;

        for (int y = (int) around - 6; y <= (int) around + 6; ++y)
        {
            float sum = 0.0f;
            for (int x = firstColumn; x < firstColumn + 200; ++x)
                sum += image.getPixelAt (x, y).getBrightness();

            if (sum > bestBrightness)
            {
                bestBrightness = sum;
                best = y;
            }
        }

        return best;
    };

    // The grid painted into the component layer, and drawn in the OpenGL pass.
    for (const bool inPaint : { true, false })
    {
        SCOPED_TRACE (inPaint ? "painted" : "OpenGL pass");
        CopperhazeProcessor processor;
        EditorWindow window (processor, [inPaint] (cmn::SpectrumComp& s) { s.gridInPaint = inPaint; });
        ASSERT_TRUE (window.isOpen());
        ASSERT_TRUE (window.waitForFrames());

        // Where the curves draw 0 dB and -48 dB, in the display's coordinates.
        const auto local = window.spectrum->getPlotArea();
        const double zeroDb = local.getY() + 12.0 / 108.0 * local.getHeight();
        const double minus48 = local.getY() + 60.0 / 108.0 * local.getHeight();

        juce::Image image;
        juce::Point<int> offset;

        if (inPaint)
        {
            image = window.spectrum->createComponentSnapshot (window.spectrum->getLocalBounds(), true, 1.0f);
        }
        else
        {
            image = window.readFrame();
            offset = window.spectrumArea().getPosition();
        }

        const int firstColumn = offset.x + local.getX() + 40;
        EXPECT_NEAR (brightestRow (image, firstColumn, offset.y + zeroDb), offset.y + zeroDb, 1.0);
        EXPECT_NEAR (brightestRow (image, firstColumn, offset.y + minus48), offset.y + minus48, 1.0);
    }
}

//==============================================================================
namespace
{
/** An editor whose own curves are hidden, and whose render hook draws a flat test curve. */
struct CurveFixture
{
    explicit CurveFixture (CopperhazeProcessor& p) : window (p)
    {
        if (! window.isOpen())
            return;

        for (bool input : { true, false })
        {
            window.panel->setCurveColour (input, juce::Colour (0x00ffffff));
            window.panel->setFillColour (input, juce::Colour (0x00ffffff));
        }

        draw = [this] (cmn::SpectrumComp& comp, juce::NanoVGGraphicsContext& g) {
            const auto plot = comp.getPlotArea().toFloat();
            const float y = cmn::SpectrumGrid::levelToY (-48.0, comp.getPlotArea());
            juce::Path path;
            path.startNewSubPath (plot.getX(), plot.getBottom());
            path.lineTo (plot.getX(), y);
            path.lineTo (plot.getRight(), y);
            comp.drawCurve (g, path, stroke, fill, flags.load(), 1.0f, 0.0f);
        };
        window.drawInPass = &draw;
    }

    ~CurveFixture() { window.drawInPass = nullptr; }

    juce::Image frameWith (int fillFlags)
    {
        flags = fillFlags;
        return window.readFrame();
    }

    // Declared before the window, so that the window (and the pass) is gone before they are.
    std::atomic<int> flags { 0 };
    juce::Colour stroke { 0xffff0000 }, fill { 0xff00ff00 };
    std::function<void (cmn::SpectrumComp&, juce::NanoVGGraphicsContext&)> draw;
    EditorWindow window;
};
}

TEST (SpectrumDisplay, TransparentCurvesDrawNothing)
{
    CopperhazeProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    EditorWindow window (processor);
    ASSERT_TRUE (window.isOpen());
    ASSERT_TRUE (window.waitForFrames());

    SineFeeder feeder (processor, 1000.0, 0.5);
    ASSERT_TRUE (outputPeakShows (window, window.waitForFrame ([&] (const juce::Image& f) { return outputPeakShows (window, f); })));

    // The output's colours both transparent: only the input curve remains (each analyser runs
    // on its own thread, so the input's curve may rise a little later than the output's).
    window.panel->setCurveColour (false, juce::Colour (0x00ffcc02));
    window.panel->setFillColour (false, juce::Colour (0x00ffcc02));
    const auto plot = window.plotArea();
    auto frame = window.waitForFrame ([&] (const juce::Image& f) { return countPixels (f, plot, isBlue) > 100; });
    EXPECT_EQ (countPixels (frame, plot, isYellow), 0);
    EXPECT_GT (countPixels (frame, plot, isBlue), 100);

    // Both curves transparent: the plot area is the background alone.
    window.panel->setCurveColour (true, juce::Colour (0x003e82a6));
    window.panel->setFillColour (true, juce::Colour (0x003e82a6));
    frame = window.readFrame();
    EXPECT_EQ (countPixels (frame, plot, [] (juce::Colour c) { return ! coloursMatch (c, displayBackground); }), 0);
}

TEST (SpectrumDisplay, FillFlagsChooseWhatIsFilledAroundTheCurve)
{
    CopperhazeProcessor processor;
    CurveFixture fixture (processor);
    ASSERT_TRUE (fixture.window.isOpen());
    ASSERT_TRUE (fixture.window.waitForFrames());

    const auto plot = fixture.window.plotArea();
    const auto offsetY = fixture.window.spectrumArea().getY();
    const int curveY = offsetY + (int) cmn::SpectrumGrid::levelToY (-48.0, fixture.window.spectrum->getPlotArea());
    const int zeroDbY = offsetY + (int) fixture.window.spectrum->getZeroDbY();
    const int x = plot.getCentreX();

    const auto green = [] (const juce::Image& f, int px, int py) { return (int) f.getPixelAt (px, py).getGreen(); };
    const auto isBackground = [] (const juce::Image& f, int px, int py) { return coloursMatch (f.getPixelAt (px, py), displayBackground); };

    // 0: the stroke only.
    auto frame = fixture.frameWith (0);
    EXPECT_GT (frame.getPixelAt (x, curveY).getRed(), 100) << "the stroke";
    EXPECT_TRUE (isBackground (frame, x, curveY + 10));
    EXPECT_TRUE (isBackground (frame, x, curveY - 10));

    // 10: a gradient from the curve down to the bottom of the plot area, fading out.
    frame = fixture.frameWith (10);
    EXPECT_GT (green (frame, x, curveY + 4), 200);
    EXPECT_LT (green (frame, x, plot.getBottom() - 6), 60);
    EXPECT_GT (green (frame, x, curveY + 4), green (frame, x, (curveY + plot.getBottom()) / 2));
    EXPECT_TRUE (isBackground (frame, x, curveY - 10)) << "nothing above the curve";

    // 0x10: a plain fill from the 0 dB line down to the curve; nothing above 0 dB or below the curve.
    frame = fixture.frameWith (0x10);
    EXPECT_GT (green (frame, x, zeroDbY + 6), 240);
    EXPECT_GT (green (frame, x, curveY - 6), 240);
    EXPECT_TRUE (isBackground (frame, x, zeroDbY - 6));
    EXPECT_TRUE (isBackground (frame, x, curveY + 10));

    // 0x18: the same area, fading out towards the 0 dB line. The gradient runs from the path's
    // lowest point (its start at the plot area's bottom) up to the baseline just under 0 dB.
    frame = fixture.frameWith (0x18);
    const auto expectedGreen = [&] (int y) {
        const double baseline = zeroDbY + 1.0, lowest = plot.getBottom();
        const double a = juce::jlimit (0.0, 1.0, (y + 0.5 - baseline) / (lowest - baseline));
        return 255.0 * a + displayBackground.getGreen() * (1.0 - a);
    };

    for (int y : { zeroDbY + 4, (zeroDbY + curveY) / 2, curveY - 4 })
        EXPECT_NEAR (green (frame, x, y), expectedGreen (y), 12.0) << "at " << y;

    EXPECT_TRUE (isBackground (frame, x, curveY + 10));

    saveScreenshot (fixture.frameWith (10), "spectrum_fill_flags_10");
}
