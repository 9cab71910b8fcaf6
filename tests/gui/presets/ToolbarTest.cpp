// The toolbar of a real Copperhaze editor in a window: its layout around the 260 px combo box
// (at the editor's default size, narrower than the combo box, with the input-muted indicator),
// the tooltips, and the buttons' enabled and toggle states from the moment it is built, through
// edits, undo and redo and A/B switches clicked through the window. With
// COPPERHAZE_SCREENSHOT_DIR set, a picture of the toolbar is saved there.
#include <gtest/gtest.h>

#include "cmn/ui/PluginPresetManager.h"
#include "cmn/ui/PluginLookAndFeel.h"
#include "cmn/ui/PluginPresetCombo.h"
#include "cmn/ui/PluginSidePanel.h"
#include "cmn/ui/PluginToolbar.h"
#include "plugin/CopperhazeProcessor.h"
#include "tests/gui/presets/ComboToolbarTestSupport.h"

using namespace copperhaze::test;
using Rect = juce::Rectangle<int>;

namespace
{
/** The toolbar's buttons by name, for tables. */
juce::DrawableButton* button (cmn::PluginToolbar& t, const juce::String& name)
{
    const std::pair<const char*, juce::DrawableButton*> all[] = {
        { "mainMenu", t.mainMenuButton.get() }, { "undo", t.undoButton.get() }, { "redo", t.redoButton.get() }, { "sync", t.syncButton.get() }, { "a", t.aButton.get() }, { "b", t.bButton.get() }, { "prev", t.prevPresetButton.get() }, { "next", t.nextPresetButton.get() }, { "delete", t.deletePresetButton.get() }, { "save", t.savePresetButton.get() }, { "saveAs", t.savePresetAsButton.get() }, { "inputMuted", t.inputMutedButton.get() }
    };

    for (auto& [n, b] : all)
        if (name == n)
            return b;

    return nullptr;
}
}

//==============================================================================
class ToolbarTest : public EditorWindowTest
{};

TEST_F (ToolbarTest, LaysOutItsButtonsAroundTheCentredComboBoxAtTheDefaultSize)
{
    ASSERT_EQ (editor->getWidth(), 1024);
    auto& t = toolbar();
    EXPECT_EQ (t.getBounds(), Rect (0, 0, 1024, 30));
    EXPECT_TRUE (t.isOpaque());

    // Worked out from the bar's rules: h = 30 - 4 = 26, working area 6 ... 1018 (w = 1012).
    const int h = 26, y = 2;
    const int comboX = (1012 - 260) / 2 + 6; // 382
    // Left of the combo box, leftwards from 382 - 4 = 378.
    const int prevX = 378 - 30;          // 348
    const int syncX = prevX - h / 2 - h; // 309
    const int bX = syncX - h / 2 - h;    // 270
    const int aX = bX - h;               // 244
    // The save group: 169 wide, centred in 36 ... 244 (menu button 6 ... 36).
    const int groupW = 169, groupX = 36 + (244 - 36 - groupW) / 2;                  // 55
    const int saveAsX = groupX + h + 2 * h / 3;                                     // 98
    const int undoBlockStart = saveAsX + h + h;                                     // 150
    const int undoX = undoBlockStart + (groupX + groupW - undoBlockStart - 65) / 2; // 154
    const int redoX = undoX + 65 - h;                                               // 193
    // Right of the combo box, rightwards from 642 + 4.
    const int nextX = 382 + 260 + 4;    // 646
    const int deleteX = nextX + 30 + h; // 702

    const std::pair<const char*, Rect> expected[] = {
        { "mainMenu", { 6, y, 30, h } },
        { "prev", { prevX, y, 30, h } },
        { "sync", { syncX, y, h, h } },
        { "b", { bX, y, h, h } },
        { "a", { aX, y, h, h } },
        { "save", { groupX, y, h, h } },
        { "saveAs", { saveAsX, y, h, h } },
        { "undo", { undoX, y, h, h } },
        { "redo", { redoX, y, h, h } },
        { "next", { nextX, y, 30, h } },
        { "delete", { deleteX, y, h, h } },
    };

    EXPECT_EQ (t.presetCombo->getBounds(), Rect (comboX, y, 260, h));

    for (auto& [name, bounds] : expected)
    {
        auto* b = button (t, name);
        ASSERT_NE (b, nullptr) << name;
        EXPECT_EQ (b->getBounds(), bounds) << name;
        EXPECT_TRUE (b->isVisible()) << name;
    }

    EXPECT_EQ (t.mainMenuButton->getEdgeIndent(), 7);
    EXPECT_FALSE (t.inputMutedButton->isVisible());
    EXPECT_EQ (t.extraButton, nullptr);

    // Nothing overlaps.
    for (auto& [n1, r1] : expected)
    {
        for (auto& [n2, r2] : expected)
        {
            if (n1 != n2)
            {
                EXPECT_FALSE (r1.intersects (r2)) << n1 << " " << n2;
            }
        }
    }

    auto shot = t.createComponentSnapshot (t.getLocalBounds());
    saveEditorScreenshot (shot, "toolbar_default.png");
    EXPECT_EQ (shot.getPixelAt (3, 15), cmn::PluginLookAndFeel::getInstance()->toolbarColour);
}

