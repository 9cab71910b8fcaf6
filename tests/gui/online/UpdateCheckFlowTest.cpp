// "Check for latest update..." in the real editor, against a web server on 127.0.0.1: the probe,
// one check however often the row is chosen, the message for each result and the new-version
// window, which belongs to its editor.
#include "tests/gui/online/OnlineTestSupport.h"

#if JUCE_WINDOWS

// Outside Windows, these tests run the update check in a real editor and verify what the user is
// shown and which requests and page openings follow. A test prepares the environment and the
// served document, opens the editor, starts a check and runs the message loop until a message or
// the new-version window appears. Environment changes must come before opening, while the document
// need only be in place before the check. The server's request log and the opener's record also
// show what did not happen. The layout test at the end needs no editor.
TEST (UpdateCheckFlow, Results)
{
    GTEST_SKIP() << "The loopback server and the fake opener are Linux test support";
}

#else

#include "cmn/online/PluginLatestVersionUserDialog.h"
#include "cmn/online/VersionIsAppOfDateDialog.h"
#include "cmn/ui/PluginLookAndFeel.h"

using namespace copperhaze::test;

namespace
{
// Builds an update document with an entry for Linux alone. The arguments are inserted unescaped,
// so they must not contain quotes or backslashes. The doubled backslash in the notes reaches the
// JSON as an escape, which the parser turns into a line break.
juce::String linuxDocument (const juce::String& version, const juce::String& url)
{
    return "{\"Linux\": {\"version\": \"" + version + "\", \"notes\": \"Faster drive stage.\\nNew presets.\", \"url\": \"" + url + "\", \"size\": \"1048576\"}}";
}

/** The message over the editor once it shows, or null. */
cmn::VersionIsAppOfDateDialog* waitForMessage (juce::Component& editor)
{
    cmn::VersionIsAppOfDateDialog* message = nullptr;
    // An open dialog with other content leaves the pointer null, so waiting continues. After 30
    // seconds without the message the result is null, which callers must check before using it.
    pumpUntil ([&] {
        if (auto* dialog = findOpenDialog (editor))
            message = dynamic_cast<cmn::VersionIsAppOfDateDialog*> (dialog->getContent());
        return message != nullptr;
    },
               30000);
    return message;
}
}

TEST (UpdateCheckFlow, EachResultShowsItsMessage)
{
    // One editor serves all the cases, so each check must also work after an earlier one has
    // failed.
    OnlineEditor online;
    ASSERT_TRUE (online.server.isRunning());
    ASSERT_NO_FATAL_FAILURE (online.open());

    struct Case
    {
        juce::String name, document, text;
    };

    // An entry for another system does not count, even at version 9.0.0: the user is told that the
    // version is up to date. An empty document means that no file is served at all.
    const Case cases[] = {
        { "up to date", linuxDocument ("2.0.2", online.server.getHttpOrigin() + "/dl"),
          "The current version of \"Verkano-CopperhazeEx\" is up to date." },
        { "no entry for this system", "{\"Windows\": {\"version\": \"9.0.0\", \"url\": \"https://www.verkano.com\"}}",
          "The current version of \"Verkano-CopperhazeEx\" is up to date." },
        { "not found", {}, "Unable to check for the latest version: the update server gave no valid answer." },
        { "not JSON", "<html>", "Unable to check for the latest version: the update server gave no valid answer." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name.toStdString());
        // Removes the previous case's document; otherwise "not found" would receive the one before
        // it.
        online.server.root.getChildFile ("Verkano-CopperhazeEx.json").deleteFile();

        if (c.document.isNotEmpty())
            online.publish (c.document);

        online.editor->checkForLatestUpdate();
        auto* message = waitForMessage (*online.editor);
        ASSERT_NE (message, nullptr);
        EXPECT_EQ (message->messageText, c.text);
        EXPECT_EQ (cmn::FullClientDialog::findParentDialog (message)->getName(), "Latest Version Checker");

        if (c.name == "up to date")
            saveScreenshot (grabComponent (*online.editor), "update_up_to_date");
        if (c.name == "not found")
            saveScreenshot (grabComponent (*online.editor), "update_failed");

        // The click is delivered through the message loop, so the dialog is still there on return.
        // It must be gone before the next case, or the next wait would find this old message. The
        // message pointer is not used after this.
        message->okButton.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return findOpenDialog (*online.editor) == nullptr; }, 5000));
    }

    // Nothing was opened on the way.
    EXPECT_TRUE (online.opener.getRecord().isEmpty());
}

