#pragma once

// Shared by the main-menu and about-box tests: Copperhaze's editor opened as its processor's
// createEditor opens it, embedded in a host's window, with the main menu's parts at hand and
// clicks sent through the editor's window.

#include <gtest/gtest.h>

#include "cmn/ui/FullClientDialog.h"
#include "cmn/ui/MainMenuContent.h"
#include "cmn/ui/MainMenuHeader.h"
#include "cmn/ui/MainMenuList.h"
#include "cmn/ui/PluginSidePanel.h"
#include "plugin/CopperhazeEditor.h"
#include "plugin/CopperhazeProcessor.h"
#include "tests/gui/ui/EditorTestSupport.h"

namespace copperhaze::test
{

/** Copperhaze's editor, counting the update checks the menu asks for. */
class MenuProbeEditor : public CopperhazeEditor
{
public:
    MenuProbeEditor (cmn::PluginProcessor& p, int& checkCounter) : CopperhazeEditor (p), checks (checkCounter) {}

    void checkForLatestUpdate() override { ++checks; }

private:
    int& checks;
};

/** A Copperhaze processor as the given plug-in client creates it. */
inline std::unique_ptr<CopperhazeProcessor> makeProcessor (juce::AudioProcessor::WrapperType type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<CopperhazeProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

/** The open dialog over the editor, or null. */
inline cmn::FullClientDialog* findOpenDialog (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* dialog = dynamic_cast<cmn::FullClientDialog*> (child); dialog != nullptr && dialog->isOpen())
            return dialog;
    return nullptr;
}

inline juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

/** The editor in a host's window at (50, 50) on the screen. */
struct OpenedMenuEditor
{
    using Header = cmn::PluginEditor::MainMenuHeader;
    using Content = cmn::PluginEditor::MainMenuContent;
    using List = cmn::PluginEditor::MainMenuContent::MainMenuList;

    explicit OpenedMenuEditor (juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_VST3)
        : processor (makeProcessor (type))
    {
        editor = initialiseLikeCreateEditor (std::make_unique<MenuProbeEditor> (*processor, updateChecks));

        // The window system's pointer rests outside the window, so that its motions do not
        // meet the presses sent through the peer.
        const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (false);
        juce::Desktop::setMousePosition (screen.getBottomRight() - juce::Point<int> (1, 1));
        host.embed (*editor, { 10, 10 });
        // A press an earlier test left held would make JUCE ignore the next one.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
        mouse = std::make_unique<PeerMouse> (*editor);
    }

    ~OpenedMenuEditor()
    {
        mouse.reset();
        editor.reset();
        dispatchPendingMessages();
    }

    cmn::PluginSidePanel& panel() { return *editor->getSidePanel(); }
    Content& content() { return *dynamic_cast<Content*> (panel().getContent()); }
    List& list() { return content().getList(); }
    Header* header() { return dynamic_cast<Header*> (panel().getHeader()); }

    /** Waits for the side panel's slide to end and its end to be reported. */
    bool settle()
    {
        auto& animator = juce::Desktop::getInstance().getAnimator();
        const bool ended = pumpUntil ([this, &animator] { return ! animator.isAnimating (&panel()); }, 3000);
        pumpUntil ([] { return false; }, 60);
        return ended;
    }

    /** Slides the menu out, as the toolbar's menu button does. */
    bool showMenu()
    {
        panel().setShown (true);
        return settle() && panel().getBounds() == juce::Rectangle<int> (0, 0, 250, editor->getHeight());
    }

    /** The middle of a row, in the editor. */
    juce::Point<int> row (int index)
    {
        const int h = list().getRowHeight();
        return editor->getLocalPoint (&list(), juce::Point<int> (125, index * h + h / 2));
    }

    void clickRow (int index) { mouse->click (row (index)); }

    int updateChecks = 0;
    std::unique_ptr<CopperhazeProcessor> processor;
    HostWindow host { 40, 40, 1100, 860 };
    std::unique_ptr<MenuProbeEditor> editor;
    std::unique_ptr<PeerMouse> mouse;
};

#if ! JUCE_WINDOWS
/** A stand-in xdg-open, first on PATH while it is installed, that records what it is asked to
    open; the PATH is put back when the recording has been waited for, or at the latest here. */
class RecordingOpener
{
public:
    ~RecordingOpener()
    {
        restorePath();
        folder.getFile().deleteRecursively();
    }

    /** Call through ASSERT_NO_FATAL_FAILURE. */
    void install()
    {
        ASSERT_TRUE (folder.getFile().createDirectory().wasOk());
        const auto script = folder.getFile().getChildFile ("xdg-open");
        ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + record.getFullPathName() + "'\n", false, false, "\n"));
        ASSERT_TRUE (script.setExecutePermission (true));

        previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
        setenv ("PATH", (folder.getFile().getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
        installed = true;
    }

    bool hasRecorded() const { return record.existsAsFile(); }

    /** Waits for something to be opened, then puts the PATH back. */
    bool waitForRecord()
    {
        const bool recorded = pumpUntil ([this] { return record.existsAsFile() && record.loadFileAsString().isNotEmpty(); }, 5000);
        restorePath();
        return recorded;
    }

    juce::String recorded() const { return record.loadFileAsString().trim(); }

private:
    void restorePath()
    {
        if (installed)
            setenv ("PATH", previousPath.toRawUTF8(), 1);
        installed = false;
    }

    juce::TemporaryFile folder;
    juce::File record { folder.getFile().getChildFile ("opened.txt") };
    juce::String previousPath;
    bool installed = false;
};
#endif

} // namespace copperhaze::test
