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

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** Shows presetMenu (or the box's own list when that menu is empty) inside the owner
        editor, ticked at the selection; the choice goes to the editor's preset manager. */
    void showPopup() override;
    /** The arrow keys step through the presets as the toolbar's arrows do, through the preset
        manager, so that leaving an edited preset asks first (the box's own stepping would load
        the neighbour without asking). */
    bool keyPressed (const juce::KeyPress& key) override;

    /** Ticks the items whose id is itemId and clears every other tick, sub-menus included; a
        sub-menu's own entry is ticked when itemId lies inside it. True when itemId was found. */
    static bool tickItemsWithId (int itemId, juce::PopupMenu& menu);

    /** The nested preset menu: built by presetMenuBuilder when there is one (the preset
        manager sets it), each time the popup opens. */
    juce::PopupMenu presetMenu;
    /** Fills a menu with the presets. A list of thousands is built as the popup opens rather
        than at every change of the list. */
    std::function<void (juce::PopupMenu&)> presetMenuBuilder;

    /** Builds presetMenu again with presetMenuBuilder, when there is one. */
    void rebuildPresetMenu();
    /** The editor the popup opens in; its preset manager takes the popup's choice. */
    juce::Component* ownerEditor;
    /** Draws the modified mark; set by the manager. */
    bool presetModified = false;

    /** Where the text is drawn: right of the modified mark's column. */
    static constexpr int markWidth = 20;

private:
    /** The combo box's built-in label, which holds the text; it is never shown. */
    juce::Label* getTextLabel() const;
    static void presetMenuFinished (int result, PluginPresetCombo* combo);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPresetCombo)
};

} // namespace cmn