TEST_F (ToolbarTest, NarrowerThanTheComboBoxTheComboOverhangsAndTheSideButtonsGetNoWidth)
{
    auto& t = toolbar();
    t.setSize (200, 30);

    // w = 188: the combo box sits at (188 - 260) / 2 + 6 = -30.
    EXPECT_EQ (t.presetCombo->getBounds(), Rect (-30, 2, 260, 26));
    EXPECT_EQ (t.mainMenuButton->getBounds(), Rect (6, 2, 30, 26));

    for (auto* name : { "prev", "sync", "a", "b", "save", "saveAs", "undo", "redo", "next", "delete" })
        EXPECT_EQ (button (t, name)->getWidth(), 0) << name;

    // A bar lower than the button margin gives the buttons no height at all.
    t.setSize (1024, 3);
    EXPECT_EQ (t.presetCombo->getHeight(), 0);
    EXPECT_EQ (t.undoButton->getHeight(), 0);
}

TEST_F (ToolbarTest, TheInputMutedIndicatorTakesRoomOnlyOnceShownCentredRightOfDelete)
{
    auto& t = toolbar();
    EXPECT_FALSE (t.inputMutedButton->isVisible());
    EXPECT_EQ (t.inputMutedButton->getTooltip(), "Audio input is muted to avoid feedback loop...");
    const auto before = t.nextPresetButton->getBounds();

    t.inputMutedButton->setVisible (true);
    t.resized();

    // Right of Delete (702 + 26 = 728) and a gap of 26: 754 ... 1018, 264 wide.
    EXPECT_EQ (t.inputMutedButton->getBounds(), Rect (754 + (264 - 26) / 2, 2, 26, 26));
    EXPECT_EQ (t.nextPresetButton->getBounds(), before);

    // Drawn red on a rounded square, the icon in white over it.
    auto shot = t.createComponentSnapshot (t.inputMutedButton->getBounds());
    EXPECT_EQ (shot.getPixelAt (13, 2), juce::Colour (0xffff0000));

    cmn::PluginToolbar::InputMutedButtonLF lf;
    for (auto [highlighted, down, colour] : { std::tuple { false, false, 0xffff0000u },
                                              std::tuple { true, false, 0xffff4848u },
                                              std::tuple { true, true, 0xffb60000u } })
    {
        juce::Image image (juce::Image::ARGB, 26, 26, true);
        juce::Graphics g (image);
        lf.drawDrawableButton (g, *t.inputMutedButton, highlighted, down);
        EXPECT_EQ (image.getPixelAt (13, 13), juce::Colour (colour)) << highlighted << down;
        EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 0x40); // the corners are rounded
    }
}

TEST_F (ToolbarTest, TooltipsAndTheTooltipWindowOverAButton)
{
    auto& t = toolbar();
    const std::pair<const char*, const char*> tips[] = {
        { "undo", "Undo" }, { "redo", "Redo" }, { "sync", "Sync settings between two plug-in states" }, { "a", "Switch between two plug-in states" }, { "b", "Switch between two plug-in states" }, { "prev", "Previous preset" }, { "next", "Next preset" }, { "delete", "Delete preset" }, { "save", "Save preset" }, { "saveAs", "Save preset as" }, { "mainMenu", "" }
    };

    for (auto& [name, tip] : tips)
        EXPECT_EQ (button (t, name)->getTooltip(), juce::String (tip)) << name;

    if (! xinput::available())
        GTEST_SKIP() << "hovering needs X input (XTest)";

    // Tooltips show only while one of the process's windows is active.
    ASSERT_TRUE (pumpUntil ([&] {
        xinput::focusWindow (editor->getWindowHandle());
        return juce::Process::isForegroundProcess();
    },
                            5000));

    for (auto& [name, tip] : tips)
        EXPECT_EQ (editor->tooltipWindow->getTipFor (*button (t, name)), juce::String (tip)) << name;

    // The pointer resting on the Redo button brings up the tooltip window beside it.
    bool shown = false;

    for (int attempt = 0; attempt < 3 && ! shown; ++attempt)
    {
        // Entering the window first: the tooltip waits for the pointer to rest on one component.
        xinput::moveTo (editor->getScreenBounds().getCentre());
        runFor (100);
        xinput::moveTo (t.redoButton->getScreenBounds().getCentre() + juce::Point<int> (attempt, 0));
        shown = pumpUntil ([&] { return editor->tooltipWindow->isVisible(); }, 3000);
    }

    EXPECT_TRUE (shown);
    EXPECT_LT (editor->tooltipWindow->getScreenBounds().getY() - t.redoButton->getScreenBounds().getBottom(), 40);
    parkPointer();
}

