// The preset combo box in real windows: what it paints (text beside the modified mark, outline,
// arrow dimmed when disabled, square corners inside a property panel), and its popup: the
// nested preset menu opened by the mouse and walked by keys, with the selection ticked on the
// folder's entry and on the preset inside it and the user presets after a separator; the own
// item list when the nested menu is empty. With COPPERHAZE_SCREENSHOT_DIR set, a picture of
// the open popup is saved there.
#include <gtest/gtest.h>

#include "cmn/ui/PluginLookAndFeel.h"
#include "cmn/ui/PluginPresetCombo.h"
#include "tests/gui/presets/ComboToolbarTestSupport.h"

using namespace copperhaze::test;
using cmn::PluginPresetCombo;

namespace
{
/** One row of an open popup, as its accessibility handler reports it. */
struct MenuRow
{
    juce::String title;
    bool ticked = false, hasSubMenu = false, active = true;
    juce::Rectangle<int> screenBounds;
};

void collectRows (juce::Component& c, std::vector<MenuRow>& rows)
{
    for (auto* child : c.getChildren())
    {
        if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getTitle().isNotEmpty())
        {
            const auto state = handler->getCurrentState();
            rows.push_back ({ handler->getTitle(), state.isChecked(), state.isExpandable(),
                              handler->getRole() == juce::AccessibilityRole::menuItem, child->getScreenBounds() });
            continue;
        }

        collectRows (*child, rows);
    }
}

/** The popup windows open inside a component (the top level first), each with its rows
    from top to bottom. */
std::vector<std::vector<MenuRow>> openMenus (juce::Component& parent)
{
    std::vector<std::vector<MenuRow>> menus;

    for (auto* child : parent.getChildren())
    {
        auto* handler = child->getAccessibilityHandler();

        if (handler == nullptr || handler->getRole() != juce::AccessibilityRole::popupMenu || ! child->isVisible())
            continue;

        std::vector<MenuRow> rows;
        collectRows (*child, rows);
        std::sort (rows.begin(), rows.end(), [] (auto& a, auto& b) { return a.screenBounds.getY() < b.screenBounds.getY(); });
        menus.push_back (rows);
    }

    return menus;
}

std::vector<juce::String> titles (const std::vector<MenuRow>& rows)
{
    std::vector<juce::String> result;
    for (auto& r : rows)
        result.push_back (r.title);
    return result;
}

const MenuRow* findRow (const std::vector<MenuRow>& rows, const juce::String& title)
{
    for (auto& r : rows)
        if (r.title == title)
            return &r;
    return nullptr;
}

/** A window holding a preset combo box whose owner is the window itself: without a preset
    manager the popup's choice becomes the box's selection. */
class ComboWindow : public PlainWindow
{
public:
    ComboWindow() : PlainWindow (juce::Colour (0xff17212b), 600, 400), combo (this)
    {
        parkPointer();
        releaseHeldButtons (*this);
        takeFocus (*this);
        combo.setBounds (20, 20, 260, 26);
        addAndMakeVisible (combo);
        combo.onChange = [this] { ++changes; };
    }

    /** Fills the box as the preset manager does for the default preset, the factory folders
        Amp (Crunch, Lead) and Bass (Sub), and the user presets Mine and Other. */
    void fillLikeTheManager()
    {
        combo.addItem ("default", 1);
        combo.presetMenu.addItem (1, "default");

        combo.addSectionHeading ("Amp");
        combo.addItem ("Crunch", 2);
        combo.addItem ("Lead", 3);
        juce::PopupMenu amp;
        amp.addItem (2, "Crunch");
        amp.addItem (3, "Lead");
        combo.presetMenu.addSubMenu ("Amp", amp);

        combo.addSectionHeading ("Bass");
        combo.addItem ("Sub", 4);
        juce::PopupMenu bass;
        bass.addItem (4, "Sub");
        combo.presetMenu.addSubMenu ("Bass", bass);

        combo.addSectionHeading ("User");
        combo.presetMenu.addSeparator();
        combo.addItem ("Mine", 5);
        combo.addItem ("Other", 6);
        combo.presetMenu.addItem (5, "Mine");
        combo.presetMenu.addItem (6, "Other");
    }

    bool waitForMenus (size_t count)
    {
        return pumpUntil ([this, count] { return openMenus (*this).size() == count; }, 5000) && openMenus (*this).size() == count;
    }

    /** The rows of the open menu at that level; none when it is not open. */
    std::vector<MenuRow> rowsOf (size_t level)
    {
        const auto menus = openMenus (*this);
        return level < menus.size() ? menus[level] : std::vector<MenuRow>();
    }

    PluginPresetCombo combo;
    int changes = 0;
};

