// The in-editor dialog overlay in real windows under the virtual display.
#include <gtest/gtest.h>

#include "cmn/ui/FullClientDialog.h"
#include "cmn/ui/PluginLookAndFeel.h"
#include "tests/gui/ui/GuiTestSupport.h"

using copperhaze::test::dispatchPendingMessages;
using copperhaze::test::PlainWindow;
using copperhaze::test::pumpUntil;
using copperhaze::test::TrackedContent;
using Dialog = cmn::FullClientDialog;

namespace
{
/** Content with a focusable button, like every dialog of the frame. */
class FormContent : public TrackedContent
{
public:
    FormContent (bool& deletedFlag, int w, int h) : TrackedContent (deletedFlag, w, h)
    {
        addAndMakeVisible (button);
        // The button ends at (90, 34) inside the content, so the pixel that the paint test samples
        // at (150, 150) shows the plain fill, and a click on the centre of a 400 x 300 form misses
        // the button.
        button.setBounds (10, 10, 80, 24);
    }

    juce::TextButton button { "Ok" };
};

// Source-over blend of a translucent colour onto an opaque one, giving the pixel value a dimmed
// parent should show. For the default window 0xff204060 under 0x40808080, a is 64 / 255 = 0.251,
// so red goes from 32 to 56, green from 64 to 80 and blue from 96 to 104.
juce::Colour blend (juce::Colour bottom, juce::Colour top)
{
    const double a = top.getAlpha() / 255.0;
    auto mix = [a] (int lo, int hi) { return (juce::uint8) std::lround (lo + (hi - lo) * a); };
    return juce::Colour (mix (bottom.getRed(), top.getRed()), mix (bottom.getGreen(), top.getGreen()),
                         mix (bottom.getBlue(), top.getBlue()), (juce::uint8) 0xff);
}

// Allows a difference of 1 per channel, for rounding in the renderer. Alpha is not compared. The
// actual colour is printed on failure because three separate channel messages are hard to read.
void expectNear (juce::Colour actual, juce::Colour expected)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), 1) << actual.toDisplayString (true);
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 1) << actual.toDisplayString (true);
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 1) << actual.toDisplayString (true);
}
}

// Each test gets its own window and at most one dialog tracked by the fixture. The dialog owns the
// content, so the fixture keeps plain observers of both and learns about deletion from the weak
// pointer and from the flag that the content sets.
class FullClientDialogTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // Deletes whatever a test left open while the window and contentDeleted still exist, since
        // the content's destructor writes to that flag. The messages still queued are then run
        // here, so they do not reach the next test.
        Dialog::deleteDialogsOf (window);
        dispatchPendingMessages();
    }

    // Opens a dialog over the window and returns it. It may be called again once the previous
    // dialog is gone: both pointers are replaced, and the new content's constructor sets
    // contentDeleted back to false.
    Dialog* showForm (int w = 400, int h = 300, bool dismissButton = true, bool outsideClick = true, float dim = 0.25f)
    {
        content = new FormContent (contentDeleted, w, h);
        dialog = Dialog::show (&window, "Preset", content, Dialog::Options().withDimming (dim).withDismissButtonShown (dismissButton).withOutsideClickClosing (outsideClick));
        return dialog.getComponent();
    }

    // The weak pointer turns null when the dialog is deleted, so this reports the deletion itself
    // and not merely that a close was asked for. It is also true before the first dialog is shown.
    bool isGone() { return dialog == nullptr; }

    PlainWindow window;
    juce::Component::SafePointer<Dialog> dialog;
    // Not owned, and not reset when the dialog deletes the content. After a close, look at
    // contentDeleted and leave this pointer alone until showForm() has run again.
    FormContent* content = nullptr;
    bool contentDeleted = false;
};

