/*
 * Lays out a spectrum display inside a panel and draws the axis labels in the strips left free
 * beside and below it. The strips exist only for the grids the display shows, so resized and paint
 * ask it the same questions. Labels are placed from the display's own plot area, level lines and
 * grid frequencies, which keeps them aligned with the grid. Style setters all pass through one
 * read, change and write step.
 */
#include "cmn/spectrum/SpectrumPanel.h"

#include "cmn/spectrum/SpectrumGrid.h"
#include "cmn/ui/PluginLookAndFeel.h"

namespace cmn
{

namespace
{
    const juce::Colour labelColour { 0xffc0c0c0 };
    // Serves as font height, as the height of each label box and as the distance the lowest level
    // label is raised when there is no frequency strip.
    constexpr int labelHeight = 13;
}

SpectrumPanel::SpectrumPanel (PluginEditor& editorToUse)
    : PluginPanel (editorToUse)
{
    spectrum = std::make_unique<SpectrumComp> (editorToUse);
    addAndMakeVisible (*spectrum);
    // An opaque component must cover its whole area itself, which is why paint begins with
    // fillAll; panelColour therefore has to be opaque.
    setOpaque (true);
    // Comes after the display is created, because setSize triggers resized, which returns early
    // while there is no display to position.
    setSize (250, 250);
}

SpectrumPanel::~SpectrumPanel()
{
    // reset clears the pointer before deleting the display, so a callback into this panel during
    // the deletion meets the null checks.
    spectrum.reset();
}

//==============================================================================
void SpectrumPanel::changeStyle (bool input, const std::function<void (CurveStyle&)>& change)
{
    if (spectrum == nullptr)
        return;

    // The change is made on a copy and handed back whole, so fields the callback leaves alone keep
    // their values.
    auto style = spectrum->getCurveStyle (input);
    change (style);
    spectrum->setCurveStyle (input, style);
}

// Replaces the fill as well, so a different fill colour has to be set after this call.
void SpectrumPanel::setCurveColour (bool input, juce::Colour colour)
{
    changeStyle (input, [colour] (CurveStyle& s) {
        s.strokeColour = colour;
        s.fillColour = colour.withAlpha ((juce::uint8) 0xbf);
    });
}

void SpectrumPanel::setFillColour (bool input, juce::Colour colour)
{
    changeStyle (input, [colour] (CurveStyle& s) { s.fillColour = colour; });
}

void SpectrumPanel::setStrokeWidth (bool input, float width)
{
    changeStyle (input, [width] (CurveStyle& s) { s.strokeWidth = width; });
}

void SpectrumPanel::setFillFlags (bool input, int newFlags)
{
    changeStyle (input, [newFlags] (CurveStyle& s) { s.fillFlags = newFlags; });
}

//==============================================================================
void SpectrumPanel::resized()
{
    if (spectrum == nullptr)
        return;

    // jmin keeps the display's size from going negative in a tiny panel. At 250 x 250 with both
    // grids, the display gets x 24, width 226 and height 230.
    const int left = spectrum->isShowingLevelGrid() ? juce::jmin (getWidth(), levelLabelWidth) : 0;
    const int bottom = spectrum->isShowingFrequencyGrid() ? juce::jmin (getHeight(), frequencyLabelHeight) : 0;
    spectrum->setBounds (left, 0, getWidth() - left, getHeight() - bottom);
}

void SpectrumPanel::paint (juce::Graphics& g)
{
    auto& lf = *PluginLookAndFeel::getInstance();
    g.fillAll (lf.panelColour);

    if (spectrum == nullptr)
        return;

    g.setFont (lf.font.withHeight ((float) labelHeight));
    g.setColour (labelColour.withAlpha ((juce::uint8) 0x99));

    // bounds is in the panel's coordinates but plot is in the display's, so the label painters add
    // the two offsets.
    const auto bounds = spectrum->getBounds();
    const auto plot = spectrum->getPlotArea();

    if (spectrum->isShowingLevelGrid())
        paintLevelLabels (g, bounds, plot);

    if (spectrum->isShowingFrequencyGrid())
        paintFrequencyLabels (g, bounds, plot);
}

void SpectrumPanel::paintLevelLabels (juce::Graphics& g, juce::Rectangle<int> spectrumBounds, juce::Rectangle<int> plot)
{
    const int plotTop = spectrumBounds.getY() + plot.getY();
    int lowest = plotTop + plot.getHeight();

    // Without the frequency strip the lowest label must stay inside the panel.
    if (! spectrum->isShowingFrequencyGrid())
        lowest -= labelHeight;

    for (const auto& line : spectrum->getLevelLines())
    {
        if (! SpectrumGrid::hasAxisLabel (line))
            continue;

        // line.y is in the display's coordinates, the plot area's offset included.
        int top = juce::jlimit (plotTop, plotTop + plot.getHeight(), spectrumBounds.getY() + juce::roundToInt (line.y - 6.0f));
        // The 6 pixel shift roughly centres a label on its line. With the plot starting at 3, the
        // +12 line's label would start at -3 and is held at 3 instead.
        top = juce::jmin (top, lowest);

        g.drawFittedText (line.label, spectrumBounds.getX() - levelLabelWidth, top, levelLabelWidth - 2, labelHeight,
                          juce::Justification::centredRight, 1);
    }
}

void SpectrumPanel::paintFrequencyLabels (juce::Graphics& g, juce::Rectangle<int> spectrumBounds, juce::Rectangle<int> plot)
{
    const auto& frequencies = spectrum->getGridFrequencies();
    const int plotLeft = spectrumBounds.getX() + plot.getX();

    // The last frequency (the axis' end) gets no label: it would stand outside the panel.
    for (size_t i = 0; i + 1 < frequencies.size(); ++i)
    {
        const float f = frequencies[i];
        // Subtracting 25 centres the 50 pixel box on the grid line. With the plot at 27 and 220
        // wide, 640 Hz gives x 112 and a centre of 137; 20 Hz would give 2 and is moved to the
        // display's left edge at 24.
        const int x = juce::jmax (spectrumBounds.getX(),
                                  juce::roundToInt ((float) SpectrumGrid::axisPosition (f) * (float) plot.getWidth() + (float) plotLeft - 25.0f));

        g.drawFittedText (SpectrumGrid::frequencyLabel (f), x, spectrumBounds.getBottom(), 50, labelHeight,
                          juce::Justification::centred, 1);
    }

    g.setColour (labelColour.withAlpha ((juce::uint8) 0x80));

    // Draws a one pixel baseline in the first row of the frequency strip, directly under the
    // display, which would cover anything painted higher.
    if (spectrumBounds.getWidth() > 0)
        g.fillRect (spectrumBounds.getX(), spectrumBounds.getBottom(), spectrumBounds.getWidth(), 1);
}

} // namespace cmn
