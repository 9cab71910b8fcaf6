/*
 * Draws the preset selector itself and runs its popup, while the actual loading stays with the
 * editor's preset manager. Opening the popup rebuilds the nested menu, ticks a copy of it at the
 * box's selected id and shows that copy asynchronously. The result comes back through a static
 * callback, which hands the chosen id to the manager, or to the box itself when there is none.
 * Arrow keys take the same route through the editor, so both ways of choosing reach the manager's
 * check for unsaved changes.
 */
#include "cmn/ui/PluginPresetCombo.h"

#include "cmn/ui/PluginPresetManager.h"
#include "cmn/ui/PluginEditor.h"
#include "cmn/ui/PluginLookAndFeel.h"

namespace cmn
{

namespace
{
    // Looks at the top level only, where a sub-menu entry counts as an item. An empty menu gives
    // true as well.
    bool holdsOnlySeparators (const juce::PopupMenu& menu)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                return false;

        return true;
    }
}

PluginPresetCombo::PluginPresetCombo (juce::Component* ownerEditorToUse)
    : ownerEditor (ownerEditorToUse)
{
    setOpaque (true);
}

PluginPresetCombo::~PluginPresetCombo() = default;

juce::Label* PluginPresetCombo::getTextLabel() const
{
    // The combo box keeps its label private; it is the box's only child.
    for (auto* child : getChildren())
        if (auto* textLabel = dynamic_cast<juce::Label*> (child))
            return textLabel;

    return nullptr;
}

void PluginPresetCombo::resized()
{
    // The text is drawn by paint, beside the modified mark.
    if (auto* textLabel = getTextLabel())
        textLabel->setBounds (0, 0, 0, 0);
}

void PluginPresetCombo::paint (juce::Graphics& g)
{
    auto& lf = *PluginLookAndFeel::getInstance();
    const int w = getWidth(), h = getHeight();
    // Square corners inside a property panel's choice row, rounded ones elsewhere.
    const float corner = findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;

    g.setColour (lf.backgroundColour);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, corner);

    g.setColour (lf.outlineColour);
    // The half-pixel inset keeps the one-pixel stroke inside the bounds; jmax stops a box of zero
    // width or height from giving a negative size.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, (float) w - 1.0f), juce::jmax (0.0f, (float) h - 1.0f),
                            corner, 1.0f);

    if (presetModified)
    {
        g.setColour (lf.accentColour);
        g.setFont (lf.boldFont);
        g.drawText ("*", 0, 0, markWidth, h, juce::Justification::centred, true);
    }

    auto* textLabel = getTextLabel();

    if (textLabel == nullptr || ! textLabel->isBeingEdited())
    {
        auto text = textLabel != nullptr ? textLabel->getText() : juce::String();

        if (text.isEmpty())
            text = getTextWhenNothingSelected();

        if (text.isNotEmpty())
        {
            g.setColour (lf.textColour);
            g.setFont (lf.font);
            g.drawFittedText (text, markWidth, 0, w, h, juce::Justification::centredLeft, 1, 0.0f);
        }
    }

    // For a box 200 wide and 24 high the chevron runs from (173, 10) down to (180, 15) and up to
    // (187, 10).
    const int centre = h / 2;
    juce::Path arrow;
    arrow.startNewSubPath ((float) (w - 27), (float) (centre - 2));
    arrow.lineTo ((float) (w - 20), (float) (centre + 3));
    arrow.lineTo ((float) (w - 13), (float) (centre - 2));

    g.setColour (lf.textColour.withAlpha (isEnabled() ? 0.9f : 0.2f));
    g.strokePath (arrow, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

bool PluginPresetCombo::tickItemsWithId (int itemId, juce::PopupMenu& menu)
{
    bool found = false;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();

        if (item.subMenu != nullptr)
        {
            // With ids 2 and 3 in a sub-menu and 4 beside it, asking for 3 ticks 3 and the
            // sub-menu's entry and clears 2 and 4. The loop goes on after a match so that later
            // ticks are cleared too.
            item.isTicked = tickItemsWithId (itemId, *item.subMenu);
            found = found || item.isTicked;
        }
        else if (! item.isSeparator)
        {
            // An itemId of 0 means no selection, so entries without an id must not match it.
            item.isTicked = item.itemID != 0 && item.itemID == itemId;
            found = found || item.isTicked;
        }
    }

    return found;
}

