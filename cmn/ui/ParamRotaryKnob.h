#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "cmn/ui/ParamControlBase.h"
#include "cmn/ui/PluginLookAndFeel.h"

namespace cmn
{

/** A rotary knob bound to one parameter through JUCE's slider attachment, drawn from a film
    strip, with its value in a text box below or beside it (or, without a strip, in a floating
    value bubble). A click on a two-valued parameter flips it as one host gesture. Message
    thread only. */
class ParamRotaryKnob : public ParamControlBase,
                        public juce::Slider::Listener
{
public:
    class KnobSlider;
    class PopupDisplayComponent;

    ParamRotaryKnob (PluginProcessor& processor, juce::RangedAudioParameter& parameter,
                     std::unique_ptr<ControlImageStrip> strip);
    ~ParamRotaryKnob() override;

    /** Colour and font height of the value text box; the box is built again with them. */
    void setTextColour (juce::Colour colour);
    void setTextHeight (float height);

    void paint (juce::Graphics&) override {}
    void resized() override;

    void sliderValueChanged (juce::Slider* changed) override;
    /** A drag, a toggle click, a double click or a typed value opens one gesture on the
        processor, which makes what it changed one undoable step. */
    void sliderDragStarted (juce::Slider* changed) override;
    void sliderDragEnded (juce::Slider* changed) override;

    /** Shows text in the value bubble, when there is one, and points it at this knob. */
    void updatePopupText (const juce::String& text);

    /** Opens the value bubble when there is none and the knob has no text box. */
    void showPopup();

    juce::Slider& getSlider() noexcept;
    const juce::String& getParameterID() const noexcept { return paramID; }

    /** The film-strip frame the knob shows for its current value; -1 without a strip image. */
    int getCurrentFrame() const;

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
    int popupHideDelayMs = 2000;
    bool popupAbove = true;

    /** May change the slider's layout after the look-and-feel has computed it. */
    std::function<void (juce::Slider&, juce::Slider::SliderLayout&)> onSliderLayout;

private:
    const juce::String paramID;
    juce::NormalisableRange<double> range;
    std::unique_ptr<KnobSlider> slider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    int gestureDepth = 0; // the slider nests its notifications (a double click inside a press)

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

    /** Sets the range's start, or its end when the value is at the start, inside one gesture. */
    void toggleValue();

    ParamRotaryKnob& owner;

private:
    bool isToggleClick (const juce::MouseEvent& e);

    KnobSliderLookAndFeel knobLookAndFeel;
    bool pressWasToggle = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobSlider)
};

//==============================================================================
/** The floating value bubble of a knob without a text box; one at a time for all knobs. */
class ParamRotaryKnob::PopupDisplayComponent : public juce::BubbleComponent,
                                               public juce::Timer
{
public:
    /** Fills the bubble with the panel colour and outlines it in orange. */
    class PopupLookAndFeel : public PluginLookAndFeel
    {
    public:
        void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                         const juce::Rectangle<float>& body) override;
    };

    PopupDisplayComponent (ParamRotaryKnob& owner, bool placeAbove, bool onDesktop);
    ~PopupDisplayComponent() override;

    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;
    bool canModalEventBeSentToComponent (const juce::Component* target) override;
    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics&, int, int) override {}
    void timerCallback() override;

private:
    PopupLookAndFeel popupLookAndFeel; // first: the font below is read from it

public:
    ParamRotaryKnob& owner;
    juce::Font font;
    juce::String text; // the last text shown
    juce::Label label;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupDisplayComponent)
};

} // namespace cmn
