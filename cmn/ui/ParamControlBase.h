#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "cmn/ui/ControlImageStrip.h"

namespace cmn
{

class PluginProcessor;

/** Base of the parameter controls: the processor whose parameter state the control is bound
    to, and the control's film strip. Opaque exactly when it has no strip. */
class ParamControlBase : public juce::Component,
                         public juce::SettableTooltipClient
{
public:
    ParamControlBase (PluginProcessor& processor, std::unique_ptr<ControlImageStrip> strip);
    ~ParamControlBase() override;

    /** Draws frameIndex of the strip into the whole control; without a strip image, or with no
        frame chosen, fills the control blue so that a missing picture is plain to see. */
    void paint (juce::Graphics& g) override;
    void resized() override {}

    PluginProcessor& getProcessor() const noexcept { return processor; }
    ControlImageStrip* getImageStrip() const noexcept { return imageStrip.get(); }

    /** True when the strip has a decoded image to draw from. */
    bool hasStripImage() const noexcept { return imageStrip != nullptr && imageStrip->hasImage(); }

    /** Frame drawn by this base's paint; -1 draws none. */
    int frameIndex = -1;

protected:
    PluginProcessor& processor;
    std::unique_ptr<ControlImageStrip> imageStrip;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamControlBase)
};

} // namespace cmn