// Checks the whole layout with numbers. The content is centred in the 1024 x 800 window at (312,
// 250). The title bar, 22 high, sits directly above it at y = 228, and the panel adds 20 pixels on
// each side of both, giving (292, 208) with a size of 440 x 362.
TEST_F (FullClientDialogTest, centresTheContentInsideItsPanel)
{
    auto* d = showForm();
    ASSERT_NE (d, nullptr);

    // Title bar height: 1.4 x the 16-pixel bold font, rounded.
    const int t = juce::roundToInt (1.4 * 16.0);
    EXPECT_EQ (d->getTitleBarHeight(), t);
    EXPECT_EQ (d->getParentComponent(), &window);
    EXPECT_EQ (d->getBounds(), window.getLocalBounds());
    EXPECT_EQ (content->getBounds(), juce::Rectangle<int> ((1024 - 400) / 2, (800 - 300) / 2, 400, 300));
    EXPECT_EQ (d->getPanelBounds(), juce::Rectangle<int> (312 - 20, 250 - t - 20, 400 + 40, 300 + t + 40));
    EXPECT_EQ (d->getTitleBarBounds(), juce::Rectangle<int> (312, 250 - t, 400, t));
    ASSERT_NE (d->getDismissButton(), nullptr);
    // With a 22-pixel title bar this is 1.8 * 22 = 39.6, rounded to 40, so the button covers x =
    // 672 to 712 and ends flush with the content's right edge.
    const int buttonWidth = juce::roundToInt (1.8 * t);
    EXPECT_EQ (d->getDismissButton()->getBounds(), juce::Rectangle<int> (312 + 400 - buttonWidth, 250 - t, buttonWidth, t));
    EXPECT_EQ (d->getDismissButton()->getTooltip(), "Dismiss");
    EXPECT_EQ (d->getName(), "Preset");
    EXPECT_TRUE (d->isCurrentlyModal());
    EXPECT_TRUE (d->isAlwaysOnTop());
    EXPECT_TRUE (content->button.hasKeyboardFocus (false));
}

TEST_F (FullClientDialogTest, keepsTheContentTwentyPixelsFromTheEdgesAndFollowsTheParentSize)
{
    // Plain centring would give (12, 5) here, which is less than the 20-pixel margin on both axes,
    // so the position is raised to (20, 20). The content then reaches y = 810, past the window's
    // bottom: the top left margin wins over fitting.
    auto* d = showForm (1000, 790);
    EXPECT_EQ (content->getPosition(), juce::Point<int> (20, 20));

    // Resizing the parent must lay the dialog out again without a further call. There is room now,
    // so the content is centred: (1200 - 1000) / 2 = 100 and (900 - 790) / 2 = 55.
    window.setSize (1200, 900);
    EXPECT_EQ (d->getBounds(), juce::Rectangle<int> (0, 0, 1200, 900));
    EXPECT_EQ (content->getPosition(), juce::Point<int> (100, 55));
    EXPECT_EQ (d->getPanelBounds().getPosition(), juce::Point<int> (80, 55 - d->getTitleBarHeight() - 20));
}

TEST_F (FullClientDialogTest, nullContentOrParentShowsNothing)
{
    EXPECT_EQ (Dialog::show (&window, "x", nullptr, Dialog::Options::forDialog()), nullptr);
    EXPECT_EQ (window.getNumChildComponents(), 0);

    // show() takes over the content even when it cannot show it. The flag becomes true only in the
    // content's destructor, so it proves that a caller passing a null parent has nothing left to
    // delete.
    bool deleted = false;
    EXPECT_EQ (Dialog::show (nullptr, "x", new TrackedContent (deleted, 10, 10), Dialog::Options::forDialog()), nullptr);
    EXPECT_TRUE (deleted);
}

TEST_F (FullClientDialogTest, dimsTheParentOnceWhenStacked)
{
    showForm (200, 100);
    // The condition holds from the start, so this simply runs the messages that showing the dialog
    // left in the queue before the picture is taken.
    pumpUntil ([] { return true; });

    const auto dimmed = blend (window.colour, juce::Colour (0x40808080));
    // The pixel at (5, 5) lies outside each panel in this test, so it shows the parent with
    // nothing but the dimming on top.
    auto snapshot = window.createComponentSnapshot (window.getLocalBounds());
    expectNear (snapshot.getPixelAt (5, 5), dimmed);

    bool secondDeleted = false;
    auto second = Dialog::show (&window, "Second", new TrackedContent (secondDeleted, 100, 50), Dialog::Options::forDialog());
    ASSERT_NE (second, nullptr);
    // The second dialog finds the parent already dimmed and has its own dimming set to 0, while
    // the first keeps 0.25. Dimming twice would take the window's red from 56 to about 74, well
    // beyond the tolerance of 1.
    EXPECT_FLOAT_EQ (second->getOptions().dimBackground, 0.0f);
    EXPECT_FLOAT_EQ (dialog->getOptions().dimBackground, 0.25f);

    snapshot = window.createComponentSnapshot (window.getLocalBounds());
    expectNear (snapshot.getPixelAt (5, 5), dimmed);

    // Without dimming the parent shows through unchanged.
    Dialog::deleteDialogsOf (window);
    bool thirdDeleted = false;
    Dialog::show (&window, "Third", new TrackedContent (thirdDeleted, 100, 50), Dialog::Options::forDialog().withDimming (0.0f));
    snapshot = window.createComponentSnapshot (window.getLocalBounds());
    expectNear (snapshot.getPixelAt (5, 5), window.colour);

    // Deletes the third dialog while the local flags are still in scope, and lets the next line
    // confirm that both contents went with their dialogs.
    Dialog::deleteDialogsOf (window);
    EXPECT_TRUE (secondDeleted && thirdDeleted);
}

