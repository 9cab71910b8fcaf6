// The three preset prompts over a real editor window: their layout, texts and picture, how each
// answer closes the overlay, Escape, and the life of the name prompt's callback.
#include "tests/gui/presets/PresetDialogsTestSupport.h"

#include <functional>
#include <vector>

using namespace copperhaze::test;

namespace
{
using Manager = cmn::PluginPresetManager;
using Rect = juce::Rectangle<int>;

/** The button row worked out from its rule: the bounds less 10 on each side, its bottom 24
    pixels, a unit of a n-th of the width, two units of gap, then buttons of three units one
    unit apart, each piece no more than what is left. */
std::vector<Rect> expectedButtonRow (int width, int height, int units, int buttons)
{
    // The two maxima stop a component smaller than its margins from giving negative sizes. At 15 x
    // 12 both the width and the height left over are 0, so every expected button is an empty
    // rectangle at (10, 10).
    const int w = std::max (0, width - 20);
    const int areaHeight = std::max (0, height - 20);
    const int rowHeight = std::min (24, areaHeight);
    const int y = 10 + areaHeight - rowHeight;
    // Integer division drops the remainder, which stays unused at the right. A width of 400 in 10
    // units gives 380 / 10 = 38, so the buttons are 114 wide and start at 86 and 238. A width of
    // 500 in 11 units gives 480 / 11 = 43, with 7 pixels over.
    const int unit = w / units;

    int x = 10, left = w;
    // Cuts the next piece off the left of the row. It moves x and left together, so their sum
    // stays at the right edge and the order of the calls sets the positions. A call whose result
    // is dropped makes a gap.
    auto take = [&] (int amount) {
        const int taken = std::min (amount, left);
        Rect r (x, y, taken, rowHeight);
        x += taken;
        left -= taken;
        return r;
    };

    std::vector<Rect> row;
    take (2 * unit);

    for (int i = 0; i < buttons; ++i)
    {
        row.push_back (take (3 * unit));
        // The gap after the last button is taken as well, though no later piece depends on it.
        // With 10 units and 2 buttons the pieces add up exactly: 2 + 2 x (3 + 1) = 10.
        take (unit);
    }

    return row;
}

/** The name prompt's label and field worked out from their rule (font height 16). */
std::pair<Rect, Rect> expectedTextPart (int width, int height)
{
    const int w = std::max (0, width - 20);
    // The height above the button row, without the margins: 136 for a prompt 180 high, 1 for one
    // 45 high and 0 for one 12 high.
    const int hr = std::max (0, height - 20 - 24);
    const int f = 27;                             // 16 x 1.7, rounded
    // A quarter of the height that two lines leave free goes above the label. At height 180 that
    // is (136 - 54) / 4 = 20, so the label starts at y = 30. At height 45 the quotient is -13,
    // which would put the label above the margin without the maximum.
    const int g = std::max (0, (hr - 2 * f) / 4); // never above the area when it is too low for two lines
    const int labelHeight = std::min (f, hr - 2 * g);
    const Rect label (10, 10 + g, w, labelHeight);
    int rest = hr - g - labelHeight;
    // Half a line, 13 pixels, separates label and field, so at height 180 the field starts at 30 +
    // 27 + 13 = 70. At height 45 the label has already used the only pixel, and both the gap and
    // the field get a height of 0.
    const int gap = std::min (rest, f / 2);
    rest -= gap;
    return { label, Rect (10, label.getBottom() + gap, w, std::min (rest, f)) };
}

// The colour expected where a translucent colour is painted over an opaque one. Only the alpha of
// the top colour counts; the bottom one is taken as opaque, and so is the result.
juce::Colour blend (juce::Colour bottom, juce::Colour top)
{
    const double a = top.getAlpha() / 255.0;
    // Moves each channel from the bottom value towards the top value by the share a. An alpha of
    // 0x66 gives 102 / 255 = 0.4, so a channel going from 50 to 100 ends at 70.
    auto mix = [a] (int lo, int hi) { return (juce::uint8) std::lround (lo + (hi - lo) * a); };
    return juce::Colour (mix (bottom.getRed(), top.getRed()), mix (bottom.getGreen(), top.getGreen()),
                         mix (bottom.getBlue(), top.getBlue()), (juce::uint8) 0xff);
}

// Compares channel by channel, so each one may be off by the whole tolerance. Alpha is ignored: a
// transparent pixel is judged by its colour values alone. The default of 2 leaves room for
// rounding in the renderer.
bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

/** How many pixels of an area are close to a colour. */
int countNear (const juce::Image& image, Rect area, juce::Colour colour, int tolerance = 40)
{
    // The right and bottom edges of the area are exclusive. JUCE reads a pixel outside the image
    // as transparent black, which counts as black here because near() ignores alpha. The wide
    // default tolerance also accepts many of the softened edge pixels of text.
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (near (image.getPixelAt (x, y), colour, tolerance))
                ++n;
    return n;
}
}

