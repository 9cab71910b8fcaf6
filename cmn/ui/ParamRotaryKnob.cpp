#include "cmn/ui/ParamRotaryKnob.h"

#include "cmn/core/PluginProcessor.h"

namespace cmn
{

namespace
{
    /** The one value bubble of all knobs. A plain pointer: every knob deletes the bubble when it
        goes, so none is left to delete when the module unloads. */
    ParamRotaryKnob::PopupDisplayComponent* currentPopup = nullptr;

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

    /** The parameter's range as plain numbers, without its own conversion functions. */
    juce::NormalisableRange<double> plainRangeOf (const juce::RangedAudioParameter& parameter)
    {
        const auto& r = parameter.getNormalisableRange();
        return { (double) r.start, (double) r.end, (double) r.interval, (double) r.skew, r.symmetricSkew };
    }

    bool isEnabledWithParent (const juce::Component& c)
    {
        const auto* parent = c.getParentComponent();
        return c.isEnabled() && (parent == nullptr || parent->isEnabled());
    }
}

//==============================================================================
ParamRotaryKnob::ParamRotaryKnob (PluginProcessor& p, juce::RangedAudioParameter& parameter,
                                  std::unique_ptr<ControlImageStrip> strip)
    : ParamControlBase (p, std::move (strip)),
      paramID (parameter.getParameterID()),
      range (plainRangeOf (parameter))
{
    // The knob paints nothing itself (its slider does), so it never claims to be opaque.
    setOpaque (false);

    slider = std::make_unique<KnobSlider> (*this, textBoxPositionFor (imageStrip.get()));
    slider->setNormalisableRange (range);

    if (juce::roundToInt (range.end) > 10)
        slider->setNumDecimalPlacesToDisplay (0);

    slider->setDoubleClickReturnValue (false, range.convertFrom0to1 (parameter.getDefaultValue()),
                                       juce::ModifierKeys::altModifier);
    slider->setValue (range.convertFrom0to1 (parameter.getValue()), juce::dontSendNotification);

    if (textSuffix.isNotEmpty())
        slider->setTextValueSuffix (textSuffix);

    slider->setPopupDisplayEnabled (false, false, nullptr, 2000);

    // Installs the parameter's full range on the slider and turns double-click-to-default on.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.parameters,
                                                                                         paramID, *slider);
    addAndMakeVisible (*slider);
    slider->toBack();
    slider->addListener (this);
}

ParamRotaryKnob::~ParamRotaryKnob()
{
    // A knob taken away mid-gesture (the editor closed while dragging) still closes it.
    if (gestureDepth > 0)
        processor.endParameterGesture (paramID);

    deleteCurrentPopup();
    slider->removeListener (this);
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

void ParamRotaryKnob::sliderValueChanged (juce::Slider* changed)
{
    if (changed == slider.get())
        updatePopupText (slider->getTextFromValue (slider->getValue()));
}

void ParamRotaryKnob::sliderDragStarted (juce::Slider* changed)
{
    if (changed == slider.get() && gestureDepth++ == 0)
        processor.beginParameterGesture (paramID);
}

void ParamRotaryKnob::sliderDragEnded (juce::Slider* changed)
{
    if (changed == slider.get() && gestureDepth > 0 && --gestureDepth == 0)
        processor.endParameterGesture (paramID);
}

void ParamRotaryKnob::updatePopupText (const juce::String& text)
{
    // Only the bubble's own knob moves it: a host automating another knob leaves it alone.
    if (currentPopup == nullptr || &currentPopup->owner != this || slider == nullptr)
        return;

    currentPopup->label.setText (text, juce::dontSendNotification);
    currentPopup->text = text;
    currentPopup->setPosition (this, 0, 0);
    currentPopup->repaint();
}

void ParamRotaryKnob::showPopup()
{
    if (currentPopup != nullptr || slider == nullptr || slider->getTextBoxPosition() != juce::Slider::NoTextBox)
        return;

    auto* parent = getParentComponent();
    currentPopup = new PopupDisplayComponent (*this, popupAbove, parent == nullptr);

    if (parent == nullptr)
        currentPopup->addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks | juce::ComponentPeer::windowIgnoresKeyPresses);
    else
        parent->addChildComponent (currentPopup);

    updatePopupText (slider->getTextFromValue (slider->getValue()));
    currentPopup->setVisible (true);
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
    return currentPopup;
}

void ParamRotaryKnob::deleteCurrentPopup()
{
    delete std::exchange (currentPopup, nullptr);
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

    owner.showPopup();

    if (currentPopup != nullptr)
        currentPopup->stopTimer(); // the bubble stays while the button is down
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

    if (currentPopup != nullptr)
        currentPopup->startTimer (owner.popupHideDelayMs);
}

