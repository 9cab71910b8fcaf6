#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "cmn/ui/ParamSliderControl.h"
#include "cmn/ui/PluginLookAndFeel.h"

namespace cmn
{

/** A vertical slider bound to one parameter through JUCE's slider attachment, drawn from a film
    strip whose frame follows the value linearly (a skewed range moves the value, not the
    picture). It has no text box: its value shows in a floating bubble while it is pressed,
    separate from the knobs' bubble. A click never toggles; dragging moves the value from where
    it was. Message thread only. */
class ParamVertSlider : public ParamSliderControl
{
public:
    class KnobSlider;

    /** textSuffix follows the value in the bubble. */
    ParamVertSlider (PluginProcessor& processor, juce::RangedAudioParameter& parameter,
                     std::unique_ptr<ControlImageStrip> strip, const juce::String& textSuffix = {});
    ~ParamVertSlider() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    juce::Slider& getSlider() noexcept;

    /** The film-strip frame for the current value; -1 without a strip image. */
    int getCurrentFrame() const override;

    /** The bubble of whichever vertical slider shows one, or null. */
    static PopupDisplayComponent* getCurrentPopup() noexcept;

    /** Deletes the vertical sliders' bubble, if any. */
    static void deleteCurrentPopup();

private:
    const juce::String parameterName; // the slider's accessible title
    const juce::String textSuffix;
    juce::NormalisableRange<double> range;
    std::unique_ptr<KnobSlider> slider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamVertSlider)
};

//==============================================================================
/** The vertical slider's interactive part. */
class ParamVertSlider::KnobSlider : public juce::Slider
{
public:
    explicit KnobSlider (ParamVertSlider& owner);
    ~KnobSlider() override;

    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    ParamVertSlider& owner;

private:
    PluginLookAndFeel sliderLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobSlider)
};

} // namespace cmn
