/*
 * Shows a slider's value in a bubble beside its owner and lets the user type a new one. show
 * creates the bubble in a slot supplied by the caller, and updateText refreshes and repositions
 * it. Releasing the mouse on the label opens its editor, which holds off the hide timer until
 * editing ends. When the timer fires, the bubble deletes itself through the slot.
 */
#include "cmn/ui/ValueBubble.h"

namespace cmn
{

ValueBubble::ValueBubble (juce::Component& o, juce::Slider& s, const int& delayMs, Slot& ownerSlot, bool placeAbove,
                          bool onDesktop)
    : owner (o), slider (s), font (popupLookAndFeel.boldFont), hideDelayMs (delayMs), slot (ownerSlot)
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
        // The timer would otherwise delete the bubble while the user is typing.
        stopTimer();

        if (auto* editor = label.getCurrentTextEditor())
        {
            // The label makes a new editor for each edit, so these settings are applied on each
            // showing.
            editor->setJustification (juce::Justification::centred);
            editor->setFont (font);
            editor->setIndents (0, 0);
        }
    };

    label.onTextChange = [this] {
        // The slider takes the value at once, held to its range, and only the notification is
        // delayed. The text shown next is therefore the value really accepted, not the one typed.
        slider.setValue (slider.getValueFromText (label.getText()), juce::sendNotificationAsync);

        // A text that changed nothing (no number, or the value already held) still shows the value.
        updateText (this, owner, slider.getTextFromValue (slider.getValue()));
    };

    label.onEditorHide = [this] { startHideTimer(); };

    // The bubble lets its label take the clicks; the label's release still reaches mouseUp, so
    // that a click on the value opens its editor.
    label.addMouseListener (this, false);
    addAndMakeVisible (label);
}

ValueBubble::~ValueBubble()
{
    label.removeMouseListener (this);
    // The look-and-feel is a member of this bubble, so it must be detached before the members are
    // destroyed.
    setLookAndFeel (nullptr);
}

void ValueBubble::show (Slot& slot, juce::Component& owner, juce::Slider& slider, const int& hideDelayMs, bool placeAbove)
{
    // A filled slot keeps the bubble it has, and a slider with a text box of its own gets none.
    if (slot != nullptr || slider.getTextBoxPosition() != juce::Slider::NoTextBox)
        return;

    auto* parent = owner.getParentComponent();
    slot = new ValueBubble (owner, slider, hideDelayMs, slot, placeAbove, parent == nullptr);

    if (parent == nullptr)
        slot->addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks | juce::ComponentPeer::windowIgnoresKeyPresses);
    else
        parent->addChildComponent (slot);

    // Text and position are set while the bubble is still hidden, so it does not appear first in
    // the wrong place.
    updateText (slot, owner, slider.getTextFromValue (slider.getValue()));
    slot->setVisible (true);
}

void ValueBubble::updateText (Slot slot, const juce::Component& owner, const juce::String& text)
{
    // Only the bubble's own control moves it: a host automating another control leaves it alone.
    if (slot == nullptr || &slot->owner != &owner)
        return;

    slot->label.setText (text, juce::dontSendNotification);
    slot->text = text;
    // Also recomputes the bubble's size through getContentSize.
    slot->setPosition (&slot->owner, 0, 0);
    slot->repaint();
}

void ValueBubble::deleteIn (Slot& slot)
{
    // The slot is emptied before the destructor runs, so it does not point to a bubble that is
    // half destroyed.
    delete std::exchange (slot, nullptr);
}

void ValueBubble::startHideTimer()
{
    startTimer (hideDelayMs);
}

void ValueBubble::mouseUp (const juce::MouseEvent&)
{
    stopTimer();

    // A release during an edit leaves the open editor and its text alone.
    if (! label.isBeingEdited())
        label.showEditor();
}

void ValueBubble::resized()
{
    int w = 0, h = 0;
    getContentSize (w, h);

    const int W = getWidth(), H = getHeight();
    // Centres the content box and insets it by 4 on each side: content of 80 by 30 in a bubble of
    // 100 by 50 puts the label at (14, 14), 72 by 22.
    label.setBounds ((W - w) / 2 + 4, (H - h) / 2 + 4, juce::jmax (w - 8, 0), juce::jmax (h - 8, 0));
    label.toFront (false);
}

bool ValueBubble::canModalEventBeSentToComponent (const juce::Component* target)
{
    // Labels still get their events while this bubble is modal; a null target gives false.
    return dynamic_cast<const juce::Label*> (target) != nullptr;
}

void ValueBubble::getContentSize (int& width, int& height)
{
    const auto suffix = slider.getTextValueSuffix();
    // Measured from a fixed sample and the suffix, not the current text, so the bubble keeps its
    // width while the value changes.
    width = (int) std::ceil (font.getStringWidthFloat ("20000" + suffix)) + 40;

    if (suffix.isNotEmpty())
        width += (int) std::ceil (font.getStringWidthFloat (suffix));

    height = (int) (font.getHeight() * 2.0f);
}

void ValueBubble::timerCallback()
{
    stopTimer();
    deleteIn (slot); // this bubble; nothing of it is touched after this
}

void ValueBubble::PopupLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent&, const juce::Point<float>& tip,
                                                const juce::Rectangle<float>& body)
{
    juce::Path bubble;
    // The half-pixel inset keeps the one-pixel outline inside the body. The corner radius is at
    // most 15 and a fifth of either side: a body of 80 by 30 gives 6.
    bubble.addBubble (body.reduced (0.5f), body.getUnion ({ tip.x, tip.y, 1.0f, 1.0f }), tip,
                      juce::jmin (15.0f, body.getWidth() * 0.2f, body.getHeight() * 0.2f), 5.0f);

    g.setColour (panelColour);
    g.fillPath (bubble);
    g.setColour (juce::Colour (0xffe28234));
    g.strokePath (bubble, juce::PathStrokeType (1.0f));
}

} // namespace cmn
