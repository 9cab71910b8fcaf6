/*
 * Places icon buttons around a centred preset combo box and passes their clicks to the processor,
 * the editor or the preset manager. Clicks do not refresh the buttons directly: the undo manager,
 * combo box, preset manager and processor send messages, and these lead to updateButtonStates(),
 * which reads everything afresh. Buttons made by makeButton() are null when their icon is missing,
 * so each use of them checks first. The preset manager may appear after the toolbar, and
 * attachPresetManager() must then be called for its changes to be heard.
 */
#include "cmn/ui/PluginToolbar.h"

#include "cmn/ui/PluginPresetManager.h"
#include "cmn/core/PluginProcessor.h"
#include "cmn/ui/BinResManager.h"
#include "cmn/ui/IconButtons.h"
#include "cmn/ui/PluginEditor.h"
#include "cmn/ui/PluginPresetCombo.h"
#include "cmn/ui/PluginSidePanel.h"
#include "cmn/ui/StndlHostLinks.h"

namespace cmn
{

namespace
{
    // The numbers are the keys passed to BinResManager to look up the icons, so they must stay
    // equal to the resource numbers.
    enum IconId
    {
        stateAIcon = 64014,
        stateBIcon = 64015,
        syncIcon = 64016,
        deleteIcon = 64017,
        inputMutedIcon = 64019,
        menuIcon = 64020,
        previousIcon = 64022,
        nextIcon = 64023,
        redoIcon = 64027,
        saveIcon = 64028,
        saveAsIcon = 64029,
        undoIcon = 64030
    };

    // Together with the 4 pixels resized() takes off the height, this leaves 2 pixels free above
    // and below the buttons.
    constexpr int buttonTop = 2;
    constexpr int arrowButtonWidth = 30;
    constexpr int comboGap = 4;
    constexpr int mainMenuEdgeIndent = 7;

    /** Hands out widths from one end of a strip, never more than is left of it. */
    class Strip
    {
    public:
        // Keeps start at or before end, so a strip whose limits cross, as in a very narrow
        // toolbar, is empty and hands out zero widths.
        Strip (int startX, int endX, int height) : start (startX), end (juce::jmax (startX, endX)), h (height) {}

        juce::Rectangle<int> takeFromLeft (int width)
        {
            // With 20 pixels left, a request for 30 gets 20 and the following ones get 0, so late
            // buttons shrink away instead of overlapping their neighbours.
            const int taken = juce::jlimit (0, end - start, width);
            start += taken;
            return { start - taken, buttonTop, taken, h };
        }

        juce::Rectangle<int> takeFromRight (int width)
        {
            const int taken = juce::jlimit (0, end - start, width);
            end -= taken;
            return { end, buttonTop, taken, h };
        }

        /** A strip of the given width (or all that is left) centred in what is left. */
        Strip centred (int width) const
        {
            // Works on a copy and leaves this strip as it was. From 36 to 346 with a width of 195,
            // the result runs from 93 to 288.
            const int taken = juce::jlimit (0, end - start, width);
            const int x = start + (end - start - taken) / 2;
            return { x, x + taken, h };
        }

        int getStart() const noexcept { return start; }
        int getEnd() const noexcept { return end; }

    private:
        int start, end, h;
    };

