// The ready-made message box, in a dialog over a real window and over a processor's editor.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "cmn/ui/FullClientDialog.h"
#include "cmn/ui/FullClientDialogHost.h"
#include "cmn/ui/PluginLookAndFeel.h"
#include "tests/common/MinimalFrameProcessor.h"
#include "tests/common/RecordingCallback.h"
#include "tests/gui/ui/GuiTestSupport.h"

#include <thread>

using copperhaze::test::dispatchPendingMessages;
using copperhaze::test::PlainWindow;
using copperhaze::test::pumpUntil;
using copperhaze::test::RecordingCallback;
using Dialog = cmn::FullClientDialog;
using Box = cmn::FullClientDialog::MessageBox;
using Icon = juce::MessageBoxIconType;

namespace
{
// Tests message boxes in two settings. MessageBoxTest puts a Box in a Dialog over a plain window
// and drives it with clicks and keys, while the ProcessorDialogs tests ask a TestProcessor, whose
// TestEditor hosts the dialogs. Message and question requests are only posted, so those tests run
// the message loop until findBox sees a box among the editor's children, then trigger its buttons.
// The value given to each button comes back through a callback into a results vector, which shows
// both what was answered and how often.
class TestEditor : public juce::AudioProcessorEditor,
                   public cmn::FullClientDialogHost
{
public:
    // The bases are built in the order they are declared, so the editor's Component part already
    // exists when it is handed to the dialog host.
    TestEditor (juce::AudioProcessor& p, juce::Rectangle<int> bounds)
        : juce::AudioProcessorEditor (p), cmn::FullClientDialogHost (static_cast<juce::Component&> (*this))
    {
        // JUCE expects an editor to have a size by the end of its constructor. The position
        // becomes a screen position once openEditor puts the editor on the desktop.
        setBounds (bounds);
    }

    // Dialogs go while the editor and its host base are both still whole. Left to the base
    // destructors, they would be children of a half-destroyed parent.
    ~TestEditor() override { Dialog::deleteDialogsOf (*this); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff0e1621)); }
};

class TestProcessor : public copperhaze::test::MinimalFrameProcessor
{
public:
    // Called in the most derived destructor, while virtual calls still reach this class's
    // overrides. Once this body ends they would resolve to the base class.
    ~TestProcessor() override { prepareForDestruction(); }

    juce::AudioProcessorEditor* createEditor() override { return new TestEditor (*this, editorBounds); }
    bool hasEditor() const override { return true; }

    // Read when createEditor runs, so a test with bounds of its own must set them before
    // openEditor. A later change does not move an open editor.
    juce::Rectangle<int> editorBounds { 60, 60, 800, 600 };

    /** Opens the editor in a window of its own. */
    juce::AudioProcessorEditor* openEditor()
    {
        // JUCE returns the already active editor if there is one and calls createEditor only
        // otherwise, so a second call does not give a second editor.
        auto* editor = createEditorIfNeeded();
        editor->addToDesktop (0);
        editor->setVisible (true);
        // A component counts as showing only when it is visible and has a window. Tests that
        // compare peers or screen positions rely on that window being there.
        pumpUntil ([editor] { return editor->isShowing(); });
        return editor;
    }

    void closeEditor()
    {
        delete getActiveEditor();
    }
};

// Looks at direct children only and returns the first box found. Null means that no message box is
// open, although a dialog with other content may be. The caller does not own the box, and the
// pointer is dead once its dialog closes, so it has to be fetched again for the next message.
Box* findBox (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* dialog = dynamic_cast<Dialog*> (child))
            if (auto* box = dynamic_cast<Box*> (dialog->getContent()))
                return box;
    return nullptr;
}
}

class MessageBoxTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // A test may end with its box still open, as outsideClicksDoNotCloseAMessage does. Members
        // are destroyed in reverse order, so results would go before window and the dialogs still
        // in it. Deleting the dialogs here keeps their callbacks from outliving the vector they
        // report to.
        Dialog::deleteDialogsOf (window);
        dispatchPendingMessages();
    }

    // Shows a box over the fixture's window and leaves its dialog in the member. Buttons take
    // their indices from the order of the list, so getButton (0) is the first pair, and the second
    // half of each pair is the value the callback receives. The callback is attached before the
    // dialog is shown, so no press can precede it.
    Box* showBox (const juce::String& message, juce::MessageBoxIconType icon, std::initializer_list<std::pair<const char*, int>> buttons)
    {
        auto* box = new Box (message, icon);
        for (auto [caption, value] : buttons)
            box->addButton (caption, value);
        box->setResultCallback (new RecordingCallback (results, callbackDeleted));
        dialog = Dialog::show (&window, "Verkano-CopperhazeEx", box, Dialog::Options::forMessageBox());
        return box;
    }

    PlainWindow window;
    // Turns null when the dialog is deleted, which is how the tests wait for closing without
    // touching a dead object.
    juce::Component::SafePointer<Dialog> dialog;
    std::vector<int> results;
    bool callbackDeleted = false;
};

TEST_F (MessageBoxTest, keepsTheFirst2048CharactersAndShowsAnEmptyMessageAsABlank)
{
    // 300 repeats of ten characters make 3000, so 952 are cut off. The kept text ends in the
    // middle of a repeat, at "abcdefgh", since 2048 is 204 * 10 + 8.
    const auto longText = juce::String::repeatedString ("abcdefghij", 300);
    EXPECT_EQ (Box (longText, Icon::WarningIcon).getText(), longText.substring (0, 2048));
    EXPECT_EQ (Box ({}, Icon::WarningIcon).getText(), " ");
    // 7 is none of the named icon types, and the box falls back to the information icon.
    EXPECT_EQ (Box ("Short", static_cast<Icon> (7)).getIconType(), Icon::InfoIcon);
}