class PresetDialogsTest : public PresetDialogsFixture
{};

//==============================================================================
TEST_F (PresetDialogsTest, buttonRowsAndTextPartAtTheDefaultSizes)
{
    // The expected bounds are literals and do not come from expectedButtonRow(), so this test
    // checks the default sizes independently of the rule used in the next one.
    struct Row
    {
        const char* prompt;
        std::function<juce::Component*()> open;
        juce::Point<int> size;
        std::vector<std::pair<const char*, Rect>> parts;
    };

    // Each row's open function captures these by reference and sets the one of its own type. The
    // loop then tells from the pointer that is not null which getters it may call.
    Manager::AskUserAboutPresetName* name = nullptr;
    Manager::AskUserAboutSaveChanges* changes = nullptr;
    Manager::AskUserAboutDelete* del = nullptr;

    const std::vector<Row> rows {
        { "name", [&] { return name = showNamePrompt ("My Preset"); }, { 400, 180 }, { { "Ok", { 86, 146, 114, 24 } }, { "Cancel", { 238, 146, 114, 24 } }, { "label", { 10, 30, 380, 27 } }, { "field", { 10, 70, 380, 27 } } } },
        { "save changes", [&] { return changes = showSaveChangesPrompt (2, false); }, { 600, 180 }, { { "Yes", { 86, 146, 114, 24 } }, { "No", { 238, 146, 114, 24 } }, { "Cancel", { 390, 146, 114, 24 } } } },
        { "delete", [&] { return del = showDeletePrompt ("{no such uid}"); }, { 500, 180 }, { { "Ok", { 96, 146, 129, 24 } }, { "Cancel", { 268, 146, 129, 24 } } } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.prompt);
        // The prompts of earlier rows are deleted by now. A pointer left over from one would be
        // dangling and would also send the lookup below into the wrong branch.
        name = nullptr;
        changes = nullptr;
        del = nullptr;
        auto* prompt = row.open();
        ASSERT_NE (prompt, nullptr);
        EXPECT_EQ (prompt->getWidth(), row.size.x);
        EXPECT_EQ (prompt->getHeight(), row.size.y);

        for (const auto& [what, expected] : row.parts)
        {
            juce::Component* part = nullptr;
            // As a juce::String the key is compared by its characters; comparing the const char*
            // itself with a literal would compare addresses.
            const juce::String key (what);

            if (name != nullptr)
                part = key == "Ok" ? (juce::Component*) &name->getOkButton() : key == "Cancel" ? (juce::Component*) &name->getCancelButton()
                                                                           : key == "label"    ? (juce::Component*) &name->getLabel()
                                                                                               : (juce::Component*) &name->getNameEditor();
            else if (changes != nullptr)
                part = key == "Yes" ? &changes->getYesButton() : key == "No" ? &changes->getNoButton()
                                                                             : &changes->getCancelButton();
            else
                part = key == "Ok" ? &del->getOkButton() : &del->getCancelButton();

            EXPECT_EQ (part->getBounds(), expected) << what;

            // The label and the field are no TextButtons, so the cast gives null and only their
            // bounds are checked. For a button the key is also its expected text.
            if (auto* button = dynamic_cast<juce::TextButton*> (part))
            {
                EXPECT_EQ (button->getButtonText(), key);
                EXPECT_TRUE (button->isShowing());
            }
        }

        // Takes the prompt down before the next row opens its own, and lets messages already
        // queued run while the manager and the editor still exist.
        Dialog::deleteDialogsOf (*editor);
        runPendingMessages();
    }
}