TEST_F (FullClientDialogTest, aDialogOpenedFromAMessageBoxResultIsDimmedOnceTheBoxIsGone)
{
    // Typical flow: a question box whose answer opens the next dialog (say, a name prompt).
    // The box is still closing when its callback runs; the new dialog dims all the same.
    const auto dimmed = blend (window.colour, juce::Colour (0x40808080));
    // A weak pointer, filled in by the callback further down. It lets the wait see when the second
    // dialog appears and would turn null if that dialog were deleted together with the box.
    juce::Component::SafePointer<Dialog> opened;
    bool openedDeleted = false;

    auto* box = new Dialog::MessageBox ("Save the changes as a new preset?", juce::MessageBoxIconType::QuestionIcon);
    box->addButton ("Save", 1);
    box->addButton ("Cancel", 0);
    box->setResultCallback (juce::ModalCallbackFunction::create ([this, &opened, &openedDeleted] (int) {
        opened = Dialog::show (&window, "Preset name", new TrackedContent (openedDeleted, 300, 120),
                               Dialog::Options::forDialog());
    }));
    // The fixture's pointer follows the message box here, not a form, so the wait below can tell
    // when the box has been deleted.
    dialog = Dialog::show (&window, "Verkano-CopperhazeEx", box, Dialog::Options::forMessageBox());
    ASSERT_NE (dialog, nullptr);

    // The button sits several components deep, so its centre is taken in screen coordinates and
    // turned into window coordinates, which click() expects. Index 0 is the first button added,
    // "Save".
    window.click (box->getButton (0)->getScreenBounds().getCentre() - window.getScreenPosition());
    // Both conditions are needed. The callback opens the new dialog while the box still exists, so
    // waiting for the new dialog alone could take the picture with both on screen.
    ASSERT_TRUE (pumpUntil ([&] { return dialog == nullptr && opened != nullptr; }));

    EXPECT_FLOAT_EQ (opened->getOptions().dimBackground, 0.25f);
    EXPECT_TRUE (opened->isCurrentlyModal());
    auto snapshot = window.createComponentSnapshot (window.getLocalBounds());
    expectNear (snapshot.getPixelAt (5, 5), dimmed);

    // A dialog stacked over the new one still does not dim a second time.
    bool thirdDeleted = false;
    auto third = Dialog::show (&window, "Third", new TrackedContent (thirdDeleted, 100, 50), Dialog::Options::forDialog());
    ASSERT_NE (third, nullptr);
    EXPECT_FLOAT_EQ (third->getOptions().dimBackground, 0.0f);
    snapshot = window.createComponentSnapshot (window.getLocalBounds());
    expectNear (snapshot.getPixelAt (5, 5), dimmed);
}

