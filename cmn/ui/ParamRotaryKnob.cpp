#include "cmn/ui/ParamRotaryKnob.h"

#include "cmn/core/PluginProcessor.h"

#include <cmath>

namespace cmn
{

namespace
{
    /** The one value bubble of all knobs. A plain pointer: every knob deletes the bubble when it
        goes, so none is left to delete when the module unloads. */
    ValueBubble::Slot knobPopup = nullptr;

    const juce::Colour unsetTextColour { 0x00ffffff };

    /** Beside the knob when the strip's frame is moved more sideways than up or down, else
        below it; no box without a strip. */
    juce::Slider::TextEntryBoxPosition textBoxPositionFor (const ControlImageStrip* strip)
    {
        if (strip == nullptr)
            return juce::Slider::NoTextBox;

        return std::abs (strip->imageArea.getX()) > std::abs (strip->imageArea.getY()) ? juce::Slider::TextBoxRight
                                                                                       : juce::Slider::TextBoxBelow;
    }
}

//==============================================================================
ParamRotaryKnob::ParamRotaryKnob (PluginProcessor& p, juce::RangedAudioParameter& parameter,
                                  std::unique_ptr<ControlImageStrip> strip)
    : ParamSliderControl (p, parameter, std::move (strip), knobPopup),
      range (plainRangeOf (parameter))
{
    // The knob paints nothing itself (its slider does), so it never claims to be opaque.
    setOpaque (false);

    slider = std::make_unique<KnobSlider> (*this, textBoxPositionFor (imageStrip.get()));
    attachment = bindSlider (*slider, parameter, range, textSuffix);
    addAndMakeVisible (*slider);
    slider->toBack();
    listenTo (*slider);
}

ParamRotaryKnob::~ParamRotaryKnob()
{
    releaseSlider();
    slider->setLookAndFeel (nullptr);
    attachment.reset();
    slider.reset();
}

juce::Slider& ParamRotaryKnob::getSlider() noexcept
{
    return *slider;
}

void ParamRotaryKnob::setTextColour (juce::Colour colour)
{
    textColour = colour;
    slider->lookAndFeelChanged();
}

void ParamRotaryKnob::setTextHeight (float height)
{
    textHeight = height;
    slider->lookAndFeelChanged();
}

void ParamRotaryKnob::resized()
{
    slider->setBounds (getLocalBounds());
}

int ParamRotaryKnob::getCurrentFrame() const
{
    if (! hasStripImage())
        return -1;

    // The slider's own proportion, so that the range's skew shows in the picture.
    return imageStrip->getFrameForProportion (slider->valueToProportionOfLength (slider->getValue()));
}

bool ParamRotaryKnob::isOneStepRange (double start, double end, double interval) noexcept
{
    if (! (interval > 0.0))
        return false;

    // Exactly where roundToInt of the step count gives 1 (it rounds halves to the even side).
    const auto steps = (end - start) / interval;
    return steps > 0.5 && steps < 1.5;
}

ParamRotaryKnob::PopupDisplayComponent* ParamRotaryKnob::getCurrentPopup() noexcept
{
    return knobPopup;
}

void ParamRotaryKnob::deleteCurrentPopup()
{
    ValueBubble::deleteIn (knobPopup);
}

//==============================================================================
ParamRotaryKnob::KnobSlider::KnobSlider (ParamRotaryKnob& o, juce::Slider::TextEntryBoxPosition textBoxPosition)
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, textBoxPosition), owner (o)
{
    setLookAndFeel (&knobLookAndFeel);
    setOpaque (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ParamRotaryKnob::KnobSlider::~KnobSlider()
{
    setLookAndFeel (nullptr);
}

bool ParamRotaryKnob::KnobSlider::isToggleClick (const juce::MouseEvent& e)
{
    return isEnabledWithParent (*this) && e.getNumberOfClicks() < 2 && isOneStepRange (getMinimum(), getMaximum(), getInterval());
}

void ParamRotaryKnob::KnobSlider::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
}

void ParamRotaryKnob::KnobSlider::mouseDown (const juce::MouseEvent& e)
{
    deleteCurrentPopup();
    pressWasToggle = isToggleClick (e);

    if (pressWasToggle)
    {
        // After this event, so the click completes before the value and the host hear of it.
        juce::Component::SafePointer<KnobSlider> safeThis (this);
        juce::MessageManager::callAsync ([safeThis] {
            if (auto* s = safeThis.getComponent())
                s->toggleValue();
        });
    }
    else
    {
        juce::Slider::mouseDown (e);
    }

    owner.holdPopup();
}

void ParamRotaryKnob::KnobSlider::mouseDrag (const juce::MouseEvent& e)
{
    // A toggle press opened no drag; the slider's drag state may still be an earlier press's.
    if (! pressWasToggle)
        juce::Slider::mouseDrag (e);
}

void ParamRotaryKnob::KnobSlider::mouseUp (const juce::MouseEvent& e)
{
    if (! pressWasToggle)
        juce::Slider::mouseUp (e);

    pressWasToggle = false;
    owner.letPopupGo();
}

void ParamRotaryKnob::KnobSlider::toggleValue()
{
    const auto start = getMinimum();
    const auto end = getMaximum();

    const juce::Slider::ScopedDragNotification gesture (*this);
    setValue (getValue() != start ? start : end, juce::sendNotificationSync);
}

double ParamRotaryKnob::KnobSlider::getValueFromText (const juce::String& text)
{
    // The parameter's text reader turns "nan" into NaN, which the slider would hold: its range
    // cannot clamp it, and its value never equals itself.
    const auto value = juce::Slider::getValueFromText (text);
    return std::isfinite (value) ? value : getValue();
}

void ParamRotaryKnob::KnobSlider::paint (juce::Graphics& g)
{
    owner.paintSlider (*this, g);
}

//==============================================================================
juce::Font ParamRotaryKnob::KnobSlider::KnobSliderLookAndFeel::getLabelFont (juce::Label& label)
{
    return label.getFont();
}

juce::Label* ParamRotaryKnob::KnobSlider::KnobSliderLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* box = PluginLookAndFeel::createSliderTextBox (slider);
    box->setFont (font);

    if (! box->getBorderSize().isEmpty())
    {
        box->setBorderSize ({});
        box->repaint();
    }

    box->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    box->setColour (juce::Label::outlineWhenEditingColourId, outlineColour);

    if (auto* knobSlider = dynamic_cast<KnobSlider*> (&slider))
    {
        if (knobSlider->owner.textColour != unsetTextColour)
            box->setColour (juce::Label::textColourId, knobSlider->owner.textColour);

        if (knobSlider->owner.textHeight > 0.0f)
            box->setFont (font.withHeight (knobSlider->owner.textHeight));

        box->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    return box;
}

juce::Slider::SliderLayout ParamRotaryKnob::KnobSlider::KnobSliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    const auto position = slider.getTextBoxPosition();

    if (position == juce::Slider::NoTextBox)
        return PluginLookAndFeel::getSliderLayout (slider);

    const int W = slider.getWidth(), H = slider.getHeight();
    const int w = slider.getTextBoxWidth(), h = slider.getTextBoxHeight();
    const bool sideways = position == juce::Slider::TextBoxLeft || position == juce::Slider::TextBoxRight;

    const int boxH = juce::jmax (juce::jmin (h, H - (sideways ? 0 : 15)), 0);
    int boxW = juce::roundToInt (juce::jmax (juce::jmin (w, W - (sideways ? 30 : 0)), 0) * 0.75);

    if (sideways)
        boxW = juce::roundToInt (boxW * 0.75);

    juce::Slider::SliderLayout layout;

    if (position == juce::Slider::TextBoxLeft)
    {
        const int knobX = juce::jmin (W, boxW);
        layout.textBoxBounds = { 0, 0, boxW, boxH };
        layout.sliderBounds = { knobX, 0, W - knobX, H };
    }
    else if (position == juce::Slider::TextBoxRight)
    {
        layout.sliderBounds = { 0, 0, W, H };
        layout.textBoxBounds = { W - (W - H - boxW) / 2 - boxW, (H - boxH) / 2, boxW, boxH };
    }
    else if (position == juce::Slider::TextBoxBelow)
    {
        layout.textBoxBounds = { (W - boxW) / 2, H - boxH, boxW, boxH };
        layout.sliderBounds = { 0, 0, W, H - juce::jmin (H, boxH) };
    }
    else
    {
        layout.sliderBounds = { 0, 0, W, H };
        layout.textBoxBounds = { 0, 0, boxW, boxH };
    }

    if (auto* knobSlider = dynamic_cast<KnobSlider*> (&slider))
        if (knobSlider->owner.onSliderLayout != nullptr)
            knobSlider->owner.onSliderLayout (slider, layout);

    return layout;
}

} // namespace cmn
