#pragma once

#include "cmn/ui/PluginLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace cmn
{
class PluginEditor;
class PluginPresetCombo;

/** The editor's top bar: the main-menu button, the preset combo box with previous, next, save,
    save-as and delete buttons, undo and redo, the A/B switch with its sync button, and an
    input-muted indicator that only the standalone host shows. It keeps the buttons' enabled and
    toggle states in step with the undo history, the A/B slots and the current preset.
    Message thread only. */
class PluginToolbar : public juce::Component,
                      public juce::ChangeListener,
                      public juce::ActionListener
{
public:
    explicit PluginToolbar (PluginEditor& editor);
    ~PluginToolbar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The undo manager or the preset combo box changed: the buttons' states follow. The
        editor's preset manager counts too, once attachPresetManager registered with it: a
        preset saved under a new name, deleted or imported changes the current preset without
        any other message. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The processor's slots may have changed outside the undo history (host automation, a
        restored state, a loaded preset): Sync and A/B follow. */
    void actionListenerCallback (const juce::String& message) override;

    /** Computes every enabled and toggle state from the processor and the preset manager. */
    void updateButtonStates();

    /** Called by the editor once it has made its preset manager (after this toolbar). */
    void attachPresetManager();

    /** The red look of the input-muted indicator. */
    class InputMutedButtonLF : public PluginLookAndFeel
    {
    public:
        void drawDrawableButton (juce::Graphics&, juce::DrawableButton&, bool highlighted, bool down) override;
    };

    /** The combo box's fixed width, centred in the bar. */
    static constexpr int comboWidth = 260;

    // Declared in the reverse order of their deletion.
    std::unique_ptr<PluginPresetCombo> presetCombo;
    std::unique_ptr<juce::DrawableButton> mainMenuButton, undoButton, redoButton, syncButton, aButton, bButton,
        prevPresetButton, nextPresetButton, deletePresetButton,
        savePresetButton, savePresetAsButton, extraButton;
    std::unique_ptr<InputMutedButtonLF> inputMutedButtonLF;
    std::unique_ptr<juce::DrawableButton> inputMutedButton;

private:
    /** An icon button with its tooltip and click action, added and shown; null when the icon
        cannot be made. */
    std::unique_ptr<juce::DrawableButton> makeButton (int iconId, const juce::String& tooltip,
                                                      std::function<void()> onClick);
    /** Runs the action after the current event, while this toolbar still exists. */
    void postClick (std::function<void (PluginToolbar&)> action);

    PluginEditor& editor;
    bool presetManagerAttached = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginToolbar)
};

} // namespace cmn