TEST_F (PresetDialogsTest, layoutFollowsItsRuleAtOtherSizes)
{
    auto* name = showNamePrompt ("x");
    // The fixture's overlay pointer follows the prompt shown last, so the name prompt's overlay
    // has to be fetched before the next prompt replaces it. All three prompts stay open, one over
    // another, for the whole test.
    auto* overlayOfName = overlay.getComponent();
    auto* changes = showSaveChangesPrompt (1, true);
    auto* del = showDeletePrompt ({});
    ASSERT_NE (overlayOfName, nullptr);

    // The sizes cover three cases: 257 x 133 leaves remainders in the divisions (237 / 10 = 23, 7
    // over), 71 x 45 leaves one pixel of height for the label, and 15 x 12 is smaller than the
    // margins.
    for (auto size : { juce::Point<int> (257, 133), juce::Point<int> (71, 45), juce::Point<int> (15, 12) })
    {
        SCOPED_TRACE (size.toString());
        // setSize() calls resized() before it returns, so the new bounds can be read at once
        // without running the message loop.
        name->setSize (size.x, size.y);
        changes->setSize (size.x, size.y);
        del->setSize (size.x, size.y);

        auto row = expectedButtonRow (size.x, size.y, 10, 2);
        EXPECT_EQ (name->getOkButton().getBounds(), row[0]);
        EXPECT_EQ (name->getCancelButton().getBounds(), row[1]);

        const auto [label, field] = expectedTextPart (size.x, size.y);
        EXPECT_EQ (name->getLabel().getBounds(), label);
        EXPECT_EQ (name->getNameEditor().getBounds(), field);

        // Three buttons need 2 + 3 x (3 + 1) = 14 of the 15 units, so one unit stays free at the
        // right. The delete prompt below uses 10 of its 11.
        row = expectedButtonRow (size.x, size.y, 15, 3);
        EXPECT_EQ (changes->getYesButton().getBounds(), row[0]);
        EXPECT_EQ (changes->getNoButton().getBounds(), row[1]);
        EXPECT_EQ (changes->getCancelButton().getBounds(), row[2]);

        row = expectedButtonRow (size.x, size.y, 11, 2);
        EXPECT_EQ (del->getOkButton().getBounds(), row[0]);
        EXPECT_EQ (del->getCancelButton().getBounds(), row[1]);
    }
}

//==============================================================================
TEST_F (PresetDialogsTest, textsOfEachPrompt)
{
    auto& lf = *cmn::PluginLookAndFeel::getInstance();

    auto* name = showNamePrompt ("Warm Bus(2)");
    EXPECT_EQ (name->getLabel().getText(), "Enter name of the preset:");
    EXPECT_EQ (name->getLabel().getJustificationType(), juce::Justification::bottomLeft);
    EXPECT_EQ (name->getLabel().findColour (juce::Label::textColourId), lf.textColour);
    EXPECT_FLOAT_EQ (name->getLabel().getFont().getHeight(), 16.0f);
    EXPECT_EQ (name->getNameEditor().getText(), "Warm Bus(2)");
    EXPECT_FALSE (name->getNameEditor().isMultiLine());
    EXPECT_EQ (name->getNameEditor().findColour (juce::TextEditor::backgroundColourId), lf.panelColour);
    EXPECT_EQ (name->getNameEditor().findColour (juce::TextEditor::textColourId), lf.textColour);
    // An ARGB value of 0 is fully transparent, so the field has no visible outline, whether it has
    // the focus or not.
    EXPECT_EQ (name->getNameEditor().findColour (juce::TextEditor::outlineColourId).getARGB(), 0u);
    EXPECT_EQ (name->getNameEditor().findColour (juce::TextEditor::focusedOutlineColourId).getARGB(), 0u);
    // The fixture passes this title to Dialog::show(); the check is that the overlay carries it as
    // its component name.
    EXPECT_EQ (overlay->getName(), "Save Preset As");

    const struct
    {
        bool asNew;
        const char* text;
    } changesRows[] {
        { false, "Do you want to save changes?" },
        { true, "Do you want to save changes as a new preset?" },
    };

    // These prompts are not closed between rows. They pile up on the editor until TearDown()
    // deletes them.
    for (const auto& row : changesRows)
        EXPECT_EQ (showSaveChangesPrompt (3, row.asNew)->getText(), row.text);

    // A uid no preset has leaves the name empty.
    EXPECT_EQ (showDeletePrompt ("{00000000-0000-0000-0000-000000000000}")->getText(), "Do you want to delete preset ''?");
}

