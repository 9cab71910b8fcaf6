// The standalone program's windows on the X server, with a fake audio device and in-memory
// settings: the editor inside, the mute state in its toolbar, the audio settings dialog and the
// remembered position.
#include "cmn/core/PluginProcessor.h"
#include "cmn/standalone/StndlPluginClientWnd.h"
#include "cmn/standalone/StndlPluginFrameWnd.h"
#include "cmn/ui/FullClientDialog.h"
#include "cmn/ui/PluginEditor.h"
#include "cmn/ui/PluginToolbar.h"
#include "tests/common/FakeAudioDevice.h"
#include "tests/gui/ui/EditorTestSupport.h"
#include "tests/gui/ui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace copperhaze::test;
using Holder = cmn::StndlPluginHolder;

/** The main window as the application makes it, on a fake device, shown on the display. */
struct ShownMainWindow
{
    // The window works on the caller's property set through a plain pointer, so each test declares
    // its settings before this object and they outlive it.
    explicit ShownMainWindow (juce::PropertySet* settings, const juce::Array<Holder::PluginInOuts>& channels = {})
        : window (std::make_unique<cmn::StndlPluginFrameWnd> ("Verkano-CopperhazeEx", juce::Colour (0xff0e1621),
                                                              settings, juce::String(), channels,
                                                              std::make_unique<FakeAudioDeviceType> (256)))
    {
        window->setVisible (true);
        EXPECT_FALSE (window->isOnDesktop()); // only once the loop has run
        EXPECT_TRUE (pumpUntil ([this] { return window->isOnDesktop() && window->isShowing(); }));
    }