TEST_F (FullClientDialogTest, aDialogWhoseCloseWasAskedForStopsDimmingAndNoLongerCounts)
{
    auto* first = showForm (200, 100);
    // closeAsync() marks the dialog as no longer open at once, but deletion waits for the message
    // loop. The lines up to the wait below run in that gap, with the old dialog still a child of
    // the window.
    Dialog::closeAsync (first);
    EXPECT_FALSE (first->isOpen());

    bool nextDeleted = false;
    juce::Component::SafePointer<Dialog> next = Dialog::show (&window, "Next", new TrackedContent (nextDeleted, 100, 50),
                                                              Dialog::Options::forDialog());
    ASSERT_NE (next, nullptr);
    EXPECT_TRUE (next->isOpen());
    // A dialog that is on its way out must not count as the one that dims. If it did, this one
    // would get 0 and the parent would turn bright as soon as the first was deleted.
    EXPECT_FLOAT_EQ (next->getOptions().dimBackground, 0.25f);

    // While both are still there, the parent is dimmed once, not twice.
    auto snapshot = window.createComponentSnapshot (window.getLocalBounds());
    expectNear (snapshot.getPixelAt (5, 5), blend (window.colour, juce::Colour (0x40808080)));

    // Once the first dialog is really gone the picture must stay the same, which shows that the
    // dimming already came from the second one.
    ASSERT_TRUE (pumpUntil ([this] { return isGone(); }));
    ASSERT_NE (next, nullptr);
    snapshot = window.createComponentSnapshot (window.getLocalBounds());
    expectNear (snapshot.getPixelAt (5, 5), blend (window.colour, juce::Colour (0x40808080)));
}

TEST_F (FullClientDialogTest, paintsTheTitledPanelAroundTheContent)
{
    auto* d = showForm (300, 200);
    auto snapshot = window.createComponentSnapshot (window.getLocalBounds());
    auto& lf = *cmn::PluginLookAndFeel::getInstance();

    const auto bar = d->getTitleBarBounds();
    // Two pixels in from the left edge the bar shows its plain background, clear of the title
    // text.
    expectNear (snapshot.getPixelAt (bar.getX() + 2, bar.getCentreY()), lf.panelColour);
    expectNear (snapshot.getPixelAt (content->getX() + 150, content->getY() + 150), juce::Colour (0xff336655));
    // Outline 4.5 pixels outside the content, drawn 2 wide.
    expectNear (snapshot.getPixelAt (content->getX() + 150, content->getBottom() + 4), lf.outlineColour);

    // Some title text is drawn in the title bar.
    int bright = 0;
    // Stops at the dismiss button so that its own bright pixels are not taken for title text.
    for (int x = bar.getX(); x < d->getDismissButton()->getX(); ++x)
        for (int y = bar.getY(); y < bar.getBottom(); ++y)
            if (snapshot.getPixelAt (x, y).getBrightness() > 0.6f)
                ++bright;
    EXPECT_GT (bright, 10);
}

