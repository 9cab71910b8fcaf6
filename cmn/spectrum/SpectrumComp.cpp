/*
 * Shows spectrum curves, level timelines and a grid in one component, part of it painted by JUCE
 * and part drawn by NanoVG on the OpenGL thread. The timer polls the processor, builds the curves
 * in spare paths, swaps them in under renderLock and asks the manager for a frame; render3D then
 * draws background, grid and curves under the same lock. The legend, and the grid if so chosen,
 * come from paint. Resizing lays out the plot area, grid lines and timelines and rebuilds the
 * curves. levelLinesLock guards the level lines alone, and where both locks are held renderLock is
 * taken first.
 */
#include "cmn/spectrum/SpectrumComp.h"

#include "cmn/core/PluginProcessor.h"
#include "cmn/render/NanoVGGL.h"
#include "cmn/spectrum/SpectrumGrid.h"
#include "cmn/spectrum/SpectrumPath.h"
#include "cmn/ui/PluginEditor.h"
#include "cmn/ui/PluginLookAndFeel.h"

namespace cmn
{

namespace
{
    using Analyser = FftAnalyser<float>;

    constexpr float curveCornerSize = 10.0f;
    constexpr int curveUpdateIntervalMs = 30;
    // Start value of the extent search, with the maxima starting at its negative: as long as no
    // point was noted the maximum stays below the minimum.
    constexpr float noExtent = 20000.0f;

    const juce::Range<float> dbRange { (float) SpectrumGrid::minDb, (float) SpectrumGrid::maxDb };

    NVGcolor toNanoVG (juce::Colour c)
    {
        return nvgRGBA (c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha());
    }

    // The ends are cut off before the conversion, since a byte would wrap: 1.2 would give 306 and
    // come out as 50. An alpha of 0.2 gives 51.
    juce::uint8 alphaByte (float alpha)
    {
        if (alpha <= 0.0f)
            return 0;
        if (alpha >= 1.0f)
            return 255;
        return (juce::uint8) juce::roundToInt (alpha * 255.0f);
    }

