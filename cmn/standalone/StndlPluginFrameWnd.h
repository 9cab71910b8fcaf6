#pragma once

#include "cmn/standalone/StndlPluginHolder.h"
#include "cmn/ui/StndlHostLinks.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{

/** The standalone program's main window: the operating system's title bar around the effect's
    editor (shown by a StndlPluginClientWnd). It owns the holder and remembers its position in
    the holder's settings under "posX" and "posY". */
class StndlPluginFrameWnd : public juce::DocumentWindow,
                            public juce::Button::Listener,
                            public StndlFrameWndLink
{
public:
    /** deviceType: see StndlPluginHolder. */
    StndlPluginFrameWnd (const juce::String& title, juce::Colour backgroundColour, juce::PropertySet* settings,
                         const juce::String& preferredDefaultDeviceName = {},
                         const juce::Array<StndlPluginHolder::PluginInOuts>& channels = {},
                         std::unique_ptr<juce::AudioIODeviceType> deviceType = {});
    ~StndlPluginFrameWnd() override;

    void resized() override;
    void closeButtonPressed() override;

    virtual StndlPluginHolder* getPluginHolder();

    /** The options menu: audio settings, state files and a reset. Nothing in the window offers
        it (the system's title bar has no room for the button); it is kept for a later place. */
    void buttonClicked (juce::Button* button) override;
    void handleMenuResult (int result);
    void resetToDefaultState();

    /** Where the window goes at construction: the stored position kept within the display
        that holds it, else centred on the main display. */
    juce::Rectangle<int> getStoredWindowBounds() const;

    /** The rule behind getStoredWindowBounds: a window of size, at the stored position when
        there is one, on displays given by their user areas (the main display's first). */
    static juce::Rectangle<int> placeWindow (juce::Point<int> size, std::optional<juce::Point<int>> storedPosition,
                                             const juce::Array<juce::Rectangle<int>>& userAreas);

    void showAudioSettingsDialogOver (juce::Component* parent) override;

    std::unique_ptr<StndlPluginHolder> pluginHolder;
    juce::TextButton optionsButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StndlPluginFrameWnd)
};

} // namespace cmn