TEST_F (FullClientDialogTest, theDismissButtonClosesAndDeletesTheContent)
{
    auto* d = showForm();
    // The dialog fills the window from (0, 0), so bounds relative to the dialog can be used
    // directly as window positions. The other tests here rely on this too.
    window.click (d->getDismissButton()->getBounds().getCentre());
    ASSERT_TRUE (pumpUntil ([this] { return isGone(); }));
    EXPECT_TRUE (contentDeleted);
    EXPECT_EQ (window.getNumChildComponents(), 0);
    // The modal manager keeps its own list of components, so a dialog left in it would go on
    // blocking input to the window after its deletion.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F (FullClientDialogTest, outsideClicksAndEscapeCloseOnlyWhenAskedTo)
{
    struct Case
    {
        bool dismissButton, outsideClick, closes;
    };

    // Escape and outside clicks follow one rule: both the dismiss button and outside-click closing
    // must be on. Either option alone leaves the dialog open.
    for (const auto& c : { Case { true, true, true }, Case { true, false, false }, Case { false, true, false } })
    {
        SCOPED_TRACE (std::to_string (c.dismissButton) + " " + std::to_string (c.outsideClick));

        for (bool useEscape : { false, true })
        {
            showForm (400, 300, c.dismissButton, c.outsideClick);

            if (useEscape)
                window.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
            else
                window.click ({ 30, 30 });

            if (c.closes)
            {
                EXPECT_TRUE (pumpUntil ([this] { return isGone(); }));
                EXPECT_TRUE (contentDeleted);
            }
            else
            {
                // Closing happens through a message, so a close that was wrongly posted gets its
                // chance to run before the dialog is checked.
                dispatchPendingMessages();
                EXPECT_FALSE (isGone());
                EXPECT_TRUE (dialog->isCurrentlyModal());
                // The next pass shows a new dialog and must not find this one still open beneath
                // it.
                Dialog::deleteDialogsOf (window);
            }
        }
    }
}

TEST_F (FullClientDialogTest, escapeReachesADialogWhoseContentTakesNoFocus)
{
    // This content has no child that accepts the keyboard focus, so the key press has to find its
    // way to the dialog itself.
    bool deleted = false;
    dialog = Dialog::show (&window, "Plain", new TrackedContent (deleted, 200, 100), Dialog::Options::forDialog());
    window.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (pumpUntil ([this] { return isGone(); }));
    EXPECT_TRUE (deleted);
    // The flag is local to the test. If Escape had failed, the content would otherwise be deleted
    // in TearDown(), after the flag is gone.
    Dialog::deleteDialogsOf (window);
}

TEST_F (FullClientDialogTest, aClickInsideThePanelDoesNotClose)
{
    auto* d = showForm();
    window.click (d->getTitleBarBounds().getCentre().translated (-50, 0));
    window.click (content->getBounds().getCentre());
    dispatchPendingMessages();
    EXPECT_FALSE (isGone());
}

TEST_F (FullClientDialogTest, draggingTheTitleBarMovesTheContentButNeverOutOfTheDialog)
{
    auto* d = showForm();
    // The press lands at (452, 239), left of the dismiss button. The offset from the content's
    // corner is (140, -11), and the content should keep that distance to the mouse for the whole
    // drag.
    const auto start = d->getTitleBarBounds().getCentre().translated (-60, 0);
    const auto offset = start - content->getPosition();

    window.press (start);
    window.drag (start + juce::Point<int> (-100, 30));
    EXPECT_EQ (content->getPosition(), juce::Point<int> (312 - 100, 250 + 30));
    EXPECT_EQ (d->getTitleBarBounds().getPosition(), juce::Point<int> (212, 280 - d->getTitleBarHeight()));

    // Without a limit this mouse position would put the content at (-399, -399). It stops at (20,
    // 20), the same margin as in the initial layout.
    window.drag (juce::Point<int> (1, 1) + offset - juce::Point<int> (400, 400));
    EXPECT_EQ (content->getPosition(), juce::Point<int> (20, 20));

    // Here the content would go to (880, 801). It is held so that its bottom right corner meets
    // the window's corner at (1024, 800): there is no 20-pixel margin on these two sides.
    window.drag ({ 1020, 790 });
    EXPECT_EQ (content->getBounds().getBottomRight(), juce::Point<int> (1024, 800));
    window.release ({ 1020, 790 });
    EXPECT_FALSE (isGone());
}

TEST_F (FullClientDialogTest, closeAsyncClosesLaterAndToleratesAGoneDialog)
{
    auto* d = showForm();
    Dialog::closeAsync (d);
    // The dialog must outlive the call, since code inside the dialog may ask for the close while
    // its own methods are still running.
    EXPECT_FALSE (isGone());
    EXPECT_TRUE (pumpUntil ([this] { return isGone(); }));
    EXPECT_TRUE (contentDeleted);

    // Twice, and after deletion: nothing happens.
    d = showForm();
    Dialog::closeAsync (d);
    // Two closes are queued for one dialog. The first one to run leads to its deletion, and the
    // second must then do nothing.
    Dialog::closeAsync (d);
    EXPECT_TRUE (pumpUntil ([this] { return isGone(); }));
    Dialog::closeAsync (nullptr);
    dispatchPendingMessages();

    // Other commands are ignored.
    d = showForm();
    // Uses an id next to the real close command, to show that the dialog compares the id and does
    // not close on just any command message.
    d->postCommandMessage (Dialog::closeCommandId + 1);
    dispatchPendingMessages();
    EXPECT_FALSE (isGone());
}

// The search starts at the component's parent, so a dialog is not its own parent dialog. The
// window above it and a null pointer both give null.
TEST_F (FullClientDialogTest, findParentDialogLooksAboveTheComponent)
{
    auto* d = showForm();
    EXPECT_EQ (Dialog::findParentDialog (content), d);
    EXPECT_EQ (Dialog::findParentDialog (&content->button), d);
    EXPECT_EQ (Dialog::findParentDialog (d), nullptr);
    EXPECT_EQ (Dialog::findParentDialog (&window), nullptr);
    EXPECT_EQ (Dialog::findParentDialog (nullptr), nullptr);
}

//==============================================================================
TEST (FullClientDialogOwnership, closingOneEditorDeletesOnlyItsOwnDialogs)
{
    PlainWindow first, second (juce::Colour (0xff402020));
    juce::Component panel;
    panel.setBounds (100, 100, 600, 500);
    first.addAndMakeVisible (panel);

    bool firstDeleted = false, panelDeleted = false, secondDeleted = false;
    juce::Component::SafePointer<Dialog> onFirst = Dialog::show (&first, "A", new TrackedContent (firstDeleted, 200, 100), Dialog::Options::forDialog());
    juce::Component::SafePointer<Dialog> onPanel = Dialog::show (&panel, "A2", new TrackedContent (panelDeleted, 100, 100), Dialog::Options::forDialog());
    juce::Component::SafePointer<Dialog> onSecond = Dialog::show (&second, "B", new TrackedContent (secondDeleted, 200, 100), Dialog::Options::forDialog());
    ASSERT_TRUE (onFirst != nullptr && onPanel != nullptr && onSecond != nullptr);

    // A dialog already closing (no longer modal, not yet deleted) belongs to the editor too.
    bool closingDeleted = false;
    juce::Component::SafePointer<Dialog> closing = Dialog::show (&first, "A3", new TrackedContent (closingDeleted, 50, 50), Dialog::Options::forDialog());
    // Takes the dialog out of its modal state while deletion is still to come through the message
    // loop. A search through the modal components alone would miss it.
    closing->exitModalState (0);

    // The three are the dialog on the window, the one on its child panel and the one already
    // closing. The dialog on the other window is not counted.
    EXPECT_EQ (Dialog::deleteDialogsOf (first), 3);

    // Gone at once, before the editor tears anything else down.
    EXPECT_EQ (onFirst, nullptr);
    EXPECT_EQ (onPanel, nullptr);
    EXPECT_EQ (closing, nullptr);
    EXPECT_TRUE (firstDeleted && panelDeleted && closingDeleted);

    ASSERT_NE (onSecond, nullptr);
    EXPECT_TRUE (onSecond->isCurrentlyModal());
    EXPECT_FALSE (secondDeleted);

    // Runs what the deleted dialogs left in the queue. None of it may end the modal state of the
    // other window's dialog.
    dispatchPendingMessages();
    ASSERT_NE (onSecond, nullptr);
    EXPECT_TRUE (onSecond->isCurrentlyModal());
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);

    // The other editor's dialog still works.
    second.click (onSecond->getDismissButton()->getBounds().getCentre());
    EXPECT_TRUE (pumpUntil ([&] { return onSecond == nullptr; }));
    EXPECT_TRUE (secondDeleted);
    EXPECT_EQ (Dialog::deleteDialogsOf (second), 0);
}