TEST (UpdateCheckFlow, AnUpdateServerThatDoesNotAnswerIsSaidSo)
{
    OnlineEditor online;
    ASSERT_TRUE (online.server.isRunning());

    // The probe sites answer; the maker's site, which the editor's checker takes at opening, does not.
    const ScopedEnvironmentVariable deadSite ("VERKANO_SITE_ORIGIN",
                                              LoopbackServer::getDeadAddress().trimCharactersAtEnd ("/"));
    // The dead site has to be set by now. It is declared after the editor's fixture, so it
    // replaces the loopback address which that fixture put in the same variable.
    ASSERT_NO_FATAL_FAILURE (online.open());
    online.editor->checkForLatestUpdate();
    auto* message = waitForMessage (*online.editor);
    ASSERT_NE (message, nullptr);
    // A failed connection has its own text, different from the one for a server that answers with
    // something unusable.
    EXPECT_EQ (message->messageText, "Unable to check for the latest version: the update server could not be reached.");
    saveScreenshot (grabComponent (*online.editor), "update_unreachable");
    EXPECT_TRUE (online.opener.getRecord().isEmpty());
}

TEST (UpdateCheckFlow, WithoutAReachableProbeNoCheckStarts)
{
    OnlineEditor online;
    ASSERT_TRUE (online.server.isRunning());
    const ScopedEnvironmentVariable deadProbe ("VERKANO_PROBE_URLS", LoopbackServer::getDeadAddress());
    // A newer version is on offer at a working site, so a check that started despite the dead
    // probe would have something to find.
    online.publish (linuxDocument ("9.0.0", online.server.getHttpOrigin() + "/dl"));
    ASSERT_NO_FATAL_FAILURE (online.open());

    online.editor->checkForLatestUpdate();
    auto* message = waitForMessage (*online.editor);
    ASSERT_NE (message, nullptr);
    EXPECT_TRUE (message->messageText.startsWith ("No internet sites seem to be accessible from your computer."));
    // Leaves time for a late request, so that the count of zero below means something.
    pumpUntil ([] { return false; }, 1500);
    EXPECT_EQ (online.documentRequests(), 0);
    saveScreenshot (grabComponent (*online.editor), "update_no_internet");
}

TEST (UpdateCheckFlow, ANewerVersionOffersItsPageInAWindowOfItsOwnOnce)
{
    OnlineEditor online;
    ASSERT_TRUE (online.server.isRunning());
    // A shell would split this address at the ampersand and expand $HOME. Finding it unchanged in
    // the opener's record shows that neither happened.
    const auto page = online.server.getHttpOrigin() + "/download?from=copperhaze&x=$HOME";
    online.publish (linuxDocument ("2.1.0", page));
    ASSERT_NO_FATAL_FAILURE (online.open());

    // Chosen three times quickly: one check, one window.
    online.editor->checkForLatestUpdate();
    // Comes while the first check is still running and must not start a second.
    online.editor->checkForLatestUpdate();
    ASSERT_TRUE (pumpUntil ([&] { return online.editor->getNewVersionWindow() != nullptr; }, 30000));
    // Comes while the window is already open. The wait after it gives a wrongly started check time
    // to reach the server and raise the request count above 1.
    online.editor->checkForLatestUpdate();
    pumpUntil ([] { return false; }, 1500);
    EXPECT_EQ (online.documentRequests(), 1);
    EXPECT_EQ (findOpenDialog (*online.editor), nullptr);

    auto* window = online.editor->getNewVersionWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "A new version of 'Verkano-CopperhazeEx' is available");
    auto* content = dynamic_cast<cmn::PluginLatestVersionUserDialog*> (window->getContentComponent());
    ASSERT_NE (content, nullptr);
    EXPECT_GE (content->getWidth(), 518);
    EXPECT_EQ (content->contentLabel.getText(), "A new version of 'Verkano-CopperhazeEx' is available - would you like to download it?");
    EXPECT_EQ (content->changeLog.getText(), "Faster drive stage.\nNew presets.");
    EXPECT_TRUE (content->changeLog.isReadOnly());
    // The buttons follow the bottom right corner, while the change log has a fixed place. At a
    // width of 518, OK spans 340 to 410 and Cancel 424 to 494, which leaves 24 pixels at the
    // right.
    const int w = content->getWidth(), h = content->getHeight();
    EXPECT_EQ (content->okButton.getBounds(), juce::Rectangle<int> (w - 178, h - 37, 70, 28));
    EXPECT_EQ (content->cancelButton.getBounds(), juce::Rectangle<int> (w - 94, h - 37, 70, 28));
    EXPECT_EQ (content->changeLog.getBounds(), juce::Rectangle<int> (24, 112, 476, 102));
    saveScreenshot (grabComponent (*window), "update_new_version");

    // OK closes the window and hands the page, as one argument, to the opener.
    content->okButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return online.editor->getNewVersionWindow() == nullptr; }, 5000));
    ASSERT_TRUE (pumpUntil ([&] { return online.opener.getRecord().size() == 2; }, 5000));
    EXPECT_EQ (online.opener.getRecord(), juce::StringArray ("1", page));
}