const auto& lf() { return *cmn::PluginLookAndFeel::getInstance(); }

/** How far a pixel has moved from the background towards the text colour (red channel). */
float towardsText (juce::Colour c)
{
    const float bg = lf().backgroundColour.getFloatRed(), fg = lf().textColour.getFloatRed();
    return (c.getFloatRed() - bg) / (fg - bg);
}

float strongestIn (const juce::Image& image, juce::Rectangle<int> area)
{
    float strongest = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            strongest = juce::jmax (strongest, towardsText (image.getPixelAt (x, y)));
    return strongest;
}

int accentPixelsIn (const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (auto c = image.getPixelAt (x, y); c.getFloatBlue() > 0.6f && c.getFloatRed() < 0.6f && c.getBlue() > c.getRed() + 0x40)
                ++count;
    return count;
}

class PropertyWithCombo : public juce::ChoicePropertyComponent
{
public:
    PropertyWithCombo() : juce::ChoicePropertyComponent ("preset") {}
    void setIndex (int) override {}
    int getIndex() const override { return 0; }
};
}

//==============================================================================
TEST (PresetCombo, PaintsTheTextBesideTheModifiedMarkAndDimsTheArrowWhenDisabled)
{
    ComboWindow window;
    auto& combo = window.combo;
    window.fillLikeTheManager();
    combo.setSelectedId (3, juce::dontSendNotification);
    runFor (100);

    EXPECT_TRUE (combo.isOpaque());
    EXPECT_EQ (combo.getName(), juce::String());
    ASSERT_EQ (combo.getNumChildComponents(), 1);
    EXPECT_TRUE (combo.getChildComponent (0)->getBounds().isEmpty()); // the text is painted, not the label

    const int w = combo.getWidth(), h = combo.getHeight(), c = h / 2;
    const juce::Rectangle<int> markArea (0, 0, cmn::PluginPresetCombo::markWidth, h), arrowArea (w - 28, c - 4, 16, 9);

    struct Case
    {
        bool modified, enabled;
        bool markShown;
        float arrowLow, arrowHigh;
    };
    const Case cases[] = {
        { false, true, false, 0.6f, 0.91f },
        { true, true, true, 0.6f, 0.91f },
        { true, false, true, 0.1f, 0.21f },
    };

    for (const auto& k : cases)
    {
        combo.presetModified = k.modified;
        combo.setEnabled (k.enabled);
        const auto image = combo.createComponentSnapshot (combo.getLocalBounds());

        EXPECT_EQ (accentPixelsIn (image, markArea) > 0, k.markShown) << k.modified << k.enabled;
        // "Lead" in the text colour right of the mark.
        EXPECT_GT (strongestIn (image, { 22, 4, 60, h - 8 }), 0.8f);
        EXPECT_EQ (accentPixelsIn (image, { 22, 4, 60, h - 8 }), 0);
        const auto arrow = strongestIn (image, arrowArea);
        EXPECT_GE (arrow, k.arrowLow) << k.modified << k.enabled;
        EXPECT_LE (arrow, k.arrowHigh) << k.modified << k.enabled;
        // The fill and the 1 px outline.
        EXPECT_EQ (image.getPixelAt (w / 2, c + 8), lf().backgroundColour);
        EXPECT_EQ (image.getPixelAt (0, c), lf().outlineColour);
        EXPECT_EQ (image.getPixelAt (w / 2, 0), lf().outlineColour);
        EXPECT_NE (image.getPixelAt (0, 0), lf().outlineColour); // rounded corner
    }

    saveEditorScreenshot (combo.createComponentSnapshot (combo.getLocalBounds()), "combo_disabled_modified.png");

    // Nothing selected: the box's own text for that case.
    combo.setEnabled (true);
    combo.presetModified = false;
    combo.setSelectedId (0, juce::dontSendNotification);
    combo.setTextWhenNothingSelected ("Choose");
    auto blank = combo.createComponentSnapshot (combo.getLocalBounds());
    EXPECT_GT (strongestIn (blank, { 22, 4, 60, h - 8 }), 0.8f);
    combo.setTextWhenNothingSelected ({});
    blank = combo.createComponentSnapshot (combo.getLocalBounds());
    EXPECT_LT (strongestIn (blank, { 22, 4, 200, h - 8 }), 0.05f);
}

TEST (PresetCombo, HasSquareCornersInsideAPropertyPanel)
{
    PropertyWithCombo property;
    PluginPresetCombo combo (nullptr);
    property.addAndMakeVisible (combo);
    combo.setBounds (0, 0, 200, 26);

    const auto image = combo.createComponentSnapshot (combo.getLocalBounds());

    for (auto corner : { juce::Point<int> (0, 0), { 199, 0 }, { 0, 25 }, { 199, 25 } })
    {
        const auto pixel = image.getPixelAt (corner.x, corner.y);
        EXPECT_EQ (pixel.getAlpha(), 0xff);
        EXPECT_NEAR (pixel.getRed(), lf().outlineColour.getRed(), 2) << corner.toString();
    }
}

