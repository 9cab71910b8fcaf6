#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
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

    /** The parameter's range as plain numbers, without its own conversion functions. */
    static juce::NormalisableRange<double> plainRangeOf (const juce::RangedAudioParameter& parameter);

    /** True when c and its parent (if any) are enabled: a control in a disabled panel is off. */
    static bool isEnabledWithParent (const juce::Component& c);

    /** Frame drawn by this base's paint; -1 draws none. */
    int frameIndex = -1;

protected:
    /** Sets a control's slider up for its parameter: the plain range, whole numbers when the
        range ends above 10, a double click or Alt-click to the default, the current value, the
        text suffix when there is one and JUCE's own value popup off; then binds the two (the
        attachment installs the parameter's full range and turns double-click-to-default on). */
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>
    bindSlider (juce::Slider& slider, const juce::RangedAudioParameter& parameter,
                const juce::NormalisableRange<double>& range, const juce::String& textSuffix);

    /** A drag, a toggle click, a double click or a typed value opens one gesture on the
        processor, which makes what it changed one undoable step; the slider nests its
        notifications (a double click inside a press), so only the outermost pair counts. */
    void sliderGestureStarted (const juce::String& parameterID);
    void sliderGestureEnded (const juce::String& parameterID);

    /** Closes the gesture of a control taken away mid-drag (the editor closed while dragging). */
    void endOpenGesture (const juce::String& parameterID);

    PluginProcessor& processor;
    std::unique_ptr<ControlImageStrip> imageStrip;

private:
    int gestureDepth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamControlBase)
};

} // namespace cmn