    // The order matters: the dialogs are looked up through the window, so they go while it still
    // exists. The default look and feel is cleared last, once no window is left, so that the next
    // test starts from JUCE's own.
    ~ShownMainWindow()
    {
        if (window != nullptr)
            cmn::FullClientDialog::deleteDialogsOf (*window);
        window = nullptr;
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    cmn::StndlPluginClientWnd& client() { return *dynamic_cast<cmn::StndlPluginClientWnd*> (window->getContentComponent()); }
    // Looked up anew on each call, because a reset to the default state replaces the editor. A
    // reference kept across such a reset would dangle.
    cmn::PluginEditor& editor() { return *dynamic_cast<cmn::PluginEditor*> (client().getEditor()); }
    juce::Component& mutedButton() { return *editor().toolbar->inputMutedButton; }
    Holder& holder() { return *window->getPluginHolder(); }

    // A juce::Value tells its listeners asynchronously, so the pending messages are dispatched
    // before the caller looks at the button.
    void setMuted (bool muted)
    {
        holder().shouldMuteInput = muted;
        dispatchPendingMessages();
    }

    // Opens nothing itself: the caller has already clicked or run a menu row, and this pumps
    // messages until the dialog turns up. The result is null if none appears in time or its
    // content is of another type, so callers assert on it before use.
    Holder::SettingsComponent* openSettings()
    {
        cmn::FullClientDialog* dialog = nullptr;
        EXPECT_TRUE (pumpUntil ([&] { return (dialog = findDialog()) != nullptr; }, 3000)) << "no audio settings";
        return dialog != nullptr ? dynamic_cast<Holder::SettingsComponent*> (dialog->getContent()) : nullptr;
    }

    // Dialogs are direct children of the editor. One that is closed but not yet deleted counts as
    // absent, which lets a test wait for the closing by polling for null.
    cmn::FullClientDialog* findDialog()
    {
        for (auto* child : editor().getChildren())
            if (auto* dialog = dynamic_cast<cmn::FullClientDialog*> (child); dialog != nullptr && dialog->isOpen())
                return dialog;
        return nullptr;
    }

    std::unique_ptr<cmn::StndlPluginFrameWnd> window;
};

TEST (StndlWindows, TheEditorFillsTheWindowAndItsToolbarShowsTheMutedInput)
{
    ScopedStandaloneApp app;
    juce::PropertySet settings;
    ShownMainWindow shown (&settings);

    EXPECT_EQ (shown.window->getName(), "Verkano-CopperhazeEx");
    EXPECT_TRUE (shown.window->isUsingNativeTitleBar());
    EXPECT_EQ (shown.client().getBounds().withZeroOrigin(), shown.editor().getBounds());
    EXPECT_FALSE (shown.client().getNotificationArea().isVisible());

    // Muted at start: the button shows, placed right of the Delete button; unmuted it goes.
    EXPECT_TRUE (shown.mutedButton().isVisible());
    // Visibility alone would also hold for a button that was never laid out; a width above zero
    // shows that the toolbar gave it room.
    EXPECT_GT (shown.mutedButton().getWidth(), 0);
    shown.setMuted (false);
    EXPECT_FALSE (shown.mutedButton().isVisible());
    shown.setMuted (true);
    EXPECT_TRUE (shown.mutedButton().isVisible());

    // A resized editor takes the window with it.
    shown.editor().setSize (shown.editor().getWidth() + 40, shown.editor().getHeight() + 20);
    EXPECT_EQ (shown.window->getContentComponent()->getBounds().getWidth(), shown.editor().getWidth());
    EXPECT_EQ (shown.window->getContentComponent()->getBounds().getHeight(), shown.editor().getHeight());
}

TEST (StndlWindows, TheMutedButtonAndTheMenuRowOpenTheAudioSettingsOverTheEditor)
{
    ScopedStandaloneApp app;
    juce::PropertySet settings;
    ShownMainWindow shown (&settings);

    // The toolbar's button: the dialog, whose toggle and the mute choice change together.
    dynamic_cast<juce::Button&> (shown.mutedButton()).triggerClick();
    auto* content = shown.openSettings();
    ASSERT_NE (content, nullptr);
    EXPECT_TRUE (content->getMuteInputToggle().isShowing());
    EXPECT_TRUE (content->getFeedbackLabel().isShowing());
    EXPECT_EQ (content->getFeedbackLabel().getText(), "Feedback Loop:");
    EXPECT_TRUE (content->getMuteInputToggle().getToggleState());

    // Its height follows the selector's, with the toggle's row of 1.5 item heights above it.
    pumpUntil ([] { return false; }, 100);
    const auto itemHeight = content->getDeviceSelector().getItemHeight();
    EXPECT_EQ (content->getWidth(), 500);
    // The halving is integer division, so an odd item height rounds down: 25 gives a row of 25 +
    // 12 = 37. The same expression must be used for the selector's top edge below.
    EXPECT_EQ (content->getHeight(), content->getDeviceSelector().getHeight() + itemHeight + itemHeight / 2);
    EXPECT_EQ (content->getDeviceSelector().getY(), itemHeight + itemHeight / 2);

    // The click is delivered through the message queue, so the mute value and the toolbar button
    // change only after the dispatch.
    content->getMuteInputToggle().triggerClick();
    dispatchPendingMessages();
    EXPECT_FALSE ((bool) shown.holder().shouldMuteInput.getValue());
    EXPECT_FALSE (shown.mutedButton().isVisible());

    cmn::FullClientDialog::closeAsync (shown.findDialog());
    ASSERT_TRUE (pumpUntil ([&] { return shown.findDialog() == nullptr; }, 3000));

    // The menu row, run after the click as every row is.
    const auto& items = shown.editor().getMainMenuItems();
    ASSERT_EQ (items.front().caption, "Audio/MIDI Settings...");
    items.front().action();
    // The row's action returns before the dialog exists; it appears once messages are pumped,
    // which openSettings does.
    EXPECT_EQ (shown.findDialog(), nullptr);
    content = shown.openSettings();
    ASSERT_NE (content, nullptr);
    // This is a new dialog, yet its toggle is off, since the choice made in the first one is kept
    // in the holder and not in the dialog.
    EXPECT_FALSE (content->getMuteInputToggle().getToggleState());
}

TEST (StndlWindows, WithoutAudioInputTheSettingsOfferNoMuteAndTheToolbarShowsNone)
{
    ScopedStandaloneApp app;
    juce::PropertySet settings;
    // One configuration with no inputs and two outputs: without an input there is nothing to feed
    // back, so the mute controls have no purpose.
    ShownMainWindow shown (&settings, juce::Array<Holder::PluginInOuts> { Holder::PluginInOuts { 0, 2 } });
    EXPECT_FALSE (shown.holder().processorHasPotentialFeedbackLoop);
    EXPECT_FALSE (shown.mutedButton().isVisible());

    // The toolbar button is hidden in this configuration, so the dialog is reached through the
    // first menu row.
    shown.editor().getMainMenuItems().front().action();
    auto* content = shown.openSettings();
    ASSERT_NE (content, nullptr);
    EXPECT_FALSE (content->getMuteInputToggle().isShowing());
    EXPECT_FALSE (content->getFeedbackLabel().isShowing());

    // The selector alone fills the dialog.
    pumpUntil ([] { return false; }, 100);
    EXPECT_EQ (content->getDeviceSelector().getY(), 0);
    EXPECT_EQ (content->getHeight(), content->getDeviceSelector().getHeight());
}

// The settings live outside both window scopes, so what one window stores on closing can be read
// afterwards and handed to the next.
TEST (StndlWindows, TheWindowKeepsItsPositionAndOpensThereAgain)
{
    juce::PropertySet settings;
    juce::Point<int> firstPosition;
    {
        ShownMainWindow shown (&settings);
        firstPosition = shown.window->getPosition();
        // The position is not stored while the window is merely open; the keys are there after the
        // scope ends.
        EXPECT_FALSE (settings.containsKey ("posX"));
    }
    EXPECT_EQ (settings.getIntValue ("posX"), firstPosition.x);
    EXPECT_EQ (settings.getIntValue ("posY"), firstPosition.y);

    settings.setValue ("posX", 40);
    settings.setValue ("posY", 30);
    {
        ShownMainWindow shown (&settings);
        EXPECT_EQ (shown.window->getPosition(), juce::Point<int> (40, 30));
        // The component's own position is right at once, but the one on the screen is polled for,
        // as the X server handles windows asynchronously.
        EXPECT_TRUE (pumpUntil ([&] { return shown.window->getScreenPosition() == juce::Point<int> (40, 30); }, 3000));
    }
    // Closing stores the position again, and it must come back unchanged. An offset, such as a
    // title bar's height, would otherwise move the window a little further at each start.
    EXPECT_EQ (settings.getIntValue ("posX"), 40);
    EXPECT_EQ (settings.getIntValue ("posY"), 30);
}

TEST (StndlWindows, ResetToTheDefaultStateMakesANewProcessorAndEditorAndForgetsTheStoredState)
{
    ScopedStandaloneApp app;
    juce::PropertySet settings;
    ShownMainWindow shown (&settings);

    auto* processor = dynamic_cast<cmn::PluginProcessor*> (shown.holder().processor.get());
    auto& drive = *processor->parameters.getParameter ("drive");
    const auto defaultValue = drive.getDefaultValue();
    // Picks a value on the far side of the default, so that it differs by at least 0.4 whatever
    // the default is: 0.7 leads to 0.1, and 0.3 leads to 0.9.
    drive.setValueNotifyingHost (defaultValue > 0.5f ? 0.1f : 0.9f);
    shown.holder().savePluginState();
    ASSERT_TRUE (settings.containsKey ("filterState"));
    // A SafePointer turns null when its component is deleted, so the check after the reset proves
    // that the old editor is gone and not just detached.
    const juce::Component::SafePointer<cmn::PluginEditor> oldEditor (&shown.editor());

    shown.window->resetToDefaultState();
    dispatchPendingMessages();

    EXPECT_EQ (oldEditor.getComponent(), nullptr);
    EXPECT_FALSE (settings.containsKey ("filterState"));
    // The processor is fetched again because the reset replaces it; the earlier pointer and the
    // drive reference taken from it must not be used from here on. The default value was copied
    // beforehand, so it can still be compared.
    auto* fresh = dynamic_cast<cmn::PluginProcessor*> (shown.holder().processor.get());
    ASSERT_NE (fresh, nullptr);
    EXPECT_FLOAT_EQ (fresh->parameters.getParameter ("drive")->getValue(), defaultValue);
    EXPECT_EQ (shown.editor().pluginProcessor, fresh);
    EXPECT_TRUE (shown.editor().isShowing());
    EXPECT_TRUE (shown.mutedButton().isVisible());
}

TEST (StndlWindows, TheNotificationStripTakesThirtyPixelsAboveTheEditorWhenShown)
{
    ScopedStandaloneApp app;
    juce::PropertySet settings;
    ShownMainWindow shown (&settings);
    auto& client = shown.client();
    // Taken before the strip appears, as the editor must keep this height while the client grows
    // around it: an editor of 500 would make a client of 530, with the editor starting at 30.
    const auto editorHeight = shown.editor().getHeight();

    auto& strip = client.getNotificationArea();
    strip.setVisible (true);
    // The client is told of the mute change directly, without going through the holder's value,
    // and the checks below read the resulting layout straight away.
    client.inputMutedChanged (true);
    EXPECT_EQ (client.getHeight(), editorHeight + cmn::StndlPluginClientWnd::notificationHeight);
    EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (0, 0, client.getWidth(), 30));
    EXPECT_EQ (shown.editor().getY(), 30);
    EXPECT_EQ (strip.link.getX(), 15);
    EXPECT_EQ (strip.link.findColour (juce::HyperlinkButton::textColourId), juce::Colour (0xffff0000));

