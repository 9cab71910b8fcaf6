#pragma once

// Shared by the toolbar and preset combo box tests: a real Copperhaze editor on the desktop,
// clicks sent through its window, edits made the way a control makes them, and a preset folder
// prepared in the test's own HOME.

#include "cmn/ui/PluginPresetManager.h"
#include "cmn/ui/PluginEditor.h"
#include "cmn/ui/PluginToolbar.h"
#include "plugin/CopperhazeProcessor.h"
#include "tests/gui/ui/EditorTestSupport.h"
#include "tests/common/PresetListWait.h"

#include <gtest/gtest.h>

namespace copperhaze::test
{

/** Runs messages for the given time. */
inline void runFor (int milliseconds)
{
    pumpUntil ([] { return false; }, milliseconds);
}

/** Where the real pointer rests between tests: outside every window. */
inline juce::Point<int> parkedPointer()
{
    return juce::Desktop::getInstance().getDisplays().getTotalBounds (false).getBottomRight() - juce::Point<int> (1, 1);
}

/** Moves the window system's own pointer out of the way: a popup menu follows it, and a
    motion it reports during a stand-in press would move or end that press. */
inline void parkPointer()
{
    if (xinput::available())
        xinput::moveTo (parkedPointer());
    else
        juce::Desktop::setMousePosition (parkedPointer());

    pumpUntil ([] { return false; }, 50);
}

/** Gives the window the keyboard focus of the window system. A popup menu closes itself at
    once while none of the process's windows is active, and with the pointer parked outside,
    no window is active by itself. */
inline bool takeFocus (juce::Component& window)
{
    return pumpUntil ([&window] {
        if (xinput::available())
            xinput::focusWindow (window.getWindowHandle());
        else
            window.toFront (true);

        return juce::Process::isForegroundProcess();
    },
                      5000);
}

/** Ends a press an earlier test left held: JUCE ignores a new press while it believes a
    button is down. */
inline void releaseHeldButtons (juce::Component& window)
{
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons();

    if (auto* peer = window.getPeer())
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, {}, {},
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
}

/** Writes a preset file as the product writes them: a root element with the parameters'
    normalised values, a uid and a name. */
inline juce::File writePresetFile (const juce::File& file, const juce::String& name, float drive,
                                   bool user = false, const juce::String& uid = {})
{
    juce::XmlElement root ("Verkano-CopperhazeEx");
    root.setAttribute ("drive", (double) drive);

    if (uid.isNotEmpty())
        root.setAttribute ("uid", uid);

    root.setAttribute ("preset_name", name);

    if (user)
        root.setAttribute ("is_user", "1");

    file.getParentDirectory().createDirectory();
    root.writeTo (file);
    return file;
}

/** A Copperhaze editor opened by its processor and shown on the desktop at (20, 20). */
class EditorWindowTest : public testing::Test
{
protected:
    explicit EditorWindowTest (bool openNow = true)
    {
        parkPointer();

        if (openNow)
            openEditor();
    }

    ~EditorWindowTest() override
    {
        closeEditor();
    }

    void openEditor()
    {
        editor.reset (dynamic_cast<cmn::PluginEditor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (20, 20);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpUntil ([this] { return editor->isShowing() && editor->getPeer() != nullptr; });
        waitForPresetList (*editor->presetManager);
        releaseHeldButtons (*editor);
        takeFocus (*editor);
        mouse = std::make_unique<PeerMouse> (*editor);
    }

    void closeEditor()
    {
        mouse.reset();
        editor.reset();
        dispatchPendingMessages();
    }

    cmn::PluginToolbar& toolbar() const { return *editor->toolbar; }
    cmn::PluginPresetManager& manager() const { return *editor->presetManager; }
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.parameters.getParameter (id); }

    /** A click at the centre of a component, sent through the editor's window. */
    void click (juce::Component& c)
    {
        mouse->click (editor->getLocalPoint (&c, c.getLocalBounds().getCentre()));
        dispatchPendingMessages();
    }

    /** A control's gesture: one undoable change of the parameter. */
    void edit (const juce::String& id, float value)
    {
        processor.beginParameterGesture (id);
        parameter (id).setValueNotifyingHost (value);
        processor.endParameterGesture (id);
    }

    CopperhazeProcessor processor;
    std::unique_ptr<cmn::PluginEditor> editor;
    std::unique_ptr<PeerMouse> mouse;
};

} // namespace copperhaze::test