    // The rectangle is taken from the strip before this call, so a missing button leaves its space
    // empty and the others stay where they are.
    void setBoundsIfThere (juce::Component* c, juce::Rectangle<int> r)
    {
        if (c != nullptr)
            c->setBounds (r);
    }
}

//==============================================================================
PluginToolbar::PluginToolbar (PluginEditor& editorToUse)
    : editor (editorToUse)
{
    setOpaque (true);

    // Not made through makeButton(), and resized() uses it without a null check.
    mainMenuButton = createIconButton (menuIcon);
    addAndMakeVisible (*mainMenuButton);
    mainMenuButton->onClick = [this] {
        if (auto* panel = editor.getSidePanel())
            panel->setShown (true);
    };

    auto& processor = *editor.pluginProcessor;

    // These handlers keep a reference to the processor, which must therefore outlive the buttons.
    undoButton = makeButton (undoIcon, "Undo", [&processor] { processor.undo(); });
    redoButton = makeButton (redoIcon, "Redo", [&processor] { processor.redo(); });

    savePresetButton = makeButton (saveIcon, "Save preset", [this] {
        postClick ([] (PluginToolbar& t) {
            if (t.editor.presetManager != nullptr)
                t.editor.presetManager->savePreset();
        });
    });

    savePresetAsButton = makeButton (saveAsIcon, "Save preset as", [this] {
        postClick ([] (PluginToolbar& t) {
            if (t.editor.presetManager != nullptr)
                t.editor.presetManager->savePresetAs (nullptr);
        });
    });

    // Compares again at the click, since the enabled state is only as fresh as the last
    // updateButtonStates().
    syncButton = makeButton (syncIcon, "Sync settings between two plug-in states", [&processor] {
        if (! processor.areABStatesEqual())
            processor.syncABStates();
    });

    // The handler reaches the button through this, because aButton is assigned only after
    // makeButton() has returned.
    aButton = makeButton (stateAIcon, "Switch between two plug-in states", [this, &processor] {
        if (! aButton->getToggleState())
            processor.switchToAState();
    });

    bButton = makeButton (stateBIcon, "Switch between two plug-in states", [this, &processor] {
        if (! bButton->getToggleState())
            processor.switchToBState();
    });

    prevPresetButton = makeButton (previousIcon, "Previous preset", [this] { editor.selectPreviousPreset(); });
    nextPresetButton = makeButton (nextIcon, "Next preset", [this] { editor.selectNextPreset(); });
    deletePresetButton = makeButton (deleteIcon, "Delete preset", [this] {
        postClick ([] (PluginToolbar& t) { t.editor.deleteCurrentPreset(); });
    });

    const juce::Colour white (0xffffffff);
    inputMutedButton = createIconButton (inputMutedIcon, white, white, white, white, white);
    inputMutedButton->setTooltip ("Audio input is muted to avoid feedback loop...");
    inputMutedButton->onClick = [this] {
        // Only the standalone program's content window answers; inside a plug-in host there
        // is none.
        postClick ([] (PluginToolbar& t) {
            if (auto* client = t.findParentComponentOfClass<StndlClientWndLink>())
                client->handleInputMutedClick();
        });
    };
    // Starts hidden, and resized() gives it bounds only while it is visible, so showing it must be
    // followed by a new layout.
    addChildComponent (*inputMutedButton);
    inputMutedButtonLF = std::make_unique<InputMutedButtonLF>();
    // The button does not own its look-and-feel; the destructor detaches it before the object is
    // deleted.
    inputMutedButton->setLookAndFeel (inputMutedButtonLF.get());

    presetCombo = std::make_unique<PluginPresetCombo> (&editor);
    presetCombo->addChangeListener (this);
    addAndMakeVisible (*presetCombo);
    processor.getUndoManager().addChangeListener (this);
    processor.addActionListener (this);

    // Nothing may look wrong before the first change message arrives.
    updateButtonStates();
}

PluginToolbar::~PluginToolbar()
{
    // The broadcasters keep plain pointers to their listeners, so the toolbar signs off before any
    // of its parts are destroyed.
    editor.pluginProcessor->removeActionListener (this);
    editor.pluginProcessor->getUndoManager().removeChangeListener (this);
    presetCombo->removeChangeListener (this);

    // The flag tells whether the toolbar ever registered; the null check covers a manager that is
    // already gone.
    if (presetManagerAttached && editor.presetManager != nullptr)
        editor.presetManager->removeChangeListener (this);

    // Order matters here: detach the look-and-feel, delete the button, then delete the
    // look-and-feel.
    inputMutedButton->setLookAndFeel (nullptr);
    inputMutedButton.reset();
    inputMutedButtonLF.reset();
    extraButton.reset();
    savePresetAsButton.reset();
    savePresetButton.reset();
    deletePresetButton.reset();
    nextPresetButton.reset();
    prevPresetButton.reset();
    bButton.reset();
    aButton.reset();
    syncButton.reset();
    redoButton.reset();
    undoButton.reset();
    mainMenuButton.reset();
    presetCombo.reset();
}

// The caller must keep the returned pointer: addAndMakeVisible() does not take ownership, and a
// button that is destroyed removes itself from the toolbar.
std::unique_ptr<juce::DrawableButton> PluginToolbar::makeButton (int iconId, const juce::String& tooltip,
                                                                 std::function<void()> onClick)
{
    if (BinResManager::getDrawable (iconId) == nullptr)
        return {};

    auto button = createIconButton (iconId);
    button->setTooltip (tooltip);
    button->onClick = std::move (onClick);
    addAndMakeVisible (*button);
    return button;
}

void PluginToolbar::postClick (std::function<void (PluginToolbar&)> action)
{
    // Dialogs and saves run after the click: the button must not be inside its own handler
    // when a dialog takes over or a refresh rebuilds the combo box.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<PluginToolbar> (this), action] {
        // The pointer turns null if the toolbar is deleted before the message arrives, and the
        // action is then dropped. Actions receive the toolbar as an argument so that they need not
        // capture this.
        if (safeThis != nullptr)
            action (*safeThis);
    });
}