    // Its link answers as the toolbar's button does: the audio settings over the editor.
    strip.link.triggerClick();
    EXPECT_NE (shown.openSettings(), nullptr);
}

/** An application object of another kind than the standalone one, as JUCE knows it. */
class CountingApp : public juce::JUCEApplicationBase,
                    public cmn::StndlAppLink
{
public:
    const juce::String getApplicationName() override { return "test"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String&) override {}
    void shutdown() override {}
    void anotherInstanceStarted (const juce::String&) override {}
    // Only counts the request instead of ending the message loop, so the test program carries on
    // and can check that exactly one arrived.
    void systemRequestedQuit() override { ++quits; }
    void suspended() override {}
    void resumed() override {}
    void unhandledException (const std::exception*, const juce::String&, int) override {}

    int quits = 0;
};

TEST (StndlWindows, TheQuitRowAsksTheRunningStandaloneApplicationToQuit)
{
    ScopedStandaloneApp standalone;
    juce::PropertySet settings;
    ShownMainWindow shown (&settings);
    const auto& items = shown.editor().getMainMenuItems();
    ASSERT_EQ (items.back().caption, "Quit");

    items.back().action(); // no application object: nothing happens
    {
        // Constructing a JUCEApplicationBase registers it as the current application instance, so
        // the same row that did nothing above now finds something to ask. The inner scope removes
        // it again before the window closes.
        CountingApp app;
        items.back().action();
        EXPECT_EQ (app.quits, 1);
    }
}

} // namespace
