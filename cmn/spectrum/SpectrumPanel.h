#pragma once

#include "cmn/ui/PluginPanel.h"

namespace cmn
{

/** The effect editor's main panel: the input and output spectra with their axis labels. */
class SpectrumPanel : public PluginPanel
{
public:
    explicit SpectrumPanel (PluginEditor& editor);
    ~SpectrumPanel() override;

    /** Each takes the curve it sets: true for the input, false for the output. */
    void setCurveColour (bool input, juce::Colour colour);
    void setFillColour (bool input, juce::Colour colour);
    void setStrokeWidth (bool input, float width);
    void setFillFlags (bool input, int flags);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumPanel)
};

} // namespace cmn