void ParamRotaryKnob::KnobSlider::toggleValue()
{
    const auto start = getMinimum();
    const auto end = getMaximum();

    const juce::Slider::ScopedDragNotification gesture (*this);
    setValue (getValue() != start ? start : end, juce::sendNotificationSync);
}

void ParamRotaryKnob::KnobSlider::paint (juce::Graphics& g)
{
    if (! owner.hasStripImage())
    {
        juce::Slider::paint (g);
        return;
    }

    const bool hot = isMouseOverOrDragging() && isEnabledWithParent (*this);
    g.setColour (juce::Colour (0xffc0c0c0).withAlpha ((juce::uint8) (hot ? 230 : 255)));
    owner.getImageStrip()->drawFrame (g, owner.getCurrentFrame(), getLocalBounds().toFloat());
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

//==============================================================================
ParamRotaryKnob::PopupDisplayComponent::PopupDisplayComponent (ParamRotaryKnob& o, bool placeAbove, bool onDesktop)
    : owner (o), font (popupLookAndFeel.boldFont)
{
    setInterceptsMouseClicks (false, true);

    if (onDesktop)
        setTransform (juce::AffineTransform::scale (juce::Component::getApproximateScaleFactorForComponent (&owner)));

    setAlwaysOnTop (true);
    setAllowedPlacement (placeAbove ? juce::BubbleComponent::above : juce::BubbleComponent::below);
    setLookAndFeel (&popupLookAndFeel);

    label.setBorderSize ({});
    label.setFont (font);
    label.setJustificationType (juce::Justification::centred);

    label.onEditorShow = [this] {
        stopTimer();

        if (auto* editor = label.getCurrentTextEditor())
        {
            editor->setJustification (juce::Justification::centred);
            editor->setFont (font);
            editor->setIndents (0, 0);
        }
    };

    label.onTextChange = [this] {
        auto& s = owner.getSlider();
        s.setValue (s.getValueFromText (label.getText()), juce::sendNotificationAsync);
    };

    label.onEditorHide = [this] { startTimer (owner.popupHideDelayMs); };

    // The bubble lets its label take the clicks; the label's release still reaches mouseUp, so
    // that a click on the value opens its editor.
    label.addMouseListener (this, false);
    addAndMakeVisible (label);
}

ParamRotaryKnob::PopupDisplayComponent::~PopupDisplayComponent()
{
    label.removeMouseListener (this);
    setLookAndFeel (nullptr);
}

void ParamRotaryKnob::PopupDisplayComponent::mouseUp (const juce::MouseEvent&)
{
    stopTimer();

    if (! label.isBeingEdited())
        label.showEditor();
}

void ParamRotaryKnob::PopupDisplayComponent::resized()
{
    int w = 0, h = 0;
    getContentSize (w, h);

    const int W = getWidth(), H = getHeight();
    label.setBounds ((W - w) / 2 + 4, (H - h) / 2 + 4, juce::jmax (w - 8, 0), juce::jmax (h - 8, 0));
    label.toFront (false);
}

bool ParamRotaryKnob::PopupDisplayComponent::canModalEventBeSentToComponent (const juce::Component* target)
{
    return dynamic_cast<const juce::Label*> (target) != nullptr;
}

void ParamRotaryKnob::PopupDisplayComponent::getContentSize (int& width, int& height)
{
    const auto suffix = owner.getSlider().getTextValueSuffix();
    width = (int) std::ceil (font.getStringWidthFloat ("20000" + suffix)) + 40;

    if (suffix.isNotEmpty())
        width += (int) std::ceil (font.getStringWidthFloat (suffix));

    height = (int) (font.getHeight() * 2.0f);
}

void ParamRotaryKnob::PopupDisplayComponent::timerCallback()
{
    stopTimer();
    deleteCurrentPopup(); // this bubble; nothing of it is touched after this
}

void ParamRotaryKnob::PopupDisplayComponent::PopupLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent&,
                                                                           const juce::Point<float>& tip,
                                                                           const juce::Rectangle<float>& body)
{
    juce::Path bubble;
    bubble.addBubble (body.reduced (0.5f), body.getUnion ({ tip.x, tip.y, 1.0f, 1.0f }), tip,
                      juce::jmin (15.0f, body.getWidth() * 0.2f, body.getHeight() * 0.2f), 5.0f);

    g.setColour (panelColour);
    g.fillPath (bubble);
    g.setColour (juce::Colour (0xffe28234));
    g.strokePath (bubble, juce::PathStrokeType (1.0f));
}

} // namespace cmn
