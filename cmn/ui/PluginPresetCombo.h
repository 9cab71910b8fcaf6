#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{

/** The preset selector of the editor's toolbar: a combo box drawn in the frame's style, with a
    mark for a modified preset, whose popup shows the presets as a nested menu (factory folders
    as sub-menus, user presets after a separator). The preset manager fills it, loads what it
    selects, and keeps its selection and mark current. */
class PluginPresetCombo : public juce::ComboBox,
                          public juce::ChangeBroadcaster
{
public:
    explicit PluginPresetCombo (juce::Component* ownerEditor);
    ~PluginPresetCombo() override;

    /** The nested preset menu the manager fills. */
    juce::PopupMenu presetMenu;
    /** The editor the popup opens in; its preset manager takes the popup's choice. */
    juce::Component* ownerEditor;
    /** Draws the modified mark; set by the manager. */
    bool presetModified = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPresetCombo)
};

} // namespace cmn
