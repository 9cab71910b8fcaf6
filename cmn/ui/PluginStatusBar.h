#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace cmn
{
class PluginEditor;
class HorzLevelFader;

/** The 30-pixel bar at the bottom of the editor: the input fader at the left, the output fader
    at the right and the bypass switch between them, each bound to its parameter ("in_level",
    "out_level", "bypass") both ways: host automation moves them, and what the user does with
    them reaches the host as gestures and the undo history as one step each. */
class PluginStatusBar : public juce::Component
{
public:
    class StatusBarSwitch;
    class BypassSwitch;

    explicit PluginStatusBar (PluginEditor& editor);
    ~PluginStatusBar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    HorzLevelFader& getInputFader() const noexcept { return *inputFader; }
    HorzLevelFader& getOutputFader() const noexcept { return *outputFader; }
    BypassSwitch& getBypassSwitch() const noexcept { return *bypassSwitch; }

    static constexpr juce::uint32 inputLabelColour = 0xff3e82a6;
    static constexpr juce::uint32 outputLabelColour = 0xffffcc02;

private:
    void attachSlider (const juce::String& parameterID, HorzLevelFader& fader);

    PluginEditor* editor;
    std::unique_ptr<HorzLevelFader> inputFader;
    std::unique_ptr<HorzLevelFader> outputFader;
    std::unique_ptr<BypassSwitch> bypassSwitch;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginStatusBar)
};

//==============================================================================
/** A toggle drawn as its text and, to the right of it, one of two pictures stacked in the
    embedded switch image: the upper half while off, the lower half while on. Without the
    image it is a plain toggle button. */
class PluginStatusBar::StatusBarSwitch : public juce::ToggleButton
{
public:
    explicit StatusBarSwitch (const juce::String& buttonText);

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    /** Runs when a click has toggled the switch, before its listeners (the parameter
        attachment) hear of it: the gesture's start, while the parameter still holds the old
        value. onClick follows once they have. */
    std::function<void()> onClickStarting;

    /** Null when the embedded picture cannot be decoded. */
    juce::Image switchImage;

protected:
    using juce::ToggleButton::clicked;
    void clicked (const juce::ModifierKeys& modifiers) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusBarSwitch)
};

//==============================================================================
/** The status bar's "Bypass:" switch. */
class PluginStatusBar::BypassSwitch : public StatusBarSwitch
{
public:
    BypassSwitch() : StatusBarSwitch ("Bypass:") {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BypassSwitch)
};

} // namespace cmn