TEST_F (MessageBoxTest, oneOrTwoButtonsShareTheWidestWidthThreeKeepTheirOwn)
{
    auto& lf = *cmn::PluginLookAndFeel::getInstance();
    const int height = lf.getButtonHeight();

    Box two ("Save changes?", Icon::QuestionIcon);
    two.addButton ("Save and continue", 1);
    two.addButton ("Cancel", 0);
    ASSERT_EQ (two.getNumButtons(), 2);
    const int widest = lf.getTextButtonWidthToFitText (*two.getButton (0), height);
    EXPECT_GT (widest, lf.getTextButtonWidthToFitText (*two.getButton (1), height));
    EXPECT_EQ (two.getButton (0)->getWidth(), widest);
    EXPECT_EQ (two.getButton (1)->getWidth(), widest);
    EXPECT_EQ (two.getButton (0)->getHeight(), height);

    // Side by side, 16 apart, centred, bottom edges at 95 % of the height.
    const int total = 2 * widest + 16;
    // For example, with a widest button of 120 in a box 350 wide, total is 256, the first button
    // starts at 47, the second at 183 and ends at 303, which leaves 47 on the right as well.
    EXPECT_EQ (two.getButton (0)->getX(), (two.getWidth() - total) / 2);
    EXPECT_EQ (two.getButton (1)->getX(), two.getButton (0)->getRight() + 16);
    EXPECT_EQ (two.getButton (0)->getBottom(), juce::roundToInt (0.95 * two.getHeight()));
    // The area is inset by 10 at the left, top and right but reaches the bottom edge, so it also
    // spans the strip where the buttons lie.
    EXPECT_EQ (two.getTextArea(), juce::Rectangle<int> (10, 10, two.getWidth() - 20, two.getHeight() - 10));
    EXPECT_GE (two.getWidth(), 350);

    Box three ("Choose", Icon::WarningIcon);
    three.addButton ("A much longer caption", 1);
    three.addButton ("No", 2);
    three.addButton ("Cancel", 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (three.getButton (i)->getWidth(), lf.getTextButtonWidthToFitText (*three.getButton (i), height)) << i;
    // Shows that the captions really need different widths. Were they equal, the loop above would
    // pass for shared widths too.
    EXPECT_NE (three.getButton (0)->getWidth(), three.getButton (1)->getWidth());
}

TEST_F (MessageBoxTest, theChosenButtonReachesTheCallbackOnceAndClosesTheDialog)
{
    // Index and value differ in both pairs: button 0 answers 1 and button 1 answers 0. A callback
    // given the index instead of the value would fail.
    for (auto [index, expected] : { std::pair { 0, 1 }, { 1, 0 } })
    {
        // Both rounds write to the fixture's vector. Without this, the second would compare { 1, 0
        // } with { 0 }.
        results.clear();
        auto* box = showBox ("Replace the preset?", Icon::QuestionIcon, { { "Replace", 1 }, { "Cancel", 0 } });
        // The button sits inside the box, so its centre goes through screen coordinates to become
        // a position in the window, which is what click takes.
        const auto centre = box->getButton (index)->getScreenBounds().getCentre() - window.getScreenPosition();

        // Two presses before anything runs: the result is delivered once.
        window.click (centre);
        window.click (centre);
        ASSERT_TRUE (pumpUntil ([this] { return dialog == nullptr; }));
        EXPECT_EQ (results, std::vector<int> { expected });
        EXPECT_TRUE (callbackDeleted);
    }
}

TEST_F (MessageBoxTest, theDismissButtonDropsTheCallbackUncalled)
{
    showBox ("Nothing to choose", Icon::WarningIcon, { { "OK", 1 } });
    // These bounds are relative to the button's parent and are used as window coordinates
    // unchanged, which holds only while that parent starts at the window's top left corner.
    window.click (dialog->getDismissButton()->getBounds().getCentre());
    ASSERT_TRUE (pumpUntil ([this] { return dialog == nullptr; }));
    // Dismissing is not the same as cancelling: a Cancel button would have delivered its 0,
    // whereas here the callback is destroyed without a call.
    EXPECT_TRUE (results.empty());
    EXPECT_TRUE (callbackDeleted);
}

TEST_F (MessageBoxTest, outsideClicksDoNotCloseAMessage)
{
    showBox ("Stay", Icon::WarningIcon, { { "OK", 1 } });
    window.click ({ 5, 5 });
    window.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    // Closing may finish in a posted message, so the queue is emptied first. Otherwise the dialog
    // could still be there merely because nothing had run yet.
    dispatchPendingMessages();
    EXPECT_NE (dialog, nullptr);
    EXPECT_TRUE (results.empty());
}

TEST_F (MessageBoxTest, theIconIsDrawnOnlyWhenAsked)
{
    auto iconPixels = [this] (Icon icon) {
        auto* box = new Box ("Message text", icon);
        box->addButton ("OK", 1);
        dialog = Dialog::show (&window, "Icons", box, Dialog::Options::forMessageBox().withDimming (0.0f));
        auto image = box->createComponentSnapshot (box->getLocalBounds());
        // The snapshot is already taken, so the box can go with its dialog, and the next icon
        // starts with an empty window.
        Dialog::deleteDialogsOf (window);

        // The icon circle covers (20, 20) to (20 + size) and is tinted, not background grey-blue.
        const auto background = cmn::PluginLookAndFeel::getInstance()->backgroundColour;
        // Counts the pixels that differ from the background in a square of 38 by 38, 1444 in all.
        // The zero expected without an icon therefore also requires the message text to stay out
        // of that square.
        int tinted = 0;
        for (int y = 22; y < 60; ++y)
            for (int x = 22; x < 60; ++x)
                if (image.getPixelAt (x, y) != background)
                    ++tinted;
        return tinted;
    };

    EXPECT_EQ (iconPixels (Icon::NoIcon), 0);
    EXPECT_GT (iconPixels (Icon::QuestionIcon), 200);
    EXPECT_GT (iconPixels (Icon::WarningIcon), 200);
    EXPECT_GT (iconPixels (Icon::InfoIcon), 200);
}

//==============================================================================
TEST (ProcessorDialogs, showNothingWithoutAnEditor)
{
    TestProcessor processor;
    bool deleted = false;
    auto* content = new juce::Component();
    EXPECT_FALSE (processor.showDialogInEditor ("Deals", content, Dialog::Options::forMessageBox()));
    // A refused dialog leaves its content with the caller. Where showDialogInEditor returns true,
    // the tests do not delete it.
    delete content;

    std::vector<int> results;
    Box::show ("No editor", new RecordingCallback (results, deleted), "OK");
    // The callback is already gone before any message has been dispatched, so a box that cannot be
    // shown disposes of it during the call.
    EXPECT_TRUE (deleted);
    EXPECT_TRUE (results.empty());

    processor.showMessageAsync ("No editor", [&results] (int r) { results.push_back (r); });
    dispatchPendingMessages();
    EXPECT_TRUE (results.empty());
}

TEST (ProcessorDialogs, showDialogInEditorCoversTheActiveEditor)
{
    TestProcessor processor;
    auto* editor = processor.openEditor();

    auto* content = new juce::Component();
    content->setSize (300, 200);
    EXPECT_TRUE (processor.showDialogInEditor ("Latest Deals", content, Dialog::Options::forMessageBox()));

    auto* dialog = Dialog::findParentDialog (content);
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getParentComponent(), editor);
    EXPECT_EQ (dialog->getName(), "Latest Deals");
    EXPECT_TRUE (dialog->getOptions().withDismissButton);
    EXPECT_FALSE (dialog->getOptions().dismissOnOutsideClick);
    EXPECT_FLOAT_EQ (dialog->getOptions().dimBackground, 0.25f);

    processor.closeEditor();
    dispatchPendingMessages();
    // Modal state is shared by the whole application, so a dialog left behind by a closed editor
    // would still count here and could block input in later tests.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST (ProcessorDialogs, messagesAndQuestionsArePostedToTheEditor)
{
    TestProcessor processor;
    auto* editor = processor.openEditor();
    std::vector<int> results;

    // Empty text is dropped for messages and questions alike, even with an editor open to show
    // them.
    processor.showMessageAsync ({}, [&results] (int r) { results.push_back (r); });
    processor.showQuestionAsync (
        {}, [&results] (int r) { results.push_back (r); }, "Yes");
    dispatchPendingMessages();
    EXPECT_EQ (findBox (*editor), nullptr);

    processor.showMessageAsync ("Saved.", [&results] (int r) { results.push_back (r); });
    // The call only posts the request, even on the message thread. The box appears once the loop
    // runs.
    EXPECT_EQ (findBox (*editor), nullptr);
    ASSERT_TRUE (pumpUntil ([editor] { return findBox (*editor) != nullptr; }));

    auto* box = findBox (*editor);
    EXPECT_EQ (box->getIconType(), Icon::WarningIcon);
    ASSERT_EQ (box->getNumButtons(), 1);
    EXPECT_EQ (box->getButton (0)->getButtonText(), "OK");
    EXPECT_EQ (Dialog::findParentDialog (box)->getName(), processor.getPluginDisplayName());
    EXPECT_EQ (Dialog::findParentDialog (box)->getName(), "Verkano-CopperhazeEx");
    EXPECT_FALSE (Dialog::findParentDialog (box)->getOptions().dismissOnOutsideClick);

    // triggerClick is asynchronous in JUCE, so the answer and the closing are seen only after
    // pumping.
    box->getButton (0)->triggerClick();
    ASSERT_TRUE (pumpUntil ([editor] { return findBox (*editor) == nullptr; }));
    EXPECT_EQ (results, std::vector<int> { 1 });

    processor.showQuestionAsync (
        "Delete it?", [&results] (int r) { results.push_back (r); }, "Delete");
    ASSERT_TRUE (pumpUntil ([editor] { return findBox (*editor) != nullptr; }));
    // The earlier box was deleted with its dialog, so the pointer must be looked up anew.
    box = findBox (*editor);
    EXPECT_EQ (box->getIconType(), Icon::QuestionIcon);
    ASSERT_EQ (box->getNumButtons(), 2);
    EXPECT_EQ (box->getButton (0)->getButtonText(), "Delete");
    EXPECT_EQ (box->getButton (1)->getButtonText(), "Cancel");
    EXPECT_EQ (box->getButton (0)->getWidth(), box->getButton (1)->getWidth());

    box->getButton (1)->triggerClick();
    ASSERT_TRUE (pumpUntil ([editor] { return findBox (*editor) == nullptr; }));
    // The vector was not cleared: 1 is the OK from the message before, 0 is this Cancel.
    EXPECT_EQ (results, (std::vector<int> { 1, 0 }));

    processor.closeEditor();
}

TEST (ProcessorDialogs, closingOneInstancesEditorKeepsTheOthersDialogs)
{
    TestProcessor first;
    auto* firstEditor = first.openEditor();
    TestProcessor second;
    auto* secondEditor = second.openEditor();

    auto* a = new juce::Component();
    a->setSize (200, 100);
    auto* b = new juce::Component();
    b->setSize (200, 100);
    ASSERT_TRUE (first.showDialogInEditor ("A", a, Dialog::Options::forDialog()));
    ASSERT_TRUE (second.showDialogInEditor ("B", b, Dialog::Options::forDialog()));
    // Taken before the first editor closes, so that a wrongly deleted dialog shows up as null and
    // not as a dangling pointer.
    juce::Component::SafePointer<Dialog> dialogB (Dialog::findParentDialog (b));

    first.closeEditor();
    dispatchPendingMessages();

    ASSERT_NE (dialogB, nullptr);
    EXPECT_EQ (dialogB->getParentComponent(), secondEditor);
    EXPECT_TRUE (dialogB->isCurrentlyModal());
    juce::ignoreUnused (firstEditor);

    second.closeEditor();
    dispatchPendingMessages();
    EXPECT_EQ (dialogB, nullptr);
}

TEST (ProcessorDialogs, eachInstanceShowsItsMessagesOverItsOwnEditor)
{
    // The second instance is the most recently constructed one: messages of the first must
    // still appear over the first's editor, whichever thread posts them.
    TestProcessor first;
    first.editorBounds = { 40, 40, 700, 500 };
    auto* firstEditor = first.openEditor();
    TestProcessor second;
    second.editorBounds = { 500, 300, 700, 500 };
    auto* secondEditor = second.openEditor();
    // Makes sure the test can tell the two apart: a message sent by way of the current instance
    // would land over the second editor.
    ASSERT_EQ (cmn::PluginProcessor::getCurrentInstance(), &second);

    std::vector<int> firstResults, secondResults;
    std::thread hostThread ([&] {
        first.showMessageAsync ("Message of the first", [&firstResults] (int r) { firstResults.push_back (r); });
    });
    // The message thread blocks here without dispatching, so this ends only because
    // showMessageAsync does not wait for the message thread. Afterwards the request is certain to
    // be queued.
    hostThread.join();
    second.showQuestionAsync (
        "Question of the second", [&secondResults] (int r) { secondResults.push_back (r); }, "Go");

    ASSERT_TRUE (pumpUntil ([&] { return findBox (*firstEditor) != nullptr && findBox (*secondEditor) != nullptr; }));
    auto* firstBox = findBox (*firstEditor);
    auto* secondBox = findBox (*secondEditor);
    EXPECT_EQ (firstBox->getText(), "Message of the first");
    EXPECT_EQ (firstBox->getIconType(), Icon::WarningIcon);
    EXPECT_EQ (secondBox->getText(), "Question of the second");
    EXPECT_EQ (secondBox->getIconType(), Icon::QuestionIcon);

    // Each box lies on its own editor's window.
    EXPECT_EQ (firstBox->getPeer(), firstEditor->getPeer());
    EXPECT_EQ (secondBox->getPeer(), secondEditor->getPeer());
    // The two editors overlap on the screen, from (500, 300) to (740, 540), so a box in that
    // corner could pass for either. The peer comparison above settles which window it belongs to.
    EXPECT_TRUE (firstEditor->getScreenBounds().contains (firstBox->getScreenBounds()));
    EXPECT_TRUE (secondEditor->getScreenBounds().contains (secondBox->getScreenBounds()));

    // Each answer goes to the instance that asked.
    firstBox->getButton (0)->triggerClick();
    secondBox->getButton (1)->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return findBox (*firstEditor) == nullptr && findBox (*secondEditor) == nullptr; }));
    EXPECT_EQ (firstResults, std::vector<int> { 1 });
    EXPECT_EQ (secondResults, std::vector<int> { 0 });

    first.closeEditor();
    second.closeEditor();
}

