#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "cmn/ui/ParamControlBase.h"

namespace cmn
{

/** A two-picture switch bound to a two-valued parameter through JUCE's button attachment:
    frame 0 of its strip when off, frame 1 when on. A click flips the parameter as one undoable
    host gesture. Without a strip picture it draws nothing and still switches. Message thread
    only. */
class ParamSwitch : public ParamControlBase
{
public:
    class SwitchButton;

    ParamSwitch (PluginProcessor& processor, juce::RangedAudioParameter& parameter,
                 std::unique_ptr<ControlImageStrip> strip);
    ~ParamSwitch() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    /** The control's tooltip, also given to the button, which is what the mouse is over. */
    void setTooltip (const juce::String& newTooltip) override;

    juce::Button& getButton() noexcept;
    const juce::String& getParameterID() const noexcept { return paramID; }

private:
    const juce::String paramID;
    const juce::String parameterName; // the button's name and accessible title
    std::unique_ptr<SwitchButton> button;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamSwitch)
};

//==============================================================================
/** The switch's interactive part. */
class ParamSwitch::SwitchButton : public juce::Button
{
public:
    explicit SwitchButton (ParamSwitch& owner);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    ParamSwitch& owner;

protected:
    using juce::Button::clicked;
    /** Opens the gesture before the attachment hears of the click; onClick closes it. */
    void clicked (const juce::ModifierKeys& modifiers) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchButton)
};

} // namespace cmn