// May be called repeatedly: it registers once, and a call made before the manager exists only
// refreshes the buttons, leaving a later call free to register.
void PluginToolbar::attachPresetManager()
{
    if (editor.presetManager != nullptr && ! presetManagerAttached)
    {
        editor.presetManager->addChangeListener (this);
        presetManagerAttached = true;
    }

    updateButtonStates();
}

//==============================================================================
void PluginToolbar::paint (juce::Graphics& g)
{
    g.fillAll (PluginLookAndFeel::getInstance()->toolbarColour);
}

void PluginToolbar::resized()
{
    // The numbers below assume a toolbar 1200 wide and 34 high and a comboWidth of 200, which
    // makes h 30 and the working area 6 to 1194.
    const int h = juce::jmax (getHeight() - 4, 0);
    const int workStart = 6;
    const int workWidth = juce::jmax (getWidth() - 12, 0);
    const int workEnd = workStart + workWidth;

    // Centred on the whole working area, whatever the buttons around it need.
    const juce::Rectangle<int> combo ((workWidth - comboWidth) / 2 + workStart, buttonTop, comboWidth, h);
    // Spans 500 to 700 in the example. It is not clipped to the working area; if it is wider than
    // that, the strips beside it come out empty.
    presetCombo->setBounds (combo);

    // Setting the indent makes the button repaint and lay out its image again, so it is skipped
    // when nothing changes.
    if (mainMenuButton->getEdgeIndent() != mainMenuEdgeIndent)
        mainMenuButton->setEdgeIndent (mainMenuEdgeIndent);

    const int menuWidth = juce::jmin (workWidth, arrowButtonWidth);
    mainMenuButton->setBounds (workStart, buttonTop, menuWidth, h);

    // Left of the combo box, from the combo box outwards.
    Strip left (workStart + menuWidth, combo.getX(), h);
    // The left strip runs from 36 to 500; after the gap, the previous button gets 466 to 496.
    left.takeFromRight (comboGap);
    setBoundsIfThere (prevPresetButton.get(), left.takeFromRight (arrowButtonWidth));

    // Unlike a missing arrow button, a missing sync button gives up its space and its gap, and the
    // A and B buttons move right.
    if (syncButton != nullptr)
    {
        left.takeFromRight (h / 2);
        syncButton->setBounds (left.takeFromRight (h));
    }

    if (aButton != nullptr || bButton != nullptr)
    {
        // Taking from the right puts B at 376 to 406 and then A at 346 to 376, so they read A, B
        // without a gap.
        left.takeFromRight (h / 2);
        if (bButton != nullptr)
            bButton->setBounds (left.takeFromRight (h));
        if (aButton != nullptr)
            aButton->setBounds (left.takeFromRight (h));
    }

    // The remaining 36 to 346 holds a group of 195 from 93 to 288: save at 93, save as at 143, and
    // the undo pair in what follows.
    auto group = left.centred (juce::roundToInt (6.5 * h));
    setBoundsIfThere (savePresetButton.get(), group.takeFromLeft (h));
    group.takeFromLeft (2 * h / 3);
    setBoundsIfThere (savePresetAsButton.get(), group.takeFromLeft (h));
    group.takeFromLeft (h);

    // Of the 85 pixels left in the group, 75 are used: undo at 208 to 238 and redo at 253 to 283,
    // half a button apart.
    auto undoBlock = group.centred (juce::roundToInt (2.5 * h));
    setBoundsIfThere (undoButton.get(), undoBlock.takeFromLeft (h));
    setBoundsIfThere (redoButton.get(), undoBlock.takeFromRight (h));

    // Right of the combo box.
    Strip right (juce::jmin (combo.getRight(), workEnd), workEnd, h);
    // From 700 outwards: next at 704 to 734, delete at 764 to 794, and the following free position
    // at 824.
    right.takeFromLeft (comboGap);
    setBoundsIfThere (nextPresetButton.get(), right.takeFromLeft (arrowButtonWidth));
    right.takeFromLeft (h);
    setBoundsIfThere (deletePresetButton.get(), right.takeFromLeft (h));
    right.takeFromLeft (h);

    if (extraButton != nullptr)
        extraButton->setBounds (right.takeFromLeft (h));

    // Centred in whatever the other buttons leave, so it shifts when extraButton is present.
    // Without that button it lies at 994 to 1024.
    if (inputMutedButton->isVisible())
        inputMutedButton->setBounds (right.centred (h).takeFromLeft (h));
}