TEST_F (ToolbarTest, StatesAreRightFromTheStartAndFollowEditsUndoRedoAndABClickedThroughTheWindow)
{
    auto& t = toolbar();

    // Before any change message: a fresh processor, the default preset, A active.
    EXPECT_FALSE (t.undoButton->isEnabled());
    EXPECT_FALSE (t.redoButton->isEnabled());
    EXPECT_FALSE (t.savePresetButton->isEnabled());
    EXPECT_FALSE (t.deletePresetButton->isEnabled());
    EXPECT_TRUE (t.savePresetAsButton->isEnabled());
    EXPECT_TRUE (t.mainMenuButton->isEnabled());
    EXPECT_FALSE (t.prevPresetButton->isEnabled());
    EXPECT_TRUE (t.aButton->getToggleState());
    EXPECT_FALSE (t.bButton->getToggleState());
    EXPECT_FALSE (t.syncButton->isEnabled());

    // An edit through a gesture: undo becomes possible, and the A and B slots now differ.
    edit ("drive", 0.8f);
    ASSERT_TRUE (pumpUntil ([&] { return t.undoButton->isEnabled() && t.syncButton->isEnabled(); }));
    EXPECT_FALSE (t.redoButton->isEnabled());
    // The default preset is no user preset: it is never saved over.
    EXPECT_FALSE (t.savePresetButton->isEnabled());

    // Undo clicked: the edit is gone, redo possible.
    click (*t.undoButton);
    ASSERT_TRUE (pumpUntil ([&] { return t.redoButton->isEnabled(); }));
    EXPECT_FALSE (t.undoButton->isEnabled());
    EXPECT_NEAR (parameter ("drive").getValue(), parameter ("drive").getDefaultValue(), 1.0e-6);

    click (*t.redoButton);
    ASSERT_TRUE (pumpUntil ([&] { return t.undoButton->isEnabled(); }));
    EXPECT_NEAR (parameter ("drive").getValue(), 0.8f, 1.0e-6);

    // B clicked: B becomes active and holds the default state; clicking it again does nothing.
    click (*t.bButton);
    ASSERT_TRUE (pumpUntil ([&] { return t.bButton->getToggleState(); }));
    EXPECT_FALSE (t.aButton->getToggleState());
    EXPECT_EQ (processor.getCurrentABState(), 1);
    EXPECT_NEAR (parameter ("drive").getValue(), parameter ("drive").getDefaultValue(), 1.0e-6);
    const auto undoSteps = processor.getUndoManager().getUndoDescriptions().size();

    click (*t.bButton);
    runFor (200);
    EXPECT_EQ (processor.getCurrentABState(), 1);
    EXPECT_EQ (processor.getUndoManager().getUndoDescriptions().size(), undoSteps);
    EXPECT_TRUE (t.syncButton->isEnabled());

    // Sync copies B into A: the two states agree and Sync is disabled until the next edit.
    click (*t.syncButton);
    ASSERT_TRUE (pumpUntil ([&] { return ! t.syncButton->isEnabled(); }));
    EXPECT_TRUE (processor.areABStatesEqual());

    click (*t.aButton);
    ASSERT_TRUE (pumpUntil ([&] { return t.aButton->getToggleState(); }));
    EXPECT_EQ (processor.getCurrentABState(), 0);
    EXPECT_NEAR (parameter ("drive").getValue(), parameter ("drive").getDefaultValue(), 1.0e-6);

    // Undo clicked: back to B, and the toggles follow the undo manager.
    click (*t.undoButton);
    ASSERT_TRUE (pumpUntil ([&] { return t.bButton->getToggleState(); }));
    EXPECT_EQ (processor.getCurrentABState(), 1);
}

TEST (ToolbarStates, AnEditorOpenedWithBActiveShowsBBeforeAnyChange)
{
    CopperhazeProcessor processor;
    processor.switchToBState();
    processor.clearUndoHistory();
    ASSERT_EQ (processor.getCurrentABState(), 1);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto& t = *dynamic_cast<cmn::PluginEditor&> (*editor).toolbar;
    EXPECT_TRUE (t.bButton->getToggleState());
    EXPECT_FALSE (t.aButton->getToggleState());
    EXPECT_FALSE (t.undoButton->isEnabled());
    editor.reset();
    dispatchPendingMessages();
}

TEST_F (ToolbarTest, TheMenuButtonSlidesOutTheSidePanel)
{
    auto& side = *editor->getSidePanel();
    EXPECT_FALSE (side.isShown());
    click (*toolbar().mainMenuButton);
    ASSERT_TRUE (pumpUntil ([&] { return side.isShown(); }));
    ASSERT_TRUE (pumpUntil ([&] { return ! juce::Desktop::getInstance().getAnimator().isAnimating (&side); }, 3000));
    EXPECT_EQ (side.getX(), 0);
}
