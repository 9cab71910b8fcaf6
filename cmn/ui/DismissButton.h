#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{

/** The small cross that closes in-editor dialogs and the promotion bar; drawn with the
    look-and-feel's palette, no image. */
class DismissButton : public juce::Button
{
public:
    DismissButton();
    ~DismissButton() override = default;

    using juce::Button::clicked;
    void clicked() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    juce::Path cross;
    bool closeStyle = false;
    float pressedAlpha = 0.6f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DismissButton)
};

} // namespace cmn
