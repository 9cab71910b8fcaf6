#pragma once

#include "cmn/render/NanoVGGraphicsContext.h"
#include "cmn/render/Render3DManager.h"
#include "cmn/spectrum/CurveStyle.h"
#include "cmn/spectrum/FrequencyGridLine.h"
#include "cmn/spectrum/LevelGridLine.h"
#include "cmn/spectrum/LevelMeterTimeline.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace cmn
{
class PluginEditor;
class PluginProcessor;

/** The input and output spectra of the processor's analysers as curves over a logarithmic
    20 Hz ... 20 kHz axis and a -96 ... +12 dB axis, with size-dependent grids, a legend and,
    when the analysers measure levels, a scrolling level timeline per analyser.

    Two layers: the background and the curves are drawn through NanoVG in the editor's OpenGL
    pass (render3D, OpenGL thread); the grid and the legend are painted into the component
    layer, which is composited over them. The component is opaque so that nothing behind it is
    painted over the OpenGL layer. The curves are built on the message thread, which asks for
    a frame only when one of them changed, so a steady signal (silence) costs no frames.

    The analysers are only reached through the processor's locked accessors: the processor
    replaces them whenever it is prepared, so no pointer to one is ever kept. Which curves are
    shown is decided once, at construction, from the analysers that exist then.
*/
class SpectrumComp : public juce::Component,
                     public juce::Renderer3D,
                     private juce::Timer
{
public:
    explicit SpectrumComp (PluginEditor& editor);
    ~SpectrumComp() override;

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** For derived displays; nothing to do here. */
    virtual void update() {}

    void init3D() override {}
    void render3D() override;
    void release3D() override {}

    //==============================================================================
    /** Draws a curve through NanoVG in the current pass (OpenGL thread, renderLock held: from
        render3D or the render hook). Nothing is drawn for an empty path or when both colours
        are fully transparent. */
    void drawCurve (juce::NanoVGGraphicsContext& g, const juce::Path& path, juce::Colour strokeColour,
                    juce::Colour fillColour, int fillFlags, float strokeWidth, float roundingRadius);

    //==============================================================================
    /** The style of the input (true) or output (false) spectrum curve. Message thread. */
    CurveStyle getCurveStyle (bool input) const;
    void setCurveStyle (bool input, const CurveStyle& style);

    bool isShowingLevelGrid() const noexcept { return showLevelGrid; }
    bool isShowingFrequencyGrid() const noexcept { return showFrequencyGrid; }
    bool isShowingInputSpectrum() const noexcept { return showInputSpectrum; }
    bool isShowingOutputSpectrum() const noexcept { return showOutputSpectrum; }
    bool isShowingInputTimeline() const noexcept { return showInputTimeline; }
    bool isShowingOutputTimeline() const noexcept { return showOutputTimeline; }

    /** Message thread (the grids change only in resized). */
    juce::Rectangle<int> getPlotArea() const noexcept { return plotArea; }
    float getZeroDbY() const noexcept { return zeroDbY; }
    const juce::Array<FrequencyGridLine>& getFrequencyLines() const noexcept { return frequencyLines; }
    const std::vector<float>& getGridFrequencies() const noexcept { return gridFrequencies; }

    /** A copy taken under levelLinesLock. */
    juce::Array<LevelGridLine> getLevelLines() const;

    //==============================================================================
    /** Extension points for derived or embedding code; nothing in the frame sets them. */
    std::function<void (SpectrumComp&, juce::Graphics&, const juce::Rectangle<int>& plotArea)> paintHook;
    std::function<void (SpectrumComp&, const juce::Rectangle<int>& plotArea, const juce::Range<float>& dbRange)> resizedHook;
    std::function<void (SpectrumComp&, juce::NanoVGGraphicsContext&, const juce::Rectangle<int>& plotArea)> renderHook;

    /** Set these before the display is shown: the OpenGL thread reads them. */
    bool gridInPaint = true;
    bool showLegend = true;
    float legendFontHeight = 20.0f;

    juce::Colour backgroundColour { juce::Colours::transparentBlack };
    juce::Colour levelGridColour { 0xffc0c0c0 };
    float levelLineThickness = 1.0f;
    juce::Colour frequencyGridColour { 0xffc0c0c0 };
    float frequencyLineThickness = 1.0f;

    CurveStyle inputTimelineStyle { juce::Colour (0xff3e82a6), juce::Colour (0x803e82a6), 1.0f, 10 };
    CurveStyle outputTimelineStyle { juce::Colour (0xffffcc02), juce::Colour (0x80ffcc02), 1.0f, 10 };

    /** The plot area is the component's bounds less this margin on every side. */
    static constexpr int plotMargin = 3;

private:
    std::unique_ptr<LevelMeterTimeline> createTimeline (bool input);
    void timerCallback() override;
    void updateLayout();
    bool rebuildSpectrumPaths();
    void fillGridInRender (NVGcontext* nvg);
    void paintLegend (juce::Graphics& g);
    void paintGrid (juce::Graphics& g);

    juce::Render3DManager* manager;
    bool showLevelGrid = false, showFrequencyGrid = false;
    bool showInputSpectrum = false, showOutputSpectrum = false;
    bool showInputTimeline = false, showOutputTimeline = false;
    PluginEditor* editor;
    PluginProcessor* processor;
    std::vector<float> gridFrequencies;

    juce::Array<LevelGridLine> levelLines;
    mutable juce::CriticalSection levelLinesLock;
    juce::Array<FrequencyGridLine> frequencyLines;

    // Held by resized while it replaces the layout, by the curves' swap, and by render3D for
    // its whole run.
    mutable juce::CriticalSection renderLock;
    float zeroDbY = 0.0f;
    juce::Rectangle<int> plotArea;
    juce::Rectangle<int> localBounds; // the OpenGL thread's copy of the size
    juce::Colour defaultBackgroundColour;

    juce::Path inputPath, outputPath;       // drawn by render3D, replaced under renderLock
    juce::Path newInputPath, newOutputPath; // message thread: the curves being built
    CurveStyle inputStyle { juce::Colour (0xff3e82a6), juce::Colour (0x803e82a6), 2.0f, 10 };
    CurveStyle outputStyle { juce::Colour (0xffffcc02), juce::Colour (0x80ffcc02), 2.0f, 10 };
    std::unique_ptr<LevelMeterTimeline> inputTimeline, outputTimeline;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumComp)
};

} // namespace cmn