//==============================================================================
void PluginToolbar::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* manager = editor.presetManager.get();

    // All sources lead to the same full refresh, so it does not matter which one reports first or
    // whether several report one change.
    if (source == &editor.pluginProcessor->getUndoManager() || source == presetCombo.get() || (manager != nullptr && source == manager))
        updateButtonStates();
}

void PluginToolbar::actionListenerCallback (const juce::String& message)
{
    // Action messages are plain strings, and others the processor may send are ignored.
    if (message == PluginProcessor::abSlotsChangedMessage)
        updateButtonStates();
}

// Can be called at any time, even before there is a preset manager: the preset then counts as not
// the user's, which disables save and delete.
void PluginToolbar::updateButtonStates()
{
    auto& processor = *editor.pluginProcessor;
    const bool user = editor.presetManager != nullptr && editor.presetManager->isCurrentPresetUser();
    const bool canUndo = processor.canUndo(), canRedo = processor.canRedo();

    if (undoButton != nullptr)
        undoButton->setEnabled (canUndo);
    if (redoButton != nullptr)
        redoButton->setEnabled (canRedo);
    if (deletePresetButton != nullptr)
        deletePresetButton->setEnabled (user);
    // The undo history stands for "changed". Redo counts as well, so after undoing every step the
    // button stays enabled as long as those steps can be redone.
    if (savePresetButton != nullptr)
        savePresetButton->setEnabled (user && (canUndo || canRedo));
    if (prevPresetButton != nullptr)
        prevPresetButton->setEnabled (editor.hasPreviousPreset());
    if (nextPresetButton != nullptr)
        nextPresetButton->setEnabled (editor.hasNextPreset());

    // Zero means state A and any other value state B, so exactly one of the two buttons is lit.
    const bool bActive = processor.getCurrentABState() != 0;
    // Must not notify: this only mirrors the processor's state, and a notification could run the
    // click handler and switch states.
    if (aButton != nullptr)
        aButton->setToggleState (! bActive, juce::dontSendNotification);
    if (bButton != nullptr)
        bButton->setToggleState (bActive, juce::dontSendNotification);
    if (syncButton != nullptr)
        syncButton->setEnabled (! processor.areABStatesEqual());
}

//==============================================================================
void PluginToolbar::InputMutedButtonLF::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button,
                                                            bool highlighted, bool down)
{
    auto colour = juce::Colour (0xffff0000);

    // Down is tested first because a pressed button is usually highlighted too.
    if (down)
        colour = colour.darker (0.4f);
    else if (highlighted)
        colour = colour.brighter (0.4f);

    const auto bounds = button.getLocalBounds().toFloat();
    juce::Path shape;
    // Each corner radius is an eighth of the matching side, so a 30 by 30 button gets 3.75 pixels.
    // Only the background is drawn here; the icon is a child component of the button and paints on
    // top.
    shape.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                               bounds.getWidth() / 8.0f, bounds.getHeight() / 8.0f, true, true, true, true);
    g.setColour (colour);
    g.fillPath (shape);
}

} // namespace cmn