TEST (PresetCombo, MouseOpensTheNestedMenuTickedAtTheSelectionAndChoosesFromASubMenu)
{
    if (! xinput::available())
        GTEST_SKIP() << "the popup follows the real pointer: needs X input (XTest)";

    ComboWindow window;
    auto& combo = window.combo;
    window.fillLikeTheManager();
    combo.setSelectedId (3, juce::dontSendNotification);
    runFor (100);

    xinput::click (combo.getScreenBounds().getCentre());
    ASSERT_TRUE (window.waitForMenus (1));
    EXPECT_TRUE (combo.isPopupActive());

    auto top = window.rowsOf (0);
    EXPECT_EQ (titles (top), (std::vector<juce::String> { "default", "Amp", "Bass", "Mine", "Other" }));
    ASSERT_EQ (top.size(), 5u);
    // The folder holding the selection is ticked; nothing else at the top.
    EXPECT_FALSE (top[0].ticked);
    EXPECT_TRUE (top[1].ticked);
    EXPECT_TRUE (top[1].hasSubMenu);
    EXPECT_FALSE (top[2].ticked);
    EXPECT_TRUE (top[2].hasSubMenu);
    EXPECT_FALSE (top[3].ticked || top[4].ticked || top[3].hasSubMenu);
    // The user presets follow a separator: a gap between Bass and Mine that the others lack.
    const int rowGap = top[1].screenBounds.getY() - top[0].screenBounds.getBottom();
    EXPECT_GT (top[3].screenBounds.getY() - top[2].screenBounds.getBottom(), rowGap + 2);
    // Opened inside the window, below the box.
    EXPECT_GE (top[0].screenBounds.getY(), combo.getScreenBounds().getBottom() - 1);
    EXPECT_TRUE (window.getScreenBounds().contains (top[4].screenBounds));

    // Resting on Amp opens its menu: the selected preset is ticked in it.
    xinput::moveTo (top[1].screenBounds.getCentre());
    ASSERT_TRUE (window.waitForMenus (2));
    auto amp = window.rowsOf (1);
    EXPECT_EQ (titles (amp), (std::vector<juce::String> { "Crunch", "Lead" }));
    ASSERT_EQ (amp.size(), 2u);
    EXPECT_FALSE (amp[0].ticked);
    EXPECT_TRUE (amp[1].ticked);

    runFor (200);
    saveEditorScreenshot (window.createComponentSnapshot (window.getLocalBounds()), "combo_open.png");

    xinput::moveTo (amp[0].screenBounds.getCentre());
    runFor (100);
    xinput::click (amp[0].screenBounds.getCentre());
    ASSERT_TRUE (pumpUntil ([&] { return combo.getSelectedId() == 2; }));
    EXPECT_EQ (combo.getText(), "Crunch");
    EXPECT_TRUE (pumpUntil ([&] { return window.changes == 1; }));
    EXPECT_TRUE (window.waitForMenus (0));
    EXPECT_FALSE (combo.isPopupActive());

    // Clicked open again: now Amp and Crunch carry the ticks.
    xinput::click (combo.getScreenBounds().getCentre());
    ASSERT_TRUE (window.waitForMenus (1));
    top = window.rowsOf (0);
    ASSERT_EQ (top.size(), 5u);
    EXPECT_TRUE (top[1].ticked);

    // A click outside the menu closes it and chooses nothing.
    xinput::click (window.getScreenBounds().getBottomRight() - juce::Point<int> (10, 10));
    EXPECT_TRUE (window.waitForMenus (0));
    runFor (100);
    EXPECT_EQ (combo.getSelectedId(), 2);
    EXPECT_EQ (window.changes, 1);
    parkPointer();
}