TEST_F (PresetDialogsTest, picturesOfThePrompts)
{
    auto& lf = *cmn::PluginLookAndFeel::getInstance();
    // The icon's colour has an alpha of 0x66, so what shows on screen is 40 % of it over 60 % of
    // the window background.
    const auto disc = blend (lf.backgroundColour, juce::Colour (0x6600b0b9));

    const struct
    {
        const char* file;
        std::function<juce::Component*()> open;
        Rect textArea;
    } rows[] {
        { "preset_save_changes.png", [&] { return showSaveChangesPrompt (2, false); }, { 130, 30, 460, 80 } },
        { "preset_save_changes_as_new.png", [&] { return showSaveChangesPrompt (2, true); }, { 130, 30, 460, 80 } },
        { "preset_delete.png", [&] { return showDeletePrompt ("{gone}"); }, { 130, 30, 360, 80 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.file);
        auto* prompt = row.open();
        prompt->repaint();
        runFor (30);
        // A scale of 1.0 makes picture pixels equal to component coordinates, so the positions
        // below can be compared with the layout directly.
        const auto picture = prompt->createComponentSnapshot (prompt->getLocalBounds(), true, 1.0f);

        // The question icon: a 40 x 40 disc at (50, 50) with a "?" cut out of it.
        EXPECT_TRUE (near (picture.getPixelAt (53, 70), disc)) << picture.getPixelAt (53, 70).toDisplayString (true);
        // The disc's centre is (70, 70) and its radius 20. The samples at x = 53 and 87 lie just
        // inside its left and right edges, clear of the glyph in the middle; those at 45 and 95
        // lie 25 pixels from the centre, outside it.
        EXPECT_TRUE (near (picture.getPixelAt (87, 70), disc));
        EXPECT_TRUE (near (picture.getPixelAt (45, 70), lf.backgroundColour));
        EXPECT_TRUE (near (picture.getPixelAt (95, 70), lf.backgroundColour));
        const int discPixels = countNear (picture, { 50, 50, 40, 40 }, disc, 3);
        EXPECT_GT (discPixels, 700);  // most of the disc (pi x 400 = 1257 pixels) ...
        EXPECT_LT (discPixels, 1200); // ... less the glyph

        // Text on the left of its area, in the text colour; nothing below it on the button row's
        // side, nothing left of the text area beyond the icon.
        EXPECT_GT (countNear (picture, row.textArea.withWidth (200), lf.textColour), 30);
        // This strip runs from y = 110 to 140, between the text area and the button row that
        // starts at y = 146. Text wrapped onto too many lines would show up here.
        EXPECT_EQ (countNear (picture, { 130, 110, 400, 30 }, lf.textColour), 0);
        EXPECT_TRUE (near (picture.getPixelAt (5, 5), lf.backgroundColour));

        // The screenshot shows the whole editor with the prompt over it, so it has to be taken
        // before the dialogs are deleted.
        saveEditorScreenshot (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f), row.file);
        Dialog::deleteDialogsOf (*editor);
        runPendingMessages();
    }

    auto* name = showNamePrompt ("Bass/Fat");
    name->repaint();
    runFor (30);
    const auto picture = name->createComponentSnapshot (name->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (near (picture.getPixelAt (5, 5), lf.backgroundColour));
    EXPECT_TRUE (near (picture.getPixelAt (300, 93), lf.panelColour));       // the field, beyond its text
    EXPECT_GT (countNear (picture, { 10, 30, 200, 27 }, lf.textColour), 30); // the label
    EXPECT_GT (countNear (picture, { 10, 70, 200, 27 }, lf.textColour), 30); // the name
    // The field ends at y = 97 and the buttons start at 146, so no text may appear in the 40 rows
    // below the field.
    EXPECT_EQ (countNear (picture, { 10, 97, 380, 40 }, lf.textColour), 0);
    saveEditorScreenshot (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f), "preset_name.png");
}

