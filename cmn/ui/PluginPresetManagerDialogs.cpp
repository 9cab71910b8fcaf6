/*
 * Builds the prompts for naming, leaving and deleting a preset, with shared helpers for the button
 * row, the question's drawing and closing the overlay. A click that confirms follows one path:
 * mark the prompt answered, ask the overlay to close, then post a lambda holding copies of what it
 * needs, because the prompt may be deleted before it runs. Presets travel as uids and become item
 * ids only at the moment of selection. In the save-as route the selection is left to a callback,
 * which acts once it is told that the save worked.
 */
#include "cmn/ui/PluginPresetManagerDialogs.h"

#include "cmn/ui/FullClientDialog.h"
#include "cmn/ui/PluginLookAndFeel.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace cmn
{

namespace
{
    constexpr int dialogMargin = 10;
    // The name prompt also subtracts this height when it places its text, so a change moves both
    // the buttons and the field above them.
    constexpr int buttonRowHeight = 24;
    // Measured from the prompt's top edge, not from the margin.
    constexpr int questionTextTop = 30;

    PluginLookAndFeel& palette()
    {
        return *PluginLookAndFeel::getInstance();
    }

    /** Buttons in the bottom row, in units of a tenth (or n-th) of the width: a gap of two
        units, then each button three units wide, one unit apart. */
    void layoutButtonRow (juce::Rectangle<int> bounds, int units, std::initializer_list<juce::Component*> buttons)
    {
        // For a prompt 180 high the row runs from y 146 to 170, one margin above the bottom edge.
        auto row = bounds.reduced (dialogMargin).removeFromBottom (buttonRowHeight);
        // The division must not see zero units, and it rounds down. A width of 400 with 10 units
        // gives 380 / 10 = 38, so the first button starts at 10 + 76 = 86 and is 114 wide, and the
        // second starts at 238.
        const int unit = juce::jmax (0, bounds.getWidth() - 2 * dialogMargin) / units;

        row.removeFromLeft (2 * unit);

        for (auto* button : buttons)
        {
            button->setBounds (row.removeFromLeft (3 * unit));
            row.removeFromLeft (unit);
        }
    }

    /** The question icon and the prompt's text above the button row. */
    void paintQuestion (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& text,
                        int maximumLines, float minimumHorizontalScale)
    {
        auto& lf = palette();
        g.fillAll (lf.backgroundColour);

        auto area = bounds;
        // The buttons reach 34 up from the bottom (margin 10 plus height 24), so taking off 40
        // leaves 6 clear above them.
        area.removeFromBottom (40);
        area = area.reduced (dialogMargin);

        const int side = juce::jmin (area.getWidth(), area.getHeight());
        // At a height of 180 the area is 120 high, so the square of side 120 shrinks by 40 on each
        // edge to a 40 by 40 icon at (50, 50).
        const auto iconArea = juce::Rectangle<int> (area.getX(), area.getY(), side, side).reduced (area.getHeight() / 3);

        g.setColour (juce::Colour (0xff00b0b9).withAlpha (0.4f));
        g.fillPath (PluginLookAndFeel::createAlertIconPath (juce::MessageBoxIconType::QuestionIcon, iconArea.toFloat(), false));

        // Starts where the icon's square ends. At a height of 180 it runs from y 30 to 110, so the
        // vertically centred text shares its middle, y 70, with the icon.
        const juce::Rectangle<int> textArea (area.getX() + side, questionTextTop, area.getWidth() - side,
                                             juce::jmax (0, area.getHeight() - 40));
        g.setColour (lf.textColour);
        g.setFont (lf.font);
        g.drawFittedText (text, textArea, juce::Justification::centredLeft, maximumLines, minimumHorizontalScale);
    }

    /** Closes the overlay that shows the prompt; the overlay then deletes the prompt. */
    void closeOverlayOf (juce::Component& prompt)
    {
        FullClientDialog::closeAsync (FullClientDialog::findParentDialog (&prompt));
    }

    // Null when the manager has no combo component or it is not a ComboBox, so callers test the
    // result before they select anything.
    juce::ComboBox* comboOf (PluginPresetManager& manager)
    {
        return dynamic_cast<juce::ComboBox*> (manager.getPresetCombo());
    }
}

//==============================================================================
PluginPresetManager::AskUserAboutPresetName::AskUserAboutPresetName (PluginPresetManager& m, const juce::String& suggestedName,
                                                                     juce::ModalComponentManager::Callback* c)
    : callback (c), manager (&m), presetName (suggestedName)
{
    // The prompt now owns the callback passed in as a raw pointer. Null is accepted: okClicked
    // tests for it before calling.
    auto& lf = palette();

    label.setText ("Enter name of the preset:", juce::dontSendNotification);
    label.setFont (lf.font);
    label.setColour (juce::Label::textColourId, lf.textColour);
    label.setJustificationType (juce::Justification::bottomLeft);
    addAndMakeVisible (label);

    nameEditor.setMultiLine (false);
    nameEditor.setBorder (juce::BorderSize<int> (0));
    nameEditor.setFont (lf.font);
    nameEditor.setColour (juce::TextEditor::backgroundColourId, lf.panelColour);
    nameEditor.setColour (juce::TextEditor::textColourId, lf.textColour);
    // A default Colour is fully transparent, so no outline is drawn, with or without focus.
    nameEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour());
    nameEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour());
    nameEditor.setJustification (juce::Justification::centredLeft);
    nameEditor.setText (presetName, false);

    // The field keeps Escape for itself; hand it on, so that it closes the overlay as it does
    // from anywhere else in the prompt.
    nameEditor.onEscapeKey = [this] {
        // Looked up at each press, since the prompt is not inside an overlay yet while this
        // constructor runs.
        if (auto* overlay = FullClientDialog::findParentDialog (this))
            overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    };
    addAndMakeVisible (nameEditor);

    // A name that cannot be saved (blank, or deeper than the list shows) cannot be confirmed.
    nameEditor.onTextChange = [this] { updateOkButton(); };

    okButton.onClick = [this] { okClicked(); };
    cancelButton.onClick = [this] { cancelClicked(); };
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);
    // The suggested name went in without a change message, so it is checked once here. Otherwise
    // Ok would start enabled even for a name that cannot be saved.
    updateOkButton();

    setSize (400, 180);
}

