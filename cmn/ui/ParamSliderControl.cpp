/*
 * Ties one slider to the processor's gestures and to a value bubble kept in a shared slot. Once
 * listenTo has stored the slider, drag start and end open and close a gesture for paramID, and
 * value changes refresh the bubble's text. releaseSlider undoes this and has to run while the
 * slider still exists.
 */
#include "cmn/ui/ParamSliderControl.h"

namespace cmn
{

ParamSliderControl::ParamSliderControl (PluginProcessor& p, const juce::RangedAudioParameter& parameter,
                                        std::unique_ptr<ControlImageStrip> strip, ValueBubble::Slot& slot)
    : ParamControlBase (p, std::move (strip)),
      paramID (parameter.getParameterID()),
      bubbleSlot (slot)
{
}

ParamSliderControl::~ParamSliderControl()
{
    jassert (listenedSlider == nullptr); // the derived destructor calls releaseSlider
}

void ParamSliderControl::listenTo (juce::Slider& slider)
{
    listenedSlider = &slider;
    slider.addListener (this);
}

void ParamSliderControl::releaseSlider()
{
    // Closed here because no sliderDragEnded can arrive once the listener is removed.
    endOpenGesture (paramID);
    ValueBubble::deleteIn (bubbleSlot);

    if (listenedSlider != nullptr)
        listenedSlider->removeListener (this);

    listenedSlider = nullptr;
}

void ParamSliderControl::sliderValueChanged (juce::Slider* changed)
{
    // The null test matters after releaseSlider: a null argument would match the null
    // listenedSlider.
    if (changed != nullptr && changed == listenedSlider)
        updatePopupText (changed->getTextFromValue (changed->getValue()));
}

void ParamSliderControl::sliderDragStarted (juce::Slider* changed)
{
    if (changed != nullptr && changed == listenedSlider)
        sliderGestureStarted (paramID);
}

void ParamSliderControl::sliderDragEnded (juce::Slider* changed)
{
    if (changed != nullptr && changed == listenedSlider)
        sliderGestureEnded (paramID);
}

void ParamSliderControl::updatePopupText (const juce::String& text)
{
    if (listenedSlider != nullptr)
        ValueBubble::updateText (bubbleSlot, *this, text);
}

void ParamSliderControl::showPopup()
{
    if (listenedSlider != nullptr)
        ValueBubble::show (bubbleSlot, *this, *listenedSlider, popupHideDelayMs, popupAbove);
}

void ParamSliderControl::holdPopup()
{
    showPopup();

    // The slot may still be empty here, as showPopup opens nothing for a slider with a text box.
    if (bubbleSlot != nullptr)
        bubbleSlot->stopTimer();
}

void ParamSliderControl::letPopupGo()
{
    if (bubbleSlot != nullptr)
        bubbleSlot->startHideTimer();
}

void ParamSliderControl::paintSlider (juce::Slider& slider, juce::Graphics& g) const
{
    if (! hasStripImage())
    {
        // The qualified call skips the derived paint, which calls this method and would recurse
        // without end.
        slider.juce::Slider::paint (g);
        return;
    }

    // A disabled slider stays fully opaque under the pointer; otherwise 230 of 255 gives about 90
    // % opacity.
    const bool hot = slider.isMouseOverOrDragging() && isEnabledWithParent (slider);
    g.setColour (juce::Colour (0xffc0c0c0).withAlpha ((juce::uint8) (hot ? 230 : 255)));
    imageStrip->drawFrame (g, getCurrentFrame(), slider.getLocalBounds().toFloat());
}

} // namespace cmn