TEST (ProcessorDialogs, aMessageWhoseProcessorOrEditorIsGoneWhenItsPostRunsShowsNothing)
{
    TestProcessor other;
    // Kept open throughout, so that a stray message would have another editor to appear over.
    auto* otherEditor = other.openEditor();
    // Declared outside the inner blocks because the queued callbacks capture it by reference and
    // may outlast the processor that was asked.
    std::vector<int> results;

    {
        // The editor closes before the post runs: nothing appears, not even over another editor.
        TestProcessor asking;
        asking.openEditor();
        asking.showMessageAsync ("Too late", [&results] (int r) { results.push_back (r); });
        asking.closeEditor();
        dispatchPendingMessages();
        EXPECT_EQ (findBox (*otherEditor), nullptr);
    }

    {
        // The processor itself is gone.
        auto asking = std::make_unique<TestProcessor>();
        asking->openEditor();
        asking->showQuestionAsync (
            "Too late", [&results] (int r) { results.push_back (r); }, "Yes");
        asking.reset();
        dispatchPendingMessages();
        EXPECT_EQ (findBox (*otherEditor), nullptr);
    }

    EXPECT_TRUE (results.empty());
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    other.closeEditor();
}

TEST (ProcessorDialogs, aLongMessageOverASmallEditorStaysInsideItWithItsButtons)
{
    const auto paragraph = juce::String ("The preset folder could not be read because another program holds it open. "
                                         "Close the other program, check that the folder still exists and that you may "
                                         "write to it, then try again. ");

    struct Case
    {
        const char* name;
        juce::String text;
        bool question;
        juce::Rectangle<int> editor;
    };

    // One paragraph has 181 characters. Three make 543, which are kept whole, while twenty make
    // 3620 and pass the limit of 2048.
    for (const auto& c : { Case { "long message", juce::String::repeatedString (paragraph, 3), false, { 60, 60, 600, 400 } },
                           Case { "long question", juce::String::repeatedString (paragraph, 3), true, { 60, 60, 600, 400 } },
                           Case { "cut at 2048 characters", juce::String::repeatedString (paragraph, 20), true, { 60, 60, 600, 400 } },
                           Case { "very small editor", juce::String::repeatedString (paragraph, 2), false, { 60, 60, 420, 300 } } })
    {
        SCOPED_TRACE (c.name);
        TestProcessor processor;
        processor.editorBounds = c.editor;
        auto* editor = processor.openEditor();

        if (c.question)
            processor.showQuestionAsync (c.text, {}, "Try again");
        else
            processor.showMessageAsync (c.text, {});

        ASSERT_TRUE (pumpUntil ([editor] { return findBox (*editor) != nullptr; }));
        auto* box = findBox (*editor);
        auto* dialog = Dialog::findParentDialog (box);
        const auto area = editor->getLocalBounds();

        // The box takes at most 70 % of the editor's width and its height less 50, and the
        // text is wrapped so that it fits beside the icon.
        EXPECT_LE (box->getWidth(), (int) (0.7 * area.getWidth()));
        // An editor of 600 by 400 allows a box of 420 by 350, and one of 420 by 300 allows 294 by
        // 250. The last case shows that the editor's limit wins over the width of at least 350
        // that a box has on its own.
        EXPECT_LE (box->getHeight(), area.getHeight() - 50);
        EXPECT_LE ((int) box->getTextLayoutBounds().getWidth() + 120, box->getWidth());

        // Box, title bar and every button lie inside the editor.
        EXPECT_TRUE (area.contains (box->getBounds())) << box->getBounds().toString();
        EXPECT_TRUE (area.contains (dialog->getTitleBarBounds())) << dialog->getTitleBarBounds().toString();

        for (int i = 0; i < box->getNumButtons(); ++i)
        {
            const auto button = box->getButton (i)->getBounds();
            EXPECT_TRUE (box->getLocalBounds().contains (button)) << i << " " << button.toString();
            // Button bounds are relative to the box, so the box's position is added to compare
            // them with the editor's area.
            EXPECT_TRUE (area.contains (button + box->getPosition())) << i;
        }

        const auto picture = editor->createComponentSnapshot (area);

        // The pixel under the middle of the OK/first button is the button's, not the text's
        // or the editor's.
        const auto firstButton = box->getButton (0)->getBounds() + box->getPosition();
        // The colour is the one TestEditor::paint fills with, so the two must be changed together.
        EXPECT_NE (picture.getPixelAt (firstButton.getX() + 3, firstButton.getCentreY()), juce::Colour (0xff0e1621));

        // Writes a picture only when the environment variable names a folder. An ordinary run
        // leaves no file.
        if (juce::String (c.name) == "long question")
            if (auto folder = juce::SystemStats::getEnvironmentVariable ("COPPERHAZE_SCREENSHOT_DIR", {}); folder.isNotEmpty())
            {
                juce::File file (juce::File (folder).getChildFile ("copperhaze_long_message.png"));
                // A JUCE file stream appends to an existing file, so an old picture has to go
                // first or the new data would follow it.
                file.deleteFile();
                juce::FileOutputStream out (file);
                EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
            }

        processor.closeEditor();
        dispatchPendingMessages();
    }
}

TEST (ProcessorDialogs, aMessageBoxFollowsItsEditorWhenTheEditorShrinks)
{
    TestProcessor processor;
    processor.editorBounds = { 60, 60, 1000, 700 };
    auto* editor = processor.openEditor();
    processor.showMessageAsync (juce::String::repeatedString ("A rather long message about the preset folder. ", 12), {});
    ASSERT_TRUE (pumpUntil ([editor] { return findBox (*editor) != nullptr; }));
    auto* box = findBox (*editor);
    const int wideWidth = box->getWidth();

    editor->setSize (600, 400);
    // Checked without pumping, so the box must be laid out again within setSize itself. Its width
    // limit falls from 700 to 420, and the same box is kept, as the pointer is still used.
    EXPECT_LT (box->getWidth(), wideWidth);
    EXPECT_LE (box->getWidth(), (int) (0.7 * 600));
    EXPECT_TRUE (editor->getLocalBounds().contains (box->getBounds())) << box->getBounds().toString();

    for (int i = 0; i < box->getNumButtons(); ++i)
        EXPECT_TRUE (box->getLocalBounds().contains (box->getButton (i)->getBounds()));

    processor.closeEditor();
}
