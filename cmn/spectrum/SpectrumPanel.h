#pragma once

#include "cmn/spectrum/SpectrumComp.h"
#include "cmn/ui/PluginPanel.h"

#include <memory>

namespace cmn
{

/** The effect editor's main panel: the input and output spectra with their axis labels, the
    level labels at the left and the frequency labels underneath. */
class SpectrumPanel : public PluginPanel
{
public:
    explicit SpectrumPanel (PluginEditor& editor);
    ~SpectrumPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Each takes the curve it sets: true for the input, false for the output. setCurveColour
        also makes the fill the same colour at alpha 0xbf. */
    void setCurveColour (bool input, juce::Colour colour);
    void setFillColour (bool input, juce::Colour colour);
    void setStrokeWidth (bool input, float width);
    void setFillFlags (bool input, int flags);

    SpectrumComp* getSpectrum() const noexcept { return spectrum.get(); }

    /** Room for the level labels at the left and the frequency labels underneath. */
    static constexpr int levelLabelWidth = 24;
    static constexpr int frequencyLabelHeight = 20;

private:
    void changeStyle (bool input, const std::function<void (CurveStyle&)>& change);
    void paintLevelLabels (juce::Graphics& g, juce::Rectangle<int> spectrumBounds, juce::Rectangle<int> plot);
    void paintFrequencyLabels (juce::Graphics& g, juce::Rectangle<int> spectrumBounds, juce::Rectangle<int> plot);

    std::unique_ptr<SpectrumComp> spectrum;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumPanel)
};

} // namespace cmn