TEST (FullClientDialogOwnership, aParentDeletedFirstTakesItsDialogsWithIt)
{
    auto parent = std::make_unique<PlainWindow>();
    bool deleted = false;
    juce::Component::SafePointer<Dialog> dialog = Dialog::show (parent.get(), "Orphan", new TrackedContent (deleted, 200, 100), Dialog::Options::forDialog());
    ASSERT_NE (dialog, nullptr);

    // Deletes the window while its dialog is still modal. The dialog may go at once or stay behind
    // without a parent for a moment; both are accepted, as long as the message loop then finishes
    // the deletion.
    parent.reset();
    EXPECT_TRUE (dialog == nullptr || dialog->getParentComponent() == nullptr);

    EXPECT_TRUE (pumpUntil ([&] { return dialog == nullptr; }));
    EXPECT_TRUE (deleted);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    // A close posted to it earlier finds nothing.
    PlainWindow other;
    bool otherDeleted = false;
    juce::Component::SafePointer<Dialog> later = Dialog::show (&other, "Later", new TrackedContent (otherDeleted, 200, 100), Dialog::Options::forDialog());
    // The order matters: the close is queued first, then the dialog is deleted directly, so the
    // message arrives for a component that no longer exists.
    Dialog::closeAsync (later);
    Dialog::deleteDialogsOf (other);
    dispatchPendingMessages();
    EXPECT_TRUE (otherDeleted);
}
