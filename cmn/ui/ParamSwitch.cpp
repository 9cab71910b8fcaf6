/*
 * Joins a toggle button to a parameter so that a click and the change it causes fall inside one
 * processor gesture. The order rests on JUCE's click sequence: the button's clicked runs first and
 * opens the gesture, the attachment then hears of the click as a listener and writes the
 * parameter, and onClick runs last and closes the gesture.
 */
#include "cmn/ui/ParamSwitch.h"

#include "cmn/core/PluginProcessor.h"

namespace cmn
{

ParamSwitch::ParamSwitch (PluginProcessor& p, juce::RangedAudioParameter& parameter, std::unique_ptr<ControlImageStrip> strip)
    : ParamControlBase (p, std::move (strip)),
      paramID (parameter.getParameterID()),
      parameterName (parameter.getName (64))
{
    setOpaque (false); // the button paints, the control itself nothing

    button = std::make_unique<SwitchButton> (*this);
    button->onClick = [this] { processor.endParameterGesture (paramID); };

    // Sets the button's state from the parameter and the parameter from each click.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.parameters,
                                                                                         paramID, *button);
    addAndMakeVisible (*button);
}

ParamSwitch::~ParamSwitch()
{
    // The attachment holds a reference to the button and removes itself from it as a listener, so
    // it must go first.
    attachment.reset();
    button.reset();
}

juce::Button& ParamSwitch::getButton() noexcept
{
    return *button;
}

void ParamSwitch::resized()
{
    button->setBounds (getLocalBounds());
}

void ParamSwitch::setTooltip (const juce::String& newTooltip)
{
    juce::SettableTooltipClient::setTooltip (newTooltip);
    button->setTooltip (newTooltip);
}

//==============================================================================
ParamSwitch::SwitchButton::SwitchButton (ParamSwitch& o)
    : juce::Button (o.parameterName), owner (o)
{
    // JUCE flips the state before it calls clicked, so the attachment already reads the new one.
    setClickingTogglesState (true);
    setTitle (o.parameterName);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ParamSwitch::SwitchButton::clicked (const juce::ModifierKeys& modifiers)
{
    // This must come before the listeners run, or the attachment's change would fall outside the
    // gesture.
    owner.processor.beginParameterGesture (owner.paramID);
    juce::Button::clicked (modifiers);
}

void ParamSwitch::SwitchButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    if (! owner.hasStripImage())
        return;

    g.setColour (juce::Colour (0xffc0c0c0).withAlpha ((juce::uint8) (highlighted ? 230 : 255)));
    owner.getImageStrip()->drawFrame (g, getToggleState() ? 1 : 0, getLocalBounds().toFloat());
}

} // namespace cmn
