#pragma once

// The preset prompts shown over a real editor window: an editor with a preset combo box and a
// preset manager of its own, an empty preset folder under the test's home, mouse clicks and
// keys through the editor's window, and a callback that counts its calls and its deletion.

#include <gtest/gtest.h>

#include "cmn/ui/PluginPresetManagerDialogs.h"
#include "cmn/core/PresetFiles.h"
#include "cmn/ui/FullClientDialog.h"
#include "cmn/ui/PluginLookAndFeel.h"
#include "cmn/ui/PluginPresetCombo.h"
#include "tests/common/EmptyPresetFolder.h"
#include "tests/gui/ui/EditorTestSupport.h"
#include "tests/common/PresetListWait.h"

#include <memory>

namespace copperhaze::test
{

/** Counts what happens to it, into counters that outlive it. */
class CountingCallback : public juce::ModalComponentManager::Callback
{
public:
    struct Counts
    {
        int calls = 0, deletions = 0, lastResult = -1;
    };

    explicit CountingCallback (Counts& c) : counts (c) {}
    ~CountingCallback() override { ++counts.deletions; }

    void modalStateFinished (int result) override
    {
        ++counts.calls;
        counts.lastResult = result;
    }

private:
    Counts& counts;
};

class PresetDialogsFixture : public testing::Test
{
protected:
    using Manager = cmn::PluginPresetManager;
    using Dialog = cmn::FullClientDialog;

    void SetUp() override
    {
        runPendingMessages();
        ASSERT_NO_FATAL_FAILURE (makeEmptyPresetFolder (folder));

        editor = openFrameEditor (processor);
        mouse = std::make_unique<PeerMouse> (*editor);
        showEditor();

        combo = std::make_unique<cmn::PluginPresetCombo> (editor.get());
        editor->addChildComponent (*combo);
        manager = std::make_unique<Manager> (processor, combo.get());
        waitForPresetList (*manager);
        runFor (50);
    }

    void TearDown() override
    {
        if (editor != nullptr)
            Dialog::deleteDialogsOf (*editor);

        runPendingMessages();
        mouse.reset();
        manager.reset();
        combo.reset();
        editor.reset();
        runPendingMessages();
    }

    /** The editor as a top-level window at (40, 40), the X pointer resting outside it. */
    void showEditor()
    {
#if JUCE_LINUX
        const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (false);
        juce::Desktop::setMousePosition (screen.getBottomRight() - juce::Point<int> (1, 1));
#endif
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (pumpUntil ([this] { return editor->isShowing() && editor->getPeer() != nullptr; }));
        focusEditorWindow();
    }

    static void runFor (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        pumpUntil ([end] { return juce::Time::getMillisecondCounter() >= end; }, milliseconds + 1000);
    }

    /** The editor's window holds the system's keyboard focus, as a host's window in use does,
        and JUCE has heard of it: a focus-in event handled only after a prompt took the focus
        would hand the focus back to the editor. */
    void focusEditorWindow()
    {
        auto* peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);

        for (int attempt = 0; attempt < 5; ++attempt)
        {
            if (! peer->isFocused())
                peer->grabFocus();

            pumpUntil ([peer] { return peer->isFocused(); }, 2000);

            if (! editor->hasKeyboardFocus (true))
                editor->grabKeyboardFocus();

            runFor (150);

            if (peer->isFocused() && editor->hasKeyboardFocus (true))
                return;
        }

        ADD_FAILURE() << "the editor's window did not get the keyboard focus";
    }

    /** Shows a prompt the way the manager does, and waits until it is on screen. */
    template <typename Prompt>
    Prompt* show (Prompt* prompt, const juce::String& title)
    {
        focusEditorWindow();
        overlay = Dialog::show (editor.get(), title, prompt, Dialog::Options::forDialog());
        EXPECT_NE (overlay.getComponent(), nullptr);
        shownPrompt = prompt;
        EXPECT_TRUE (pumpUntil ([prompt] { return prompt->isShowing(); }));
        runFor (100);

        // Under Xvfb a late focus-in event now and then hands the focus back to the editor that
        // held it before; a person would click into the prompt. The prompt takes it again.
        for (int attempt = 0; attempt < 5 && ! prompt->hasKeyboardFocus (true); ++attempt)
        {
            auto* peer = editor->getPeer();

            if (! peer->isFocused())
                peer->grabFocus();

            pumpUntil ([peer] { return peer->isFocused(); }, 2000);
            prompt->grabKeyboardFocus();
            runFor (100);
        }

        return prompt;
    }

    Manager::AskUserAboutPresetName* showNamePrompt (const juce::String& suggested, juce::ModalComponentManager::Callback* cb = nullptr)
    {
        return show (new Manager::AskUserAboutPresetName (*manager, suggested, cb), "Save Preset As");
    }

    Manager::AskUserAboutSaveChanges* showSaveChangesPrompt (int target, bool asNew)
    {
        return show (new Manager::AskUserAboutSaveChanges (*editor, *manager, target, asNew), "Preset has changes");
    }

    Manager::AskUserAboutDelete* showDeletePrompt (const juce::String& uid)
    {
        return show (new Manager::AskUserAboutDelete (*editor, *manager, uid), "Delete Preset");
    }

    /** A press and release in the middle of a component, through the editor's window. */
    void click (juce::Component& c)
    {
        mouse->click (editor->getLocalPoint (&c, c.getLocalBounds().getCentre()));
    }

    void pressKey (const juce::KeyPress& key)
    {
        ASSERT_NE (editor->getPeer(), nullptr);
        editor->getPeer()->handleKeyPress (key);
    }

    void type (const juce::String& text)
    {
        for (auto c : text)
            pressKey (juce::KeyPress ((int) c, {}, c));
    }

    /** Waits until the overlay is gone (deleted by the modal component manager). */
    bool overlayClosed()
    {
        return pumpUntil ([this] { return overlay == nullptr && shownPrompt == nullptr; }, 3000);
    }

    juce::File writePreset (const juce::String& relativePath, const juce::String& attributes)
    {
        auto file = folder.getChildFile (relativePath);
        EXPECT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        EXPECT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Verkano-CopperhazeEx " + attributes + "/>\r\n"));
        return file;
    }

    FrameTestProcessor processor;
    juce::File folder;
    std::unique_ptr<FrameTestEditor> editor;
    std::unique_ptr<cmn::PluginPresetCombo> combo;
    std::unique_ptr<Manager> manager;
    juce::Component::SafePointer<Dialog> overlay;
    juce::Component::SafePointer<juce::Component> shownPrompt;
    std::unique_ptr<PeerMouse> mouse;
};

} // namespace copperhaze::test