void PluginPresetCombo::rebuildPresetMenu()
{
    if (presetMenuBuilder == nullptr)
        return;

    // The builder only appends, so without the clear each opening would list the presets once
    // more.
    presetMenu.clear();
    presetMenuBuilder (presetMenu);
}

void PluginPresetCombo::showPopup()
{
    rebuildPresetMenu();

    // JUCE keeps the box's menu-active flag private: its mouse and key handlers set it before
    // they call this, so only a direct call leaves it clear.
    const bool useNestedMenu = ! holdsOnlySeparators (presetMenu);
    // A deep copy, sub-menus included: the ticks set below leave presetMenu and the box's own list
    // untouched.
    auto menu = useNestedMenu ? presetMenu : *getRootMenu();
    const int selectedId = getSelectedId();

    if (holdsOnlySeparators (menu))
    {
        // Added disabled, so the placeholder's id 1 can't come back as a choice.
        menu.addItem (1, getTextWhenNoChoicesAvailable(), false, false);
    }
    else if (useNestedMenu)
    {
        // The top level directly; below it each folder is ticked when it holds the selection.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();

            if (item.subMenu != nullptr)
                item.isTicked = tickItemsWithId (selectedId, *item.subMenu);
            else if (! item.isSeparator)
                item.isTicked = item.itemID == selectedId;
        }
    }
    else
    {
        // Walks sub-menus as well; headings have id 0 and would be ticked if nothing were
        // selected.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (auto& item = it.getItem(); item.itemID != 0)
                item.isTicked = item.itemID == selectedId;
    }

    auto& lf = getLookAndFeel();
    menu.setLookAndFeel (&lf);

    auto* textLabel = getTextLabel();
    jassert (textLabel != nullptr);
    auto options = textLabel != nullptr ? lf.getOptionsForComboBoxPopupMenu (*this, *textLabel)
                                        : juce::PopupMenu::Options().withTargetComponent (this);

    menu.showMenuAsync (options.withParentComponent (ownerEditor),
                        juce::ModalCallbackFunction::forComponent (presetMenuFinished, this));
}

bool PluginPresetCombo::keyPressed (const juce::KeyPress& key)
{
    auto* editor = dynamic_cast<PluginEditor*> (ownerEditor);

    if (editor == nullptr || editor->presetManager == nullptr)
        return juce::ComboBox::keyPressed (key);

    if (key == juce::KeyPress::upKey || key == juce::KeyPress::leftKey)
    {
        // Returning true consumes the key, so the box's own stepping doesn't run as well.
        editor->selectPreviousPreset();
        return true;
    }

    if (key == juce::KeyPress::downKey || key == juce::KeyPress::rightKey)
    {
        editor->selectNextPreset();
        return true;
    }

    return juce::ComboBox::keyPressed (key);
}

void PluginPresetCombo::presetMenuFinished (int result, PluginPresetCombo* combo)
{
    // The box was deleted while its menu was open.
    if (combo == nullptr)
        return;

    // Must come before the test for 0: a dismissed menu also has to clear the box's menu-active
    // flag.
    combo->hidePopup();

    if (result == 0)
        return;

    if (auto* editor = dynamic_cast<PluginEditor*> (combo->ownerEditor); editor != nullptr && editor->presetManager != nullptr)
        editor->presetManager->selectPreset (result);
    else
        combo->setSelectedId (result, juce::sendNotificationAsync);
}

} // namespace cmn
