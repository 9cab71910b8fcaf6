#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "cmn/ui/PluginLookAndFeel.h"

namespace cmn
{

/** The floating value bubble of a film-strip control without a text box: it shows the
    control's value while the control is pressed, takes a typed value when clicked, and goes a
    while after the mouse is released. Each kind of control keeps at most one bubble in a slot
    of its own (a process-wide pointer), so a knob's and a slider's bubble can show together.
    Message thread only. */
class ValueBubble : public juce::BubbleComponent,
                    public juce::Timer
{
public:
    /** Where one kind of control keeps its one bubble; the bubble clears it when it goes. */
    using Slot = ValueBubble*;

    /** Fills the bubble with the panel colour and outlines it in orange. */
    class PopupLookAndFeel : public PluginLookAndFeel
    {
    public:
        void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                         const juce::Rectangle<float>& body) override;
    };

    /** A bubble for owner, whose value slider is slider; hideDelayMs is read each time the
        hide timer starts, so the owner may change it while the bubble shows. */
    ValueBubble (juce::Component& owner, juce::Slider& slider, const int& hideDelayMs, Slot& slot,
                 bool placeAbove, bool onDesktop);
    ~ValueBubble() override;

    /** Opens a bubble for owner when the slot is empty and the slider has no text box: beside
        the owner in its parent, or on the desktop when the owner has none. */
    static void show (Slot& slot, juce::Component& owner, juce::Slider& slider, const int& hideDelayMs,
                      bool placeAbove);

    /** Shows text in the slot's bubble, when it belongs to owner, and points it at owner. */
    static void updateText (Slot slot, const juce::Component& owner, const juce::String& text);

    /** Deletes the slot's bubble, if any. */
    static void deleteIn (Slot& slot);

    /** Starts the hide timer with the owner's delay. */
    void startHideTimer();

    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;
    bool canModalEventBeSentToComponent (const juce::Component* target) override;
    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics&, int, int) override {}
    void timerCallback() override;

private:
    PopupLookAndFeel popupLookAndFeel; // first: the font below is read from it

public:
    juce::Component& owner;
    juce::Slider& slider;
    juce::Font font;
    juce::String text; // the last text shown
    juce::Label label;

private:
    const int& hideDelayMs;
    Slot& slot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueBubble)
};

} // namespace cmn
