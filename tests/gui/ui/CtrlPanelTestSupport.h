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
#include "tests/gui/ui/ComponentShots.h"
#include "tests/gui/ui/GuiTestSupport.h"
#include "tests/gui/ui/PeerMouse.h"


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

} // namespace copperhaze::test