TEST (PresetCombo, KeysThroughTheWindowOpenTheMenuAndWalkIntoSubMenusAndPastTheSeparator)
{
    ComboWindow window;
    auto& combo = window.combo;
    window.fillLikeTheManager();
    combo.setSelectedId (3, juce::dontSendNotification);
    combo.setWantsKeyboardFocus (true);
    combo.grabKeyboardFocus();
    runFor (100);

    const auto press = [&window] (int keyCode) { window.pressKey (juce::KeyPress (keyCode)); runFor (60); };

    // Return opens; Down three times reaches Bass, Right enters it at Sub, Return chooses Sub.
    press (juce::KeyPress::returnKey);
    ASSERT_TRUE (window.waitForMenus (1));
    for (int i = 0; i < 3; ++i)
        press (juce::KeyPress::downKey);
    press (juce::KeyPress::rightKey);
    ASSERT_TRUE (window.waitForMenus (2));
    EXPECT_EQ (titles (window.rowsOf (1)), (std::vector<juce::String> { "Sub" }));
    press (juce::KeyPress::returnKey);
    ASSERT_TRUE (pumpUntil ([&] { return combo.getSelectedId() == 4; }));
    ASSERT_TRUE (window.waitForMenus (0));

    // Reopened: Bass is ticked; Down four times passes the separator to Mine.
    press (juce::KeyPress::returnKey);
    ASSERT_TRUE (window.waitForMenus (1));
    auto top = window.rowsOf (0);
    ASSERT_EQ (top.size(), 5u);
    EXPECT_FALSE (top[1].ticked);
    EXPECT_TRUE (top[2].ticked);
    press (juce::KeyPress::rightKey); // nothing highlighted yet: no sub-menu opens
    EXPECT_EQ (openMenus (window).size(), 1u);
    for (int i = 0; i < 4; ++i)
        press (juce::KeyPress::downKey);
    press (juce::KeyPress::returnKey);
    ASSERT_TRUE (pumpUntil ([&] { return combo.getSelectedId() == 5; }));
    ASSERT_TRUE (window.waitForMenus (0));

    // Escape closes without a choice; a user preset is ticked at the top level.
    press (juce::KeyPress::returnKey);
    ASSERT_TRUE (window.waitForMenus (1));
    top = window.rowsOf (0);
    ASSERT_EQ (top.size(), 5u);
    EXPECT_TRUE (top[3].ticked);
    EXPECT_FALSE (top[1].ticked || top[2].ticked || top[4].ticked);
    press (juce::KeyPress::escapeKey);
    ASSERT_TRUE (window.waitForMenus (0));
    runFor (100);
    EXPECT_EQ (combo.getSelectedId(), 5);
    EXPECT_FALSE (combo.isPopupActive());
}

TEST (PresetCombo, WithoutANestedMenuThePopupShowsTheOwnListOrTheNoChoicesText)
{
    ComboWindow window;
    auto& combo = window.combo;

    // Only separators in the nested menu: the box's own list, headings included, ticked by id.
    combo.presetMenu.addSeparator();
    combo.addItem ("default", 1);
    combo.addSectionHeading ("Amp");
    combo.addItem ("Crunch", 2);
    combo.setSelectedId (2, juce::dontSendNotification);

    combo.showPopup();
    ASSERT_TRUE (window.waitForMenus (1));
    auto rows = window.rowsOf (0);
    EXPECT_EQ (titles (rows), (std::vector<juce::String> { "default", "Amp", "Crunch" }));
    ASSERT_NE (findRow (rows, "Crunch"), nullptr);
    ASSERT_NE (findRow (rows, "default"), nullptr);
    EXPECT_TRUE (findRow (rows, "Crunch")->ticked);
    EXPECT_FALSE (findRow (rows, "default")->ticked);
    window.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (window.waitForMenus (0));

    // Nothing at all: one disabled row with the no-choices text.
    combo.clear (juce::dontSendNotification);
    combo.setTextWhenNoChoicesAvailable ("(no presets)");
    combo.showPopup();
    ASSERT_TRUE (window.waitForMenus (1));
    rows = window.rowsOf (0);
    ASSERT_EQ (rows.size(), 1u);
    EXPECT_EQ (rows[0].title, "(no presets)");
    EXPECT_FALSE (rows[0].active);
    EXPECT_FALSE (rows[0].ticked);
    window.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (window.waitForMenus (0));
}

TEST (PresetCombo, AChoiceArrivingAfterTheBoxIsGoneIsDropped)
{
    ComboWindow window;
    auto combo = std::make_unique<PluginPresetCombo> (&window);
    combo->setBounds (20, 80, 260, 26);
    window.addAndMakeVisible (*combo);
    combo->presetMenu.addItem (1, "default");
    combo->presetMenu.addItem (2, "Warm");
    combo->addItem ("default", 1);
    combo->addItem ("Warm", 2);
    juce::Component::SafePointer<PluginPresetCombo> watch (combo.get());

    combo->showPopup();
    ASSERT_TRUE (window.waitForMenus (1));
    combo.reset();
    ASSERT_EQ (watch, nullptr);

    // A choice made after the box went (if the menu is still open) reaches nothing.
    window.pressKey (juce::KeyPress (juce::KeyPress::downKey));
    window.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (window.waitForMenus (0));
    runFor (100);
}
