#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "cmn/ui/ParamControlBase.h"
#include "cmn/ui/ValueBubble.h"

namespace cmn
{

/** Base of the parameter controls that a juce::Slider drives (the rotary knob and the vertical
    slider): it listens to the control's slider, makes each drag one gesture on the processor
    and keeps the control's value bubble in the slot its kind of control shares. Message thread
    only. */
class ParamSliderControl : public ParamControlBase,
                           public juce::Slider::Listener
{
public:
    using PopupDisplayComponent = ValueBubble;

    /** bubbleSlot is where this kind of control keeps its one bubble; it outlives every control. */
    ParamSliderControl (PluginProcessor& processor, const juce::RangedAudioParameter& parameter,
                        std::unique_ptr<ControlImageStrip> strip, ValueBubble::Slot& bubbleSlot);
    ~ParamSliderControl() override;

    void sliderValueChanged (juce::Slider* changed) override;
    /** A drag, a toggle click, a double click or a typed value opens one gesture on the
        processor, which makes what it changed one undoable step. */
    void sliderDragStarted (juce::Slider* changed) override;
    void sliderDragEnded (juce::Slider* changed) override;

    /** Shows text in this kind's bubble, when this control shows it, and points it at the control. */
    void updatePopupText (const juce::String& text);

    /** Opens the bubble when there is none and the slider has no text box. */
    void showPopup();

    const juce::String& getParameterID() const noexcept { return paramID; }

    /** The film-strip frame the control shows for its slider's value; -1 without a strip image. */
    virtual int getCurrentFrame() const = 0;

    int popupHideDelayMs = 2000;
    bool popupAbove = true;

protected:
    /** The derived constructor calls it once its slider exists. */
    void listenTo (juce::Slider& slider);

    /** The derived destructor calls it before its slider goes: closes a gesture left open (the
        editor closed mid-drag), deletes this kind's bubble and stops listening. */
    void releaseSlider();

    /** A press: the bubble opens and stays while the button is down. */
    void holdPopup();

    /** A release: the bubble goes after the hide delay. */
    void letPopupGo();

    /** The slider's paint: its own look without a strip image, else the frame for its value,
        a little see-through while the pointer is over it or drags it. */
    void paintSlider (juce::Slider& slider, juce::Graphics& g) const;

    const juce::String paramID;

private:
    ValueBubble::Slot& bubbleSlot;
    juce::Slider* listenedSlider = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamSliderControl)
};

} // namespace cmn