// checkTypedName returns the reason a name is refused, or an empty string when it is fine, so one
// value both switches the button and explains it. With the manager gone Ok stays enabled, but the
// step okClicked posts then ends without saving.
void PluginPresetManager::AskUserAboutPresetName::updateOkButton()
{
    auto* m = manager.get();
    const auto problem = m != nullptr ? m->checkTypedName (nameEditor.getText()) : juce::String();

    okButton.setEnabled (problem.isEmpty());
    okButton.setTooltip (problem);
}

// A callback still held (Cancel, Escape, a click outside) is deleted without being called.
PluginPresetManager::AskUserAboutPresetName::~AskUserAboutPresetName() = default;

void PluginPresetManager::AskUserAboutPresetName::paint (juce::Graphics& g)
{
    g.fillAll (palette().backgroundColour);
}

void PluginPresetManager::AskUserAboutPresetName::resized()
{
    layoutButtonRow (getLocalBounds(), 10, { &okButton, &cancelButton });

    const int width = juce::jmax (0, getWidth() - 2 * dialogMargin);
    const int textHeight = juce::jmax (0, getHeight() - 2 * dialogMargin - buttonRowHeight);
    const int lineHeight = juce::roundToInt (palette().font.getHeight() * 1.7f);
    const int gap = juce::jmax (0, (textHeight - 2 * lineHeight) / 4);

    juce::Rectangle<int> area (dialogMargin, dialogMargin, width, textHeight);
    area.removeFromTop (gap);
    label.setBounds (area.removeFromTop (juce::jmin (lineHeight, textHeight - 2 * gap)));
    area.removeFromTop (lineHeight / 2);
    nameEditor.setBounds (area.removeFromTop (lineHeight));
}