    /** Adds a JUCE path to NanoVG's current path. With a fill, each sub-path is closed down to
        the baseline so that the area between curve and baseline is filled. Returns the fill's
        bounds: the path's horizontal extent, and from the curve to the baseline vertically. */
    juce::Rectangle<float> addPathToNanoVG (NVGcontext* nvg, const juce::Path& path,
                                            juce::Rectangle<float> fillArea, int fillFlags)
    {
        const bool filled = fillFlags != 0;
        const bool baselineAtTop = (fillFlags & CurveStyle::baselineAtTop) != 0;
        const float baseline = baselineAtTop ? fillArea.getY() : fillArea.getBottom();

        float minX = noExtent, maxX = -noExtent, minY = noExtent, maxY = -noExtent;
        float lastX = 0.0f;
        bool subPathOpen = false;
        int closedSubPaths = 0;

        // Records end points and leaves control points out, so the bounds are close to the curve
        // rather than exact; drawCurve uses them to place the gradient and to skip empty fills.
        const auto note = [&] (float x, float y) {
            minX = juce::jmin (minX, x);
            maxX = juce::jmax (maxX, x);
            minY = juce::jmin (minY, y);
            maxY = juce::jmax (maxY, y);
            lastX = x;
        };

        // An open sub-path that is filled is closed along the baseline.
        const auto closeToBaseline = [&] {
            // Together with the start on the baseline this makes a closed outline: a curve from
            // (10, 50) to (300, 80) over a baseline at 200 becomes (10, 200), (10, 50), (300, 80),
            // (300, 200).
            if (filled && subPathOpen)
            {
                nvgLineTo (nvg, lastX, baseline);
                nvgClosePath (nvg);
            }

            subPathOpen = false;
        };

        nvgBeginPath (nvg);

        for (juce::Path::Iterator it (path); it.next();)
        {
            switch (it.elementType)
            {
                case juce::Path::Iterator::startNewSubPath:
                    // A new sub-path ends the one before, which has to be closed first, while
                    // lastX still belongs to it.
                    closeToBaseline();

                    if (filled)
                    {
                        nvgMoveTo (nvg, it.x1, baseline);
                        nvgLineTo (nvg, it.x1, it.y1);
                    }
                    else
                    {
                        nvgMoveTo (nvg, it.x1, it.y1);
                    }

                    note (it.x1, it.y1);
                    subPathOpen = true;
                    break;

                case juce::Path::Iterator::lineTo:
                    nvgLineTo (nvg, it.x1, it.y1);
                    note (it.x1, it.y1);
                    break;

                case juce::Path::Iterator::quadraticTo:
                    nvgQuadTo (nvg, it.x1, it.y1, it.x2, it.y2);
                    note (it.x2, it.y2);
                    break;

                case juce::Path::Iterator::cubicTo:
                    nvgBezierTo (nvg, it.x1, it.y1, it.x2, it.y2, it.x3, it.y3);
                    note (it.x3, it.y3);
                    break;

                case juce::Path::Iterator::closePath:
                    nvgClosePath (nvg);
                    // Sets the winding of the sub-path just closed, so it has to come before the
                    // next move; the first closed one is solid, the second a hole, and so on by
                    // turns.
                    nvgPathWinding (nvg, closedSubPaths++ % 2 == 0 ? NVG_SOLID : NVG_HOLE);
                    subPathOpen = false;
                    break;

                default:
                    break;
            }
        }

        closeToBaseline();

        // Without any point the empty rectangle makes drawCurve leave out the fill.
        if (maxX < minX)
            return {};

        const float top = baselineAtTop ? fillArea.getY() : minY;
        const float bottom = baselineAtTop ? maxY : fillArea.getBottom();
        return { minX, top, maxX - minX, bottom - top };
    }
}

//==============================================================================
SpectrumComp::SpectrumComp (PluginEditor& editorToUse)
    : manager (editorToUse.renderManager.get()),
      editor (&editorToUse),
      processor (editorToUse.pluginProcessor),
      gridFrequencies (editorToUse.pluginProcessor->gridFrequencies),
      defaultBackgroundColour (PluginLookAndFeel::getInstance()->backgroundColour)
{
    // Decided once: an analyser that appears later (a host preparing the processor for the
    // first time) is shown only if it existed when the display was made.
    const int analyserFlags = processor->getAnalyserFlags();
    const bool hasInput = processor->getAnalyser (true) != nullptr;
    const bool hasOutput = processor->getAnalyser (false) != nullptr;
    const bool spectrum = (analyserFlags & Analyser::spectrumFlag) != 0;
    const bool level = (analyserFlags & (Analyser::levelRmsFlag | Analyser::levelPeakFlag)) != 0;

    showInputSpectrum = spectrum && hasInput;
    showOutputSpectrum = spectrum && hasOutput;
    showInputTimeline = level && hasInput;
    showOutputTimeline = level && hasOutput;
    showLevelGrid = level || spectrum;
    showFrequencyGrid = spectrum;

    if (showInputTimeline)
        inputTimeline = createTimeline (true);

    if (showOutputTimeline)
        outputTimeline = createTimeline (false);

    setOpaque (true);

    // Last, once everything render3D reads is in place.
    if (manager != nullptr)
        manager->addRenderer (this);

    // A display with just a grid, or with nothing, has nothing that moves and needs no ticks.
    if (showInputSpectrum || showOutputSpectrum || showInputTimeline || showOutputTimeline)
        startTimer (curveUpdateIntervalMs);
}

SpectrumComp::~SpectrumComp()
{
    // Stopped first, so that no tick asks the manager for a frame while the renderer is being
    // removed.
    stopTimer();

    // Returns only once the OpenGL thread is done with this component.
    if (manager != nullptr)
        manager->removeRenderer (this);
}

std::unique_ptr<LevelMeterTimeline> SpectrumComp::createTimeline (bool input)
{
    // The lambda holds the processor, not this component, so the processor must outlive the
    // timeline. It runs inside getPath, which render3D calls on the OpenGL thread with renderLock
    // held.
    auto* p = processor;
    return std::make_unique<LevelMeterTimeline> ([p, input] { return p->getAnalyserLevel (input); });
}

//==============================================================================
CurveStyle SpectrumComp::getCurveStyle (bool input) const
{
    const juce::ScopedLock sl (renderLock);
    return input ? inputStyle : outputStyle;
}

void SpectrumComp::setCurveStyle (bool input, const CurveStyle& style)
{
    {
        const juce::ScopedLock sl (renderLock);
        (input ? inputStyle : outputStyle) = style;
    }

    repaint();
}

juce::Array<LevelGridLine> SpectrumComp::getLevelLines() const
{
    // The copy is made under the lock, so a caller can walk it while a resize replaces the
    // original.
    const juce::ScopedLock sl (levelLinesLock);
    return levelLines;
}

//==============================================================================
void SpectrumComp::resized()
{
    updateLayout();

    // The stored curves were laid out for the old plot area: they follow it from the last
    // data, whether or not new data has come. The repaint of the resize brings the frame.
    rebuildSpectrumPaths();
}

void SpectrumComp::updateLayout()
{
    // Held to the end, so that render3D sees either the old layout or the new one. setArea can
    // clear a timeline's path while render3D draws from a reference to it; this lock keeps the two
    // apart. resizedHook runs with the lock held.
    const juce::ScopedLock sl (renderLock);

    localBounds = getLocalBounds();
    plotArea = localBounds.reduced (plotMargin);
    plotArea.setSize (juce::jmax (0, plotArea.getWidth()), juce::jmax (0, plotArea.getHeight()));

    for (auto* timeline : { inputTimeline.get(), outputTimeline.get() })
        if (timeline != nullptr)
            timeline->setArea (plotArea, dbRange);

    if (resizedHook)
        resizedHook (*this, plotArea, dbRange);

    zeroDbY = SpectrumGrid::levelToY (0.0, plotArea);

    {
        const juce::ScopedLock ll (levelLinesLock);
        levelLines = SpectrumGrid::buildLevelLines (plotArea);
    }

    frequencyLines = SpectrumGrid::buildFrequencyLines (plotArea, gridFrequencies);
}

//==============================================================================
void SpectrumComp::paint (juce::Graphics& g)
{
    // No background here: the OpenGL pass draws it beneath this layer.
    paintLegend (g);

    if (gridInPaint)
        paintGrid (g);

    if (paintHook)
        paintHook (*this, g, plotArea);
}

void SpectrumComp::paintLegend (juce::Graphics& g)
{
    if (! showLegend)
        return;

    g.setFont (PluginLookAndFeel::getInstance()->boldFont.withHeight (legendFontHeight));

    const auto entry = [&] (const juce::String& text, bool spectrumShown, bool timelineShown,
                            juce::Colour spectrumColour, juce::Colour timelineColour, juce::Rectangle<int> area) {
        if (! spectrumShown && ! timelineShown)
            return;

        // Where both are shown the spectrum's colour wins, as there is one entry per side.
        g.setColour (spectrumShown ? spectrumColour : timelineColour);
        g.drawFittedText (text, area, juce::Justification::topRight, 1, 0.0f);
    };

    // Eight pixels are left free on both sides: a plot 400 wide gives 384. Output's row starts 20
    // pixels below Input's, even if Input is not shown.
    const int x = plotArea.getX() + 8, width = juce::jmax (plotArea.getWidth() - 16, 0);

    entry ("Input", showInputSpectrum, showInputTimeline, inputStyle.strokeColour, inputTimelineStyle.strokeColour,
           { x, plotArea.getY() + 8, width, juce::jmax (plotArea.getHeight() - 16, 0) });
    entry ("Output", showOutputSpectrum, showOutputTimeline, outputStyle.strokeColour, outputTimelineStyle.strokeColour,
           { x, plotArea.getY() + 28, width, juce::jmax (plotArea.getHeight() - 56, 0) });
}

void SpectrumComp::paintGrid (juce::Graphics& g)
{
    const auto plot = plotArea.toFloat();

    // The lines are sorted by depth, and all lines of one depth share their colour.
    if (showFrequencyGrid)
    {
        // Below the default depth of 0, so that the first line sets the colour.
        int depth = -1;

        for (const auto& line : frequencyLines)
        {
            if (line.depth != depth)
            {
                depth = line.depth;
                g.setColour (frequencyGridColour.withAlpha (alphaByte (line.alpha)));
            }

            g.fillRect (juce::Rectangle<float> (line.x, plot.getY(), frequencyLineThickness, plot.getHeight()));
        }
    }

    if (showLevelGrid)
    {
        const juce::ScopedLock sl (levelLinesLock);
        int depth = -1;

        for (const auto& line : levelLines)
        {
            if (line.depth != depth)
            {
                depth = line.depth;
                // Level lines get three quarters of their alpha: a full 1 becomes 191 of 255.
                g.setColour (levelGridColour.withAlpha (alphaByte (line.alpha * 0.75f)));
            }

            // line.y already holds the plot area's offset: the line lies where the curves
            // draw the same level.
            g.fillRect (juce::Rectangle<float> (plot.getX(), line.y, plot.getWidth(), levelLineThickness));
        }
    }
}

//==============================================================================
void SpectrumComp::render3D()
{
    auto* g = manager != nullptr ? manager->openGLContext.nanoVGContext : nullptr;

    if (g == nullptr || g->nvg == nullptr)
        return;

    // Held for the whole pass, renderHook included: resizing, style changes and the swap of new
    // curves wait for it.
    const juce::ScopedLock sl (renderLock);
    auto* nvg = g->nvg;

    nvgBeginPath (nvg);
    nvgRect (nvg, 0.0f, 0.0f, (float) localBounds.getWidth(), (float) localBounds.getHeight());
    // A fully transparent background colour counts as not set and gives way to the default.
    nvgFillColor (nvg, toNanoVG (backgroundColour.getAlpha() == 0 ? defaultBackgroundColour : backgroundColour));
    nvgFill (nvg);

    // Drawn ahead of the scissor, so that the grid reaches the plot area's edge, and ahead of the
    // curves, so that they lie on top.
    if (! gridInPaint)
        fillGridInRender (nvg);

    g->saveState();

    if (showInputSpectrum || showOutputSpectrum || showInputTimeline || showOutputTimeline)
    {
        // Inset by the widest stroke, so that the curves' edges along the plot area's border
        // (where a curve starts, ends and closes its fill) never show.
        const float m = juce::jmax (inputStyle.strokeWidth, outputStyle.strokeWidth);
        const auto plot = plotArea.toFloat();
        nvgIntersectScissor (nvg, plot.getX() + m, plot.getY() + m,
                             juce::jmax (plot.getWidth() - 2.0f * m, 0.0f),
                             juce::jmax (plot.getHeight() - 2.0f * m, 0.0f));
    }

    // The show flags were fixed in the constructor, so the analyser's presence is asked for anew
    // in this frame.
    if (showInputSpectrum && processor->getAnalyser (true) != nullptr)
        drawCurve (*g, inputPath, inputStyle.strokeColour, inputStyle.fillColour,
                   inputStyle.fillFlags, inputStyle.strokeWidth, 0.0f);

    if (showOutputSpectrum && processor->getAnalyser (false) != nullptr)
        drawCurve (*g, outputPath, outputStyle.strokeColour, outputStyle.fillColour,
                   outputStyle.fillFlags, outputStyle.strokeWidth, 0.0f);

    const auto drawTimeline = [&] (bool shown, LevelMeterTimeline* timeline, const CurveStyle& style) {
        if (! shown || timeline == nullptr)
            return;

        // This call also samples the level, so the frames set the pace of the history: at one
        // frame per 30 ms tick and 250 pixels per second, points lie about 7.5 pixels apart. The
        // reference stays good because setArea, which can clear the path, waits for renderLock.
        const auto& path = timeline->getPath();

        if (! path.isEmpty())
            drawCurve (*g, path, style.strokeColour, style.fillColour, style.fillFlags, style.strokeWidth, 0.0f);
    };

    drawTimeline (showInputTimeline, inputTimeline.get(), inputTimelineStyle);
    drawTimeline (showOutputTimeline, outputTimeline.get(), outputTimelineStyle);

    if (renderHook)
        renderHook (*this, *g, plotArea);

    g->restoreState();
}

void SpectrumComp::timerCallback()
{
    // Every tick counts as a read, with or without a new frame: the analysers rest while no
    // display reads, and a resting one makes no frames.
    for (const bool input : { true, false })
        if ((input ? showInputSpectrum : showOutputSpectrum))
            if (const auto analyser = processor->getAnalyser (input))
                analyser->noteDisplayRead();

    // A call takes one analyser's flag at a time: two take both.
    const bool first = processor->hasNewAnalyserData();
    // Called on its own line, as inside the || it would be skipped whenever the first one returned
    // true, and the other flag would wait for the next tick.
    const bool second = processor->hasNewAnalyserData();
    bool changed = (first || second) && rebuildSpectrumPaths();

    // The timelines scroll on their own.
    changed = changed || showInputTimeline || showOutputTimeline;

    if (changed && manager != nullptr)
        manager->requestFrame();
}

bool SpectrumComp::rebuildSpectrumPaths()
{
    // Read without renderLock: the plot area is written in resized, which runs on the message
    // thread like the timer.
    const auto bounds = plotArea.toFloat();

    // Built outside renderLock, so that the OpenGL thread never waits for the analysers.
    if (showInputSpectrum)
        getAnalyserPath (*processor, newInputPath, bounds, curveCornerSize, true);

    if (showOutputSpectrum)
        getAnalyserPath (*processor, newOutputPath, bounds, curveCornerSize, false);

    // A steady signal (silence above all) gives the same curves again: no frame for those.
    const juce::ScopedLock sl (renderLock);
    // Compared before the swap, which puts the old curves into the spare paths.
    const bool changed = (showInputSpectrum && newInputPath != inputPath) || (showOutputSpectrum && newOutputPath != outputPath);

    if (showInputSpectrum)
        inputPath.swapWithPath (newInputPath);

    if (showOutputSpectrum)
        outputPath.swapWithPath (newOutputPath);

    return changed;
}

void SpectrumComp::fillGridInRender (NVGcontext* nvg)
{
    const auto plot = plotArea.toFloat();

    // One fill per run of lines of the same depth, which share their colour.
    const auto fillRuns = [nvg] (const auto& lines, auto colourOf, auto addRect) {
        // The inner loop moves i on, by at least one line as the first matches its own depth.
        // Lines of depths 0, 0, 1, 1, 1 make two fills.
        for (int i = 0; i < lines.size();)
        {
            const int depth = lines.getReference (i).depth;
            nvgBeginPath (nvg);
            nvgFillColor (nvg, toNanoVG (colourOf (lines.getReference (i))));

            for (; i < lines.size() && lines.getReference (i).depth == depth; ++i)
                addRect (lines.getReference (i));

            nvgFill (nvg);
        }
    };

    if (showFrequencyGrid)
        fillRuns (
            frequencyLines,
            [this] (const FrequencyGridLine& l) { return frequencyGridColour.withAlpha (alphaByte (l.alpha)); },
            [&] (const FrequencyGridLine& l) { nvgRect (nvg, l.x, plot.getY(), frequencyLineThickness, plot.getHeight()); });

    if (showLevelGrid)
    {
        // Taken while render3D holds renderLock, the same order as in updateLayout.
        const juce::ScopedLock sl (levelLinesLock);
        fillRuns (
            levelLines,
            [this] (const LevelGridLine& l) { return levelGridColour.withAlpha (alphaByte (l.alpha * 0.75f)); },
            [&] (const LevelGridLine& l) { nvgRect (nvg, plot.getX(), l.y, plot.getWidth(), levelLineThickness); });
    }
}

//==============================================================================
void SpectrumComp::drawCurve (juce::NanoVGGraphicsContext& g, const juce::Path& path, juce::Colour strokeColour,
                              juce::Colour fillColour, int fillFlags, float strokeWidth, float roundingRadius)
{
    auto* nvg = g.nvg;

    if (nvg == nullptr || path.isEmpty() || (strokeColour.getAlpha() == 0 && fillColour.getAlpha() == 0))
        return;

    auto fillArea = plotArea.toFloat();

    // With a plot from y 20 to 220 and 0 dB at 60, the upper 41 pixels are cut off and the area
    // runs from 61 to 220. The limit covers a 0 dB line outside the plot.
    if ((fillFlags & CurveStyle::fillToZeroDb) != 0)
    {
        // The fill hangs from the 0 dB line: the area below it, with its baseline on top.
        fillArea.removeFromTop (juce::jlimit (0.0f, fillArea.getHeight(), zeroDbY - fillArea.getY() + 1.0f));
        // addPathToNanoVG knows a top and a bottom baseline, so the flag is swapped for the one it
        // tests.
        fillFlags = (fillFlags & ~CurveStyle::fillToZeroDb) | CurveStyle::baselineAtTop;
    }

    // Has to run even without a visible fill, as the stroke uses the path it leaves in NanoVG.
    // render3D passes a radius of 0, since corner sizes are given where the curves are built.
    const auto fillBounds = roundingRadius > 0.0f
                                ? addPathToNanoVG (nvg, path.createPathWithRoundedCorners (roundingRadius), fillArea, fillFlags)
                                : addPathToNanoVG (nvg, path, fillArea, fillFlags);

    if (fillFlags != 0 && fillColour.getAlpha() != 0 && fillBounds.getWidth() > 0.0f && fillBounds.getHeight() > 0.0f)
    {
        if ((fillFlags & CurveStyle::gradientFill) != 0)
        {
            // From the fill colour at the curve to transparent at the baseline.
            const float x = fillBounds.getCentreX();
            // The gradient runs from the edge of the bounds opposite the baseline: with bounds
            // from y 50 to 200 and the baseline below, the colour is full at 50, half faded at 125
            // and gone at 200.
            const bool baselineAtTop = (fillFlags & CurveStyle::baselineAtTop) != 0;
            const float curveSide = baselineAtTop ? fillBounds.getBottom() : fillBounds.getY();
            const float baselineSide = baselineAtTop ? fillBounds.getY() : fillBounds.getBottom();
            nvgFillPaint (nvg, nvgLinearGradient (nvg, x, curveSide, x, baselineSide,
                                                  toNanoVG (fillColour), toNanoVG (fillColour.withAlpha ((juce::uint8) 0))));
        }
        else
        {
            nvgFillColor (nvg, toNanoVG (fillColour));
        }

        nvgFill (nvg);
    }

    // Strokes the same NanoVG path, so a filled curve is stroked down its sides and along the
    // baseline too.
    if (strokeWidth > 0.0f && strokeColour.getAlpha() != 0)
    {
        nvgStrokeColor (nvg, toNanoVG (strokeColour));
        nvgStrokeWidth (nvg, strokeWidth);
        nvgPathWinding (nvg, NVG_SOLID);
        nvgStroke (nvg);
    }
}

} // namespace cmn