TEST (UpdateCheckFlow, CancelOpensNothingAndClosingTheEditorTakesTheWindowWithIt)
{
    OnlineEditor online;
    ASSERT_TRUE (online.server.isRunning());
    online.publish (linuxDocument ("3.0.0", online.server.getHttpOrigin() + "/dl"));
    ASSERT_NO_FATAL_FAILURE (online.open());

    // This check ends in Cancel, and the later one must still open a window: the limit of one
    // applies only while a check or its window is active.
    online.editor->checkForLatestUpdate();
    ASSERT_TRUE (pumpUntil ([&] { return online.editor->getNewVersionWindow() != nullptr; }, 30000));
    dynamic_cast<cmn::PluginLatestVersionUserDialog*> (online.editor->getNewVersionWindow()->getContentComponent())
        ->cancelButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return online.editor->getNewVersionWindow() == nullptr; }, 5000));

    // Again, and the host closes the editor while the window is open.
    online.editor->checkForLatestUpdate();
    ASSERT_TRUE (pumpUntil ([&] { return online.editor->getNewVersionWindow() != nullptr; }, 30000));
    // Becomes null when the window is deleted, so it can be tested after the editor has gone; a
    // plain pointer would be left dangling.
    juce::Component::SafePointer<juce::DialogWindow> window (online.editor->getNewVersionWindow());
    online.close();
    EXPECT_EQ (window, nullptr);
    // Lets callbacks that are still queued run without their editor before the opener's record is
    // checked.
    pumpUntil ([] { return false; }, 300);
    EXPECT_TRUE (online.opener.getRecord().isEmpty());
}

TEST (UpdateCheckFlow, ClosingTheEditorDuringAStalledCheckEndsItQuietly)
{
    OnlineEditor online;
    ASSERT_TRUE (online.server.isRunning());
    ASSERT_NO_FATAL_FAILURE (online.open());
    // A checker whose document never answers.
    online.editor->versionChecker = std::make_unique<cmn::PluginLatestVersionChecker> (online.server.getHttpOrigin() + "/silent");

    online.editor->checkForLatestUpdate();
    // Closing earlier could end the check before its request was sent, and the stalled case would
    // go untested.
    ASSERT_TRUE (pumpUntil ([&] { return online.server.getRequests().contains ("http GET /silent"); }, 10000));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    // Destroys the editor on this thread, so the time measured includes any wait for the stalled
    // check to end.
    online.close();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 5000.0);
}

TEST (UpdateCheckFlow, TheMessageLaysOutAsDrawn)
{
    // No editor is opened here, so the test installs the look and feel itself. This setting is
    // global to the process and is reset at the end to keep it from reaching later tests.
    cmn::PluginLookAndFeel::makeDefault();
    cmn::VersionIsAppOfDateDialog message (nullptr, "text");
    message.setSize (500, 200);
    // In a 500 x 200 message the button ends 10 pixels above the bottom (166 + 24 = 190), and the
    // text ends 10 pixels before the right edge (150 + 340 = 490), clear of the icon, which ends
    // at 127.
    EXPECT_EQ (message.okButton.getBounds(), juce::Rectangle<int> (182, 166, 129, 24));
    EXPECT_EQ (message.getIconArea(), juce::Rectangle<int> (33, 33, 94, 94));
    EXPECT_EQ (message.getTextArea(), juce::Rectangle<int> (150, 30, 340, 100));

    // No parent: nothing is shown, nothing leaks.
    cmn::VersionIsAppOfDateDialog::showDialog (nullptr, "text");
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

#endif