void PluginPresetManager::AskUserAboutPresetName::okClicked()
{
    // The enabled test must come first: a refused name then leaves answered false, and Ok still
    // works once the name is corrected.
    if (! okButton.isEnabled() || std::exchange (answered, true))
        return;

    // Copied while the prompt surely exists, as the posted step must not read the editor.
    const auto name = nameEditor.getText();

    // Shared, so that it dies with the posted step whether or not that step ever runs.
    std::shared_ptr<juce::ModalComponentManager::Callback> afterSave (callback.release());

    closeOverlayOf (*this);

    // callAsync keeps the lambda in a std::function, which has to be copyable, so a unique_ptr
    // could not be captured here.
    juce::MessageManager::callAsync ([weakManager = manager, name, afterSave] {
        auto* m = weakManager.get();

        // With the manager gone the callback is dropped without a call, which differs from a
        // failed save, where it receives 0.
        if (m == nullptr)
            return;

        const bool saved = m->savePresetWithName (name);

        if (afterSave != nullptr)
            afterSave->modalStateFinished (saved ? 1 : 0);
    });
}

void PluginPresetManager::AskUserAboutPresetName::cancelClicked()
{
    // Stops an Ok click that arrives before the overlay has closed from saving after all.
    answered = true;
    closeOverlayOf (*this);
}

//==============================================================================
PluginPresetManager::AskUserAboutSaveChanges::AskUserAboutSaveChanges (PluginEditor&, PluginPresetManager& m, int target, bool asNew)
    : manager (&m), presetCombo (m.getPresetCombo()), saveAsNew (asNew)
{
    // Kept by uid: item ids change when the list does while the question is open.
    PresetInfo info;

    // An id of 0 means no selection in a ComboBox. That, or an id no longer known, leaves
    // targetUid empty, and saving as a new preset then passes no follow-up callback.
    if (target > 0 && m.findPresetByItemId (target, info))
        targetUid = info.uid;

    yesButton.onClick = [this] { yesClicked(); };
    noButton.onClick = [this] { noClicked(); };
    cancelButton.onClick = [this] { cancelClicked(); };

    for (auto* b : { &yesButton, &noButton, &cancelButton })
        addAndMakeVisible (b);

    setSize (600, 180);
}

PluginPresetManager::AskUserAboutSaveChanges::~AskUserAboutSaveChanges() = default;

juce::String PluginPresetManager::AskUserAboutSaveChanges::getText() const
{
    return saveAsNew ? "Do you want to save changes as a new preset?" : "Do you want to save changes?";
}

void PluginPresetManager::AskUserAboutSaveChanges::paint (juce::Graphics& g)
{
    // One line is enough for these two fixed texts. A minimum scale of 0 selects JUCE's own
    // default limit for squeezing text.
    paintQuestion (g, getLocalBounds(), getText(), 1, 0.0f);
}

void PluginPresetManager::AskUserAboutSaveChanges::resized()
{
    layoutButtonRow (getLocalBounds(), 15, { &yesButton, &noButton, &cancelButton });
}

void PluginPresetManager::AskUserAboutSaveChanges::yesClicked()
{
    if (std::exchange (answered, true))
        return;

    closeOverlayOf (*this);

    juce::MessageManager::callAsync ([weakManager = manager, uid = targetUid, asNew = saveAsNew] {
        auto* m = weakManager.get();

        if (m == nullptr || comboOf (*m) == nullptr)
            return;

        if (asNew)
        {
            // Nothing is selected here: the callback goes to the target only when it receives a
            // result above 0, so a name prompt that is cancelled leaves the current preset in
            // place.
            if (uid.isEmpty())
                m->savePresetAs (nullptr);
            else
                m->savePresetAs (new SelectAfterSaveCallback (*m, uid));

            return;
        }

        // Leaving after a failed save would drop the changes the user just asked to keep.
        PresetInfo target;

        // The order matters: the lookup comes after the save, so itemId fits the list as the save
        // left it.
        if (m->savePreset() && m->findPresetByUid (uid, target))
            if (auto* combo = comboOf (*m))
                combo->setSelectedId (target.itemId, juce::sendNotificationAsync);
    });
}