//==============================================================================
TEST_F (PresetDialogsTest, eachButtonClosesItsPromptThroughTheWindow)
{
    const struct
    {
        const char* what;
        std::function<juce::Button&()> open;
    } rows[] {
        { "name Ok", [&]() -> juce::Button& { return showNamePrompt ("a")->getOkButton(); } },
        { "name Cancel", [&]() -> juce::Button& { return showNamePrompt ("a")->getCancelButton(); } },
        { "changes Yes", [&]() -> juce::Button& { return showSaveChangesPrompt (1, false)->getYesButton(); } },
        { "changes No", [&]() -> juce::Button& { return showSaveChangesPrompt (1, false)->getNoButton(); } },
        { "changes Cancel", [&]() -> juce::Button& { return showSaveChangesPrompt (1, true)->getCancelButton(); } },
        { "delete Ok", [&]() -> juce::Button& { return showDeletePrompt ("{x}")->getOkButton(); } },
        { "delete Cancel", [&]() -> juce::Button& { return showDeletePrompt ("{x}")->getCancelButton(); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // The button belongs to the prompt and dies with it, so this reference must not be used
        // once the overlay has closed.
        auto& button = row.open();
        ASSERT_TRUE (overlay != nullptr && overlay->isOpen());
        click (button);
        EXPECT_TRUE (overlayClosed());
        // Removes any dialog still on the editor, so the next row starts with its own prompt
        // alone.
        Dialog::deleteDialogsOf (*editor);
        runPendingMessages();
    }
}

TEST_F (PresetDialogsTest, escapeClosesEachPromptAsCancelDoes)
{
    // The callback keeps a reference to these counters, so they must outlive the prompt that owns
    // it. Waiting for the overlay to close in each row ensures that.
    CountingCallback::Counts counts;

    const struct
    {
        const char* what;
        std::function<void()> open;
    } rows[] {
        { "name", [&] { showNamePrompt ("a", new CountingCallback (counts)); } },
        { "save changes", [&] { showSaveChangesPrompt (1, false); } },
        { "save changes as new", [&] { showSaveChangesPrompt (1, true); } },
        { "delete", [&] { showDeletePrompt ("{x}"); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        row.open();
        // The key goes to the window, and JUCE passes it to the focused component and then up
        // through its parents. Without the focus in the prompt or one of its children, Escape
        // would never reach it.
        ASSERT_TRUE (shownPrompt->hasKeyboardFocus (true));
        pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
        EXPECT_TRUE (overlayClosed());
    }

    EXPECT_EQ (counts.calls, 0);
    // Only the name row passes a callback, so one deletion and no call over all four rows means
    // that Escape dropped it unanswered.
    EXPECT_EQ (counts.deletions, 1);
}

TEST_F (PresetDialogsTest, theNameFieldHasTheFocusAndTakesTypedText)
{
    auto* name = showNamePrompt ("My Preset");
    ASSERT_TRUE (name->getNameEditor().hasKeyboardFocus (false));

    // Selects the whole suggested name, so the typed text replaces it. Without this the typed
    // characters would be added to "My Preset".
    pressKey (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 'a'));
    type ("Bass/Fat");
    EXPECT_EQ (name->getNameEditor().getText(), "Bass/Fat");

    // Return adds nothing and answers nothing: the prompt binds no key of its own.
    pressKey (juce::KeyPress (juce::KeyPress::returnKey));
    // Gives a close that was only posted the time to happen; checked at once, the overlay could
    // still be open although Return had answered the prompt.
    runFor (50);
    EXPECT_TRUE (overlay != nullptr && overlay->isOpen());
    EXPECT_EQ (name->getNameEditor().getText(), "Bass/Fat");
}

//==============================================================================
// The name prompt owns its callback until "Ok" hands it to the posted save: whatever ends the
// prompt, the callback is deleted exactly once, and called at most once.
TEST_F (PresetDialogsTest, nameCallbackIsDeletedExactlyOnce)
{
    enum class End
    {
        cancel,
        escape,
        outsideClick,
        dismissButton,
        ok,
        okTwice,
        okThenManagerGone,
        okThenEditorGone
    };

    const struct
    {
        const char* what;
        End end;
        int calls;
    } rows[] {
        { "Cancel", End::cancel, 0 },
        { "Escape", End::escape, 0 },
        { "click outside", End::outsideClick, 0 },
        { "dismiss button", End::dismissButton, 0 },
        { "Ok", End::ok, 1 },
        { "Ok twice before the prompt closed", End::okTwice, 1 },
        { "Ok, then the manager is destroyed before the save runs", End::okThenManagerGone, 0 },
        { "Ok, then the editor is destroyed before the save runs", End::okThenEditorGone, 0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // Fresh counters for each row. They live until the end of the loop body, so the callback
        // must be gone by then, which the deletion count below confirms.
        CountingCallback::Counts counts;
        auto* name = showNamePrompt ("Lead", new CountingCallback (counts));

        switch (row.end)
        {
            case End::cancel: click (name->getCancelButton()); break;
            case End::escape: pressKey (juce::KeyPress (juce::KeyPress::escapeKey)); break;
            case End::outsideClick: mouse->click ({ 5, editor->getHeight() - 5 }); break;
            case End::dismissButton: click (*overlay->getDismissButton()); break;
            case End::ok: click (name->getOkButton()); break;
            case End::okTwice:
                click (name->getOkButton());
                // The prompt is used again right after its first answer, so it has to outlive that
                // click. The first "Ok" has handed the callback over, and the second must not
                // cause another call.
                click (name->getOkButton());
                break;
            case End::okThenManagerGone:
                click (name->getOkButton());
                // No messages are run on purpose between the click and this line, so the posted
                // save finds the manager gone. The callback must still be deleted, though never
                // called.
                manager.reset();
                break;
            case End::okThenEditorGone:
                click (name->getOkButton());
                // Taken down from the top: the dialogs lie on the editor, the manager points to
                // the combo box, and the combo box is a child of the editor.
                Dialog::deleteDialogsOf (*editor);
                manager.reset();
                combo.reset();
                editor.reset();
                break;
        }

        // Where the editor was destroyed, its dialogs were deleted with it and there is no closing
        // to wait for.
        if (editor != nullptr)
        {
            EXPECT_TRUE (overlayClosed());
        }

        // Lets the posted save run. In the rows that expect no call, it also gives a wrong one the
        // time to show up.
        runFor (100);
        EXPECT_EQ (counts.calls, row.calls);
        EXPECT_EQ (counts.deletions, 1);

        if (row.calls > 0)
        {
            EXPECT_EQ (counts.lastResult, 1); // a preset named "Lead" was written
        }

        if (editor == nullptr)
        {
            editor = openFrameEditor (processor);
            // The mouse was built on the destroyed editor, so it needs the new one before the next
            // row clicks. The rest is rebuilt in the order SetUp() uses.
            mouse = std::make_unique<PeerMouse> (*editor);
            showEditor();
            combo = std::make_unique<cmn::PluginPresetCombo> (editor.get());
            editor->addChildComponent (*combo);
        }

        // Both rows that destroy the manager end up here. It comes last because it takes the combo
        // box, which may just have been replaced.
        if (manager == nullptr)
            manager = std::make_unique<Manager> (processor, combo.get());
    }
}

// Every posted effect holds only a weak reference: a manager destroyed in between makes it do
// nothing, and nothing is written or deleted.
TEST_F (PresetDialogsTest, answersDoNothingOnceTheManagerIsGone)
{
    const auto kept = writePreset ("User/Kept.cz_preset", "drive=\"0.25\" uid=\"{kept}\" preset_name=\"Kept\" is_user=\"1\"");
    const auto before = kept.loadFileAsString();

    const struct
    {
        const char* what;
        std::function<juce::Button&()> open;
    } rows[] {
        { "name Ok", [&]() -> juce::Button& { return showNamePrompt ("New one")->getOkButton(); } },
        { "changes Yes", [&]() -> juce::Button& { return showSaveChangesPrompt (2, false)->getYesButton(); } },
        { "changes Yes as new", [&]() -> juce::Button& { return showSaveChangesPrompt (2, true)->getYesButton(); } },
        { "changes No", [&]() -> juce::Button& { return showSaveChangesPrompt (2, false)->getNoButton(); } },
        { "delete Ok", [&]() -> juce::Button& { return showDeletePrompt ("{kept}")->getOkButton(); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // The preset was written after SetUp() had built its manager, so the list has to be read
        // again before the prompts can refer to {kept}. The wait ends once the list is there.
        manager->refresh();
        waitForPresetList (*manager);
        // Read only after the refresh, so that changes made by loading the list are not taken for
        // effects of the answer. Processor and combo box outlive the manager and can be compared
        // afterwards.
        const auto uidBefore = processor.getCurrentPresetUid();
        const auto selectedBefore = combo->getSelectedId();

        click (row.open());
        // Must follow the click directly: running messages first would let the posted effect reach
        // a manager that is still alive.
        manager.reset();
        EXPECT_TRUE (overlayClosed());
        runFor (100);

        EXPECT_TRUE (kept.existsAsFile());
        EXPECT_EQ (kept.loadFileAsString(), before);
        // The search goes through all subfolders. A preset saved after all would make the count 2,
        // and a deleted one would make it 0.
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, true, "*.cz_preset").size(), 1);
        EXPECT_EQ (processor.getCurrentPresetUid(), uidBefore);
        EXPECT_EQ (combo->getSelectedId(), selectedBefore);

        for (auto* child : editor->getChildren())
            EXPECT_EQ (dynamic_cast<Dialog*> (child), nullptr) << "a prompt opened after the manager was gone";

        manager = std::make_unique<Manager> (processor, combo.get());
    }
}
