#include "cmn/ui/ParamControlBase.h"

namespace cmn
{

ParamControlBase::ParamControlBase (PluginProcessor& p, std::unique_ptr<ControlImageStrip> strip)
    : processor (p), imageStrip (std::move (strip))
{
    setOpaque (imageStrip == nullptr);
}

ParamControlBase::~ParamControlBase() = default;

void ParamControlBase::paint (juce::Graphics& g)
{
    if (hasStripImage() && frameIndex >= 0)
        imageStrip->drawFrame (g, frameIndex, getLocalBounds().toFloat());
    else
        g.fillAll (juce::Colour (0xff0000ff));
}

} // namespace cmn