void PluginPresetManager::AskUserAboutSaveChanges::noClicked()
{
    if (std::exchange (answered, true))
        return;

    closeOverlayOf (*this);

    juce::MessageManager::callAsync ([weakManager = manager, weakCombo = presetCombo, uid = targetUid] {
        auto* combo = dynamic_cast<juce::ComboBox*> (weakCombo.getComponent());
        auto* m = weakManager.get();
        PresetInfo info;

        // An id of 0 would clear the combo box instead of choosing a preset, so a preset found
        // without a usable id is skipped too.
        if (m == nullptr || combo == nullptr || ! m->findPresetByUid (uid, info) || info.itemId <= 0)
            return;

        const auto target = info.itemId;

        // Going to the preset the combo box already shows must still count as a change: that
        // is how "No" reloads the current preset and drops its changes.
        if (combo->getSelectedId() == target)
            combo->setSelectedId (-1, juce::dontSendNotification);

        // With item 5 shown and 5 as the target, the box goes from 5 to -1 silently and back to 5,
        // which sends the change. A direct call with 5 would find nothing new and send none.
        combo->setSelectedId (target, juce::sendNotificationAsync);
    });
}

void PluginPresetManager::AskUserAboutSaveChanges::cancelClicked()
{
    // Nothing is posted, so the selection and the unsaved changes stay as they are.
    answered = true;
    closeOverlayOf (*this);
}

//==============================================================================
PluginPresetManager::AskUserAboutDelete::AskUserAboutDelete (PluginEditor&, PluginPresetManager& m, const juce::String& uid)
    : manager (&m), presetUid (uid)
{
    PresetInfo info;

    // The name serves only the question's text. The deletion goes by uid, so it still hits the
    // right preset if names or the list change meanwhile.
    if (m.findPresetByUid (uid, info))
        presetName = info.name;

    okButton.onClick = [this] { okClicked(); };
    cancelButton.onClick = [this] { cancelClicked(); };
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);

    setSize (500, 180);
}

PluginPresetManager::AskUserAboutDelete::~AskUserAboutDelete() = default;

juce::String PluginPresetManager::AskUserAboutDelete::getText() const
{
    // replace does not scan the text it has just inserted, so a preset whose own name contains PRS
    // is shown unaltered.
    return juce::String ("Do you want to delete preset 'PRS'?").replace ("PRS", presetName);
}

void PluginPresetManager::AskUserAboutDelete::paint (juce::Graphics& g)
{
    // A name can be long, so the text may wrap onto a second line, and a minimum scale of 1 keeps
    // the letters from being squeezed.
    paintQuestion (g, getLocalBounds(), getText(), 2, 1.0f);
}

void PluginPresetManager::AskUserAboutDelete::resized()
{
    layoutButtonRow (getLocalBounds(), 11, { &okButton, &cancelButton });
}

void PluginPresetManager::AskUserAboutDelete::okClicked()
{
    if (std::exchange (answered, true))
        return;

    closeOverlayOf (*this);

    // deletePreset refuses a factory preset and a uid that is gone by now.
    juce::MessageManager::callAsync ([weakManager = manager, uid = presetUid] {
        if (auto* m = weakManager.get())
            m->deletePreset (uid);
    });
}

void PluginPresetManager::AskUserAboutDelete::cancelClicked()
{
    answered = true;
    closeOverlayOf (*this);
}

//==============================================================================
PluginPresetManager::SelectAfterSaveCallback::SelectAfterSaveCallback (PluginPresetManager& m, const juce::String& u)
    : manager (&m), uid (u)
{
}

// The name prompt sends 1 for a written preset and 0 for a failed one, so a failed save does not
// move the selection away from the unsaved changes.
void PluginPresetManager::SelectAfterSaveCallback::modalStateFinished (int result)
{
    auto* m = manager.get();

    if (result <= 0 || m == nullptr)
        return;

    PresetInfo info;

    // The target may have vanished while the name was being typed; the selection then stays where
    // the save left it.
    if (m->findPresetByUid (uid, info))
        if (auto* combo = comboOf (*m))
            combo->setSelectedId (info.itemId, juce::sendNotificationAsync);
}

} // namespace cmn
