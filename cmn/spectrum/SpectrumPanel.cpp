#include "cmn/spectrum/SpectrumPanel.h"

namespace cmn
{

SpectrumPanel::SpectrumPanel (PluginEditor& editorToUse)
    : PluginPanel (editorToUse)
{
}

SpectrumPanel::~SpectrumPanel() = default;

void SpectrumPanel::setCurveColour (bool, juce::Colour) {}
void SpectrumPanel::setFillColour (bool, juce::Colour) {}
void SpectrumPanel::setStrokeWidth (bool, float) {}
void SpectrumPanel::setFillFlags (bool, int) {}

} // namespace cmn
