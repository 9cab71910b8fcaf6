#pragma once

// Shared by the editor-frame, side-panel and Copperhaze-editor tests: a small editor with a
// control panel of a chosen size, opened the way a processor's createEditor opens it, and input
// sent through the X server itself (XTest), so that focus decides where keys go, as it does for
// an editor embedded in a host's window.

#include "cmn/core/PluginProcessor.h"
#include "cmn/ui/PluginControlPanel.h"
#include "cmn/ui/PluginEditor.h"
#include "tests/gui/ui/ControlsTestSupport.h"
#include "tests/gui/ui/PeerMouse.h"

#include <memory>
#include <optional>

namespace copperhaze::test
{

/** A control panel of a fixed size with no controls. */
class SizedControlPanel : public cmn::PluginControlPanel
{
public:
    SizedControlPanel (cmn::PluginEditor& e, juce::Point<int> size) : cmn::PluginControlPanel (e, 1.0f), panelSize (size)
    {
        setSize (size.x, size.y);
    }

    void createControls() override { setSize (panelSize.x, panelSize.y); }
    void showContextMenu() override {}

private:
    juce::Point<int> panelSize;
};

/** The frame's editor with a control panel of the given size (none when the size is empty) and,
    when mainArea is set, that rectangle as the main panel's place. */
class FrameTestEditor : public cmn::PluginEditor
{
public:
    explicit FrameTestEditor (cmn::PluginProcessor& p, juce::Point<int> panelSize = { 500, 300 })
        : cmn::PluginEditor (p), controlPanelSize (panelSize)
    {
        setResizable (true, true);
        setSize (1024, 600);
    }

    juce::Point<int> getDefaultEditorSize() override { return { 1024, 800 }; }

    cmn::PluginControlPanel* createControlPanel() override
    {
        if (controlPanelSize.x <= 0 || controlPanelSize.y <= 0)
            return nullptr;

        return new SizedControlPanel (*this, controlPanelSize);
    }

    void layoutMainPanel (juce::Rectangle<int> area) override
    {
        cmn::PluginEditor::layoutMainPanel (mainArea.value_or (area));
    }

    std::optional<juce::Rectangle<int>> mainArea;

private:
    juce::Point<int> controlPanelSize;
};

/** Sizes and initialises an editor the way the processors' createEditor does. */
template <typename EditorType>
std::unique_ptr<EditorType> initialiseLikeCreateEditor (std::unique_ptr<EditorType> editor)
{
    const auto stored = editor->pluginProcessor->getEditorSize();
    const auto size = stored.isStored() ? juce::Point<int> (stored.width, stored.height) : editor->getDefaultEditorSize();
    editor->setSize (size.x, size.y);
    editor->init();
    return editor;
}

inline std::unique_ptr<FrameTestEditor> openFrameEditor (cmn::PluginProcessor& p, juce::Point<int> panelSize = { 500, 300 })
{
    return initialiseLikeCreateEditor (std::make_unique<FrameTestEditor> (p, panelSize));
}

/** The frame's processor for editor tests (the effect's four parameters, no effect). */
class FrameTestProcessor : public KnobTestProcessor
{
public:
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return openFrameEditor (*this).release(); }
};

/** Makes juce::JUCEApplicationBase::isStandaloneApp answer true while it lives. */
class ScopedStandaloneApp
{
public:
    ScopedStandaloneApp() : previous (juce::JUCEApplicationBase::createInstance)
    {
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    }

    ~ScopedStandaloneApp() { juce::JUCEApplicationBase::createInstance = previous; }

private:
    juce::JUCEApplicationBase::CreateInstanceFunction previous;
};

/** A host's window: a plain top-level window whose native window takes embedded editors. */
class HostWindow : public PlainWindow
{
public:
    explicit HostWindow (int x = 40, int y = 40, int w = 1100, int h = 860)
        : PlainWindow (juce::Colour (0xff303030), w, h)
    {
        setTopLeftPosition (x, y);
        pumpUntil ([this, x, y] { return getScreenPosition() == juce::Point<int> (x, y); }, 2000);
    }

    /** Brings this window above the others on the display. */
    void raise()
    {
        toFront (false);
        pumpUntil ([] { return false; }, 50);
    }

    /** Embeds the component's own native window into this window, as a plug-in host does. */
    void embed (juce::Component& c, juce::Point<int> topLeft = {})
    {
        c.setTopLeftPosition (topLeft);
        c.addToDesktop (0, getWindowHandle());
        c.setVisible (true);
        pumpUntil ([&c] { return c.isShowing() && c.getPeer() != nullptr; });
    }
};


/** A host's window that is not JUCE's: a plain X window of another connection, as a host's
    own toolkit makes. Keys sent to it never reach JUCE. */
class ForeignHostWindow
{
public:
    explicit ForeignHostWindow (juce::Rectangle<int> screenBounds);
    ~ForeignHostWindow();

    void* getHandle() const noexcept { return handle; }
    void raise();

    /** Embeds the component's own native window into this window, as a plug-in host does. */
    void embed (juce::Component& c, juce::Point<int> topLeft = {})
    {
        c.setTopLeftPosition (topLeft);
        c.addToDesktop (0, handle);
        c.setVisible (true);
        pumpUntil ([&c] { return c.isShowing() && c.getPeer() != nullptr; });
    }

private:
    void* handle = nullptr;
};

//==============================================================================
/** Input through the X server (XTest), which delivers keys to the window holding the focus. */
namespace xinput
{
    bool available();
    void moveTo (juce::Point<int> screenPosition);
    void click (juce::Point<int> screenPosition);
    void press (juce::Point<int> screenPosition);
    void release (juce::Point<int> screenPosition);
    /** Presses and releases a key (an X keysym such as 0xff52 for Up), with Ctrl held when asked. */
    void key (unsigned long keysym, bool withCtrl = false, bool withShift = false);
    /** Gives the X focus to a native window, as a host giving it to its own window. */
    void focusWindow (void* nativeWindow);
    /** The native window with the X focus. */
    void* focusedWindow();
    /** Moves a native window into another one, as hosts re-parent plug-in windows. */
    void reparent (void* nativeWindow, void* newParent, juce::Point<int> position);
    /** The top-level window (a child of the root) that shows at a screen point. */
    void* topLevelWindowAt (juce::Point<int> screenPosition);
    /** Waits until the server has handled every request sent so far. */
    void sync();

    constexpr unsigned long upKey = 0xff52, downKey = 0xff54, escapeKey = 0xff1b;
}

/** What the screen shows in an area (screen coordinates), read from the X server. */
juce::Image grabScreen (juce::Rectangle<int> screenArea);

/** Saves a picture into COPPERHAZE_SCREENSHOT_DIR, when that is set. */
void saveEditorScreenshot (const juce::Image& image, const juce::String& fileName);

} // namespace copperhaze::test
