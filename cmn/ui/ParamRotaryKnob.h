#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "cmn/ui/ParamSliderControl.h"
#include "cmn/ui/PluginLookAndFeel.h"

namespace cmn
{

/** A rotary knob bound to one parameter through JUCE's slider attachment, drawn from a film
    strip, with its value in a text box below or beside it (or, without a strip, in a floating
    value bubble). A click on a two-valued parameter flips it as one host gesture. Message
    thread only. */
class ParamRotaryKnob : public ParamSliderControl
{
public:
    class KnobSlider;

    ParamRotaryKnob (PluginProcessor& processor, juce::RangedAudioParameter& parameter,
                     std::unique_ptr<ControlImageStrip> strip);
    ~ParamRotaryKnob() override;

    /** Colour and font height of the value text box; the box is built again with them. */
    void setTextColour (juce::Colour colour);
    void setTextHeight (float height);

    void paint (juce::Graphics&) override {}
    void resized() override;

    juce::Slider& getSlider() noexcept;

    /** The film-strip frame the knob shows for its current value; -1 without a strip image. */
    int getCurrentFrame() const override;

    /** True when a range holds exactly one step, as an on/off parameter does; a range without
        a positive interval never does. */
    static bool isOneStepRange (double start, double end, double interval) noexcept;

    /** The value bubble of whichever knob shows one, or null. */
    static PopupDisplayComponent* getCurrentPopup() noexcept;

    /** Deletes the value bubble, if any. */
    static void deleteCurrentPopup();

    juce::Colour textColour { 0x00ffffff }; // transparent white: not set
    float textHeight = -1.0f;               // not set
    juce::String textSuffix;

    /** May change the slider's layout after the look-and-feel has computed it. */
    std::function<void (juce::Slider&, juce::Slider::SliderLayout&)> onSliderLayout;

private:
    juce::NormalisableRange<double> range;
    std::unique_ptr<KnobSlider> slider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamRotaryKnob)
};

//==============================================================================
/** The knob's interactive part. */
class ParamRotaryKnob::KnobSlider : public juce::Slider
{
public:
    /** Text box font, border and colours from the owner; the knob's own layout of the box. */
    class KnobSliderLookAndFeel : public PluginLookAndFeel
    {
    public:
        juce::Font getLabelFont (juce::Label& label) override;
        juce::Label* createSliderTextBox (juce::Slider& slider) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;
    };

    KnobSlider (ParamRotaryKnob& owner, juce::Slider::TextEntryBoxPosition textBoxPosition);
    ~KnobSlider() override;

    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    /** The value a typed text means (in the text box and the bubble alike); a text that reads
        as no number, such as "nan", keeps the current value. */
    double getValueFromText (const juce::String& text) override;

    /** Sets the range's start, or its end when the value is at the start, inside one gesture. */
    void toggleValue();

    ParamRotaryKnob& owner;

private:
    bool isToggleClick (const juce::MouseEvent& e);

    KnobSliderLookAndFeel knobLookAndFeel;
    bool pressWasToggle = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobSlider)
};

} // namespace cmn
