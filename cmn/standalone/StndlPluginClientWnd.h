#pragma once

#include "cmn/ui/StndlHostLinks.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace cmn
{
class StndlPluginFrameWnd;

/** The standalone main window's content: the processor's editor, which it follows in size,
    and the input-muted state shown in the editor's toolbar. */
class StndlPluginClientWnd : public juce::Component,
                             private juce::Value::Listener,
                             private juce::ComponentListener,
                             public StndlClientWndLink
{
public:
    static constexpr int notificationHeight = 30;

    /** A strip above the editor telling that the input is muted. Nothing shows it: the editor's
        toolbar button tells instead. Its link opens the same answer as that button. */
    class NotificationArea : public juce::Component
    {
    public:
        NotificationArea();
        ~NotificationArea() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        juce::HyperlinkButton link;

    private:
        juce::Font linkFont;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationArea)
    };

    explicit StndlPluginClientWnd (StndlPluginFrameWnd& owner);
    ~StndlPluginClientWnd() override;

    /** Shows the mute state: the toolbar's input-muted button and the window's size limits. */
    void inputMutedChanged (bool newValue);

    /** The frame editor opens the audio settings over itself; any other editor simply unmutes. */
    void handleInputMutedClick() override;

    /** The editor's bounds in this component's coordinates (its transform included). */
    juce::Rectangle<int> getSizeToContainEditor() const;

    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }
    NotificationArea& getNotificationArea() noexcept { return *notificationArea; }

    void parentHierarchyChanged() override;
    void resized() override;

private:
    void valueChanged (juce::Value& value) override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    int getNotificationSpace() const;

    StndlPluginFrameWnd& owner;
    std::unique_ptr<NotificationArea> notificationArea;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Value inputMutedValue;
    bool shouldShowNotification = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StndlPluginClientWnd)
};

} // namespace cmn
