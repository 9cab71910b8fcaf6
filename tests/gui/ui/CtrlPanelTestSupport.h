#pragma once

// Shared by the control-panel tests: Copperhaze's editor opened in a real window, a driver
// that sends mouse events through the editor's peer with times the test chooses, and a panel
// that counts its context-menu requests.

#include "cmn/core/PluginProcessor.h"
#include "cmn/ui/PluginControlPanel.h"
#include "cmn/ui/PluginControlPanelFrame.h"
#include "cmn/ui/ParamRotaryKnob.h"
#include "plugin/CopperhazeCtrlPanel.h"
#include "plugin/CopperhazeEditor.h"
#include "plugin/CopperhazeProcessor.h"
#include "tests/gui/ui/GuiTestSupport.h"


namespace copperhaze::test
{

/** Copperhaze's panel, counting the context menus it is asked for. */
class ProbeCtrlPanel : public CopperhazeCtrlPanel
{
public:
    using CopperhazeCtrlPanel::CopperhazeCtrlPanel;

    void showContextMenu() override { ++contextMenus; }

    int contextMenus = 0;
};

/** Copperhaze's editor with the probe panel. */
class ProbeEditor : public CopperhazeEditor
{
public:
    using CopperhazeEditor::CopperhazeEditor;

    cmn::PluginControlPanel* createControlPanel() override { return new ProbeCtrlPanel (*this); }

    ProbeCtrlPanel& getProbePanel() { return *dynamic_cast<ProbeCtrlPanel*> (getControlPanel()); }
};

/** Runs messages for a while, whatever happens. */
inline void pumpFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    pumpUntil ([end] { return juce::Time::getMillisecondCounter() >= end; }, milliseconds + 1000);
}

/** Shows an editor as a top-level window at (40, 40) and waits until it is on screen. */
inline void showOnDesktop (juce::Component& editor)
{
    // The window system's own pointer rests outside the window: a motion it reported while a
    // stand-in press is held would move the press to the real pointer (Windows) or release it
    // (X11, whose motions carry the real buttons).
    const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (false);
    juce::Desktop::setMousePosition (screen.getBottomRight() - juce::Point<int> (1, 1));
    pumpFor (50);

    editor.setTopLeftPosition (40, 40);
    editor.addToDesktop (0);
    editor.setVisible (true);
    pumpUntil ([&editor] { return editor.isShowing() && editor.getPeer() != nullptr; });

    // A press left held by an earlier test (an editor closed mid-drag) ends here: JUCE ignores a
    // new press while it believes a button is down.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
    editor.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, {}, {},
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation,
                                        juce::Time::currentTimeMillis());
}

/** Sends mouse events through a window's peer at positions in that window, with
    times the test chooses: presses more than the double-click time apart stay single clicks. */
class PeerMouse
{
public:
    explicit PeerMouse (juce::Component& windowToUse) : window (windowToUse) {}

    /** The position of a point of a component inside the window. */
    juce::Point<int> at (juce::Component& c, juce::Point<int> local) const { return window.getLocalPoint (&c, local); }

    /** A press of the button. JUCE's own modifiers hold it until the release, as a press from
        the X server would: the server's crossing events in between then do not count as a
        release. */
    void press (juce::Point<int> p, juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier, int later = 1000)
    {
        pressed = button;
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (button);
        send (p, juce::ModifierKeys (button), later);
    }

    void dragTo (juce::Point<int> p) { send (p, juce::ModifierKeys (pressed), 20); }

    void release (juce::Point<int> p)
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
        send (p, {}, 20);
    }

    void click (juce::Point<int> p, juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier)
    {
        press (p, button);
        release (p);
    }

    /** Two clicks 40 ms apart at the same place. */
    void doubleClick (juce::Point<int> p)
    {
        click (p);
        press (p, juce::ModifierKeys::leftButtonModifier, 20);
        release (p);
    }

private:
    void send (juce::Point<int> p, juce::ModifierKeys mods, int millisecondsLater)
    {
        eventTime += millisecondsLater;
        if (auto* peer = window.getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p.toFloat(), mods, juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, eventTime);
    }

    juce::Component& window;
    juce::ModifierKeys::Flags pressed = juce::ModifierKeys::leftButtonModifier;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

/** Saves a snapshot of a component as PNG into the folder named by COPPERHAZE_SCREENSHOT_DIR,
    when it is set. */
inline void saveShot (juce::Component& c, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("COPPERHAZE_SCREENSHOT_DIR", {});
    if (folder.isEmpty())
        return;

    const auto file = juce::File (folder).getChildFile (name);
    file.deleteFile();

    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f), out);
}

} // namespace copperhaze::test
