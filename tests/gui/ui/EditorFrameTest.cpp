// The frame's editor in real windows: its two-step opening, sizes and limits, layout, the
// control-panel frame's placement, Ctrl+Up/Down, closing, and its life inside a host's window.
#include <gtest/gtest.h>

#include "cmn/ui/FullClientDialog.h"
#include "cmn/ui/PluginControlPanelFrame.h"
#include "cmn/ui/PluginPanel.h"
#include "cmn/ui/PluginRightPanel.h"
#include "cmn/ui/PluginSidePanel.h"
#include "cmn/ui/PluginStatusBar.h"
#include "cmn/ui/PluginToolbar.h"
#include "tests/gui/render/RenderTestSupport.h"
#include "tests/gui/ui/EditorTestSupport.h"

#include <cmath>

using namespace copperhaze::test;

namespace
{
using Rect = juce::Rectangle<int>;

/** JUCE's roundToInt rounds halves to even (the magic-number trick); std::nearbyint does too
    in the default rounding mode, unlike std::round. */
int juceRounding (float value) { return (int) std::nearbyint ((double) value); }

/** Where the frame must go: centred on the stored fraction of the area, the lower clamp
    applied first. */
Rect expectedFrameBounds (Rect area, juce::Point<float> position, int fw, int fh)
{
    const int cx = juceRounding ((float) area.getWidth() * position.x);
    const int cy = juceRounding ((float) area.getHeight() * position.y);
    int x = area.getX() + cx - fw / 2;
    int y = area.getY() + cy - fh / 2;
    x = std::min (std::max (x, area.getX()), area.getRight() - fw);
    y = std::min (std::max (y, area.getY()), area.getBottom() - fh);
    return { x, y, fw, fh };
}

/** Records the keys that reach a component (its listeners see what its children pass on). */
struct KeyRecorder : juce::KeyListener
{
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        keys.add (key);
        return false;
    }

    juce::Array<juce::KeyPress> keys;
};

bool sawKey (const KeyRecorder& r, int code)
{
    for (auto& k : r.keys)
        if (k.getKeyCode() == code)
            return true;

    return false;
}
}

//==============================================================================
TEST (EditorFrame, OpensAtTheDefaultSizeWithBarsAndPanelsInPlaceAndStoresNothingUntilResized)
{
    FrameTestProcessor processor;
    auto editor = openFrameEditor (processor);

    EXPECT_EQ (editor->getBounds(), Rect (0, 0, 1024, 800));
    EXPECT_TRUE (editor->isInitialised());
    EXPECT_FALSE (processor.getEditorSize().isStored());

    EXPECT_EQ (editor->toolbar->getBounds(), Rect (0, 0, 1024, 30));
    EXPECT_EQ (editor->getStatusBar()->getBounds(), Rect (0, 770, 1024, 30));
    EXPECT_EQ (editor->getMainPanel()->getBounds(), Rect (0, 30, 1024, 740));
    EXPECT_TRUE (editor->toolbar->isVisible());
    EXPECT_TRUE (editor->getStatusBar()->isVisible());

    // The right panel sits at the right edge, hidden, and takes no room until it is shown.
    auto& right = *editor->getRightPanel();
    EXPECT_FALSE (right.isVisible());
    EXPECT_EQ (right.getBounds(), Rect (774, 30, 250, 740));
    right.setVisible (true);
    editor->resized();
    EXPECT_EQ (editor->getMainPanel()->getBounds(), Rect (0, 30, 774, 740));
    right.setVisible (false);
    editor->resized();

    // The side panel waits just outside the left edge, full height.
    EXPECT_EQ (editor->getSidePanel()->getBounds(), Rect (-250, 0, 250, 800));
    EXPECT_FALSE (editor->getSidePanel()->isShown());

    // The size is stored from the first resize after init on, through the locked accessor.
    editor->setSize (1100, 820);
    const auto stored = processor.getEditorSize();
    EXPECT_EQ (stored.width, 1100);
    EXPECT_EQ (stored.height, 820);
    EXPECT_EQ (editor->getStatusBar()->getBounds(), Rect (0, 790, 1100, 30));
}

TEST (EditorFrame, BarsShrinkWithAVeryLowEditor)
{
    FrameTestProcessor processor;
    auto editor = openFrameEditor (processor);

    editor->setSize (700, 50);
    EXPECT_EQ (editor->toolbar->getBounds(), Rect (0, 0, 700, 30));
    EXPECT_EQ (editor->getStatusBar()->getBounds(), Rect (0, 30, 700, 20));
    EXPECT_EQ (editor->getMainPanel()->getBounds(), Rect (0, 30, 700, 0));

    editor->setSize (700, 20);
    EXPECT_EQ (editor->toolbar->getBounds(), Rect (0, 0, 700, 20));
    EXPECT_EQ (editor->getStatusBar()->getBounds(), Rect (0, 20, 700, 0));
}

TEST (EditorFrame, SizeLimitsComeFromTheControlPanelAndAStoredSizeIsKeptOrEnlarged)
{
    struct Case
    {
        const char* name;
        juce::Point<int> stored; // (-1, -1): none stored
        bool standalone;
        juce::Point<int> panel; // (0, 0): no control panel
        juce::Point<int> opensAt;
        juce::Point<int> minimum;
    };

    const Case cases[] = {
        { "first opening", { -1, -1 }, false, { 500, 300 }, { 1024, 800 }, { 620, 500 } },
        { "stored size reopens", { 1200, 900 }, false, { 500, 300 }, { 1200, 900 }, { 620, 500 } },
        { "below the limits", { 300, 200 }, false, { 500, 300 }, { 620, 500 }, { 620, 500 } },
        { "below the limits standalone", { 300, 200 }, true, { 500, 300 }, { 620, 600 }, { 620, 600 } },
        { "no control panel", { 300, 200 }, false, { 0, 0 }, { 1024, 600 }, { 1024, 600 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::optional<ScopedStandaloneApp> standalone;
        if (c.standalone)
            standalone.emplace();

        FrameTestProcessor processor;
        processor.setEditorSize (c.stored.x, c.stored.y);
        auto editor = openFrameEditor (processor, c.panel);

        EXPECT_EQ (editor->getWidth(), c.opensAt.x);
        EXPECT_EQ (editor->getHeight(), c.opensAt.y);

        int minW = 0, minH = 0, maxW = 0, maxH = 0;
        editor->getSizeLimits (minW, minH, maxW, maxH);
        EXPECT_EQ (juce::Point<int> (minW, minH), c.minimum);
        EXPECT_EQ (juce::Point<int> (maxW, maxH), juce::Point<int> (10000, 10000));

        auto* constrainer = editor->getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        EXPECT_EQ (constrainer->getMinimumWidth(), c.minimum.x);
        EXPECT_EQ (constrainer->getMinimumHeight(), c.minimum.y);
        EXPECT_EQ (constrainer->getMaximumWidth(), 10000);

        // Opening (enlargement included) writes nothing back: the stored size is as it was.
        const auto stored = processor.getEditorSize();
        EXPECT_EQ (juce::Point<int> (stored.width, stored.height), c.stored);

        // The next resize is stored, even one below the limits that a host forced.
        editor->setSize (c.opensAt.x + 10, c.opensAt.y + 20);
        const auto after = processor.getEditorSize();
        EXPECT_EQ (juce::Point<int> (after.width, after.height), c.opensAt + juce::Point<int> (10, 20));
    }
}

TEST (EditorFrame, LimitsFollowThePanelsOwnSizeNotItsFrames)
{
    FrameTestProcessor processor;
    auto editor = openFrameEditor (processor, { 500, 300 });
    ASSERT_NE (editor->getControlPanelFrame(), nullptr);

    int minW = 0, minH = 0, maxW = 0, maxH = 0;
    editor->getSizeLimits (minW, minH, maxW, maxH);
    EXPECT_EQ (minW, editor->getControlPanel()->getWidth() + 120);
    EXPECT_EQ (minH, editor->getControlPanel()->getHeight() + 200);
}

TEST (EditorFrame, ReopenedEditorLooksAsTheUserLeftIt)
{
    FrameTestProcessor processor;
    {
        auto first = openFrameEditor (processor);
        first->setSize (1200, 900);
        processor.setControlPanelPosition ({ 0.25f, 0.75f });
    }

    auto second = openFrameEditor (processor);
    EXPECT_EQ (second->getBounds(), Rect (0, 0, 1200, 900));

    auto& frame = *second->getControlPanelFrame();
    EXPECT_EQ (frame.getBounds(), expectedFrameBounds (second->getMainPanel()->getBounds(), { 0.25f, 0.75f },
                                                       frame.getWidth(), frame.getHeight()));
}

//==============================================================================
TEST (EditorFrame, ControlPanelFrameIsPlacedAtTheStoredFractionWithJuceRoundingAndLowerClampFirst)
{
    struct Case
    {
        const char* name;
        juce::Point<float> position;
        std::optional<Rect> mainArea;
    };

    FrameTestProcessor processor;
    auto editor = openFrameEditor (processor);
    auto& frame = *editor->getControlPanelFrame();
    const int fw = frame.getWidth(), fh = frame.getHeight();
    ASSERT_GT (fw, 0);
    ASSERT_GT (fh, 0);

    const Case cases[] = {
        { "centred at the top", { 0.5f, 0.0f }, {} },
        { "bottom-right corner", { 1.0f, 1.0f }, {} },
        { "top-left corner", { 0.0f, 0.0f }, {} },
        { "halves round to even", { 0.5f, 0.5f }, Rect (0, 30, 1021, 741) },
        { "main panel narrower than frame", { 0.5f, 0.5f }, Rect (10, 30, fw - 100, 740) },
        { "main panel lower than frame", { 0.2f, 0.0f }, Rect (0, 40, 1024, fh - 50) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        editor->mainArea = c.mainArea;
        processor.setControlPanelPosition (c.position);
        editor->resized();

        const auto area = editor->getMainPanel()->getBounds();
        const auto expected = expectedFrameBounds (area, c.position, fw, fh);
        EXPECT_EQ (frame.getBounds(), expected);

        if (c.mainArea.has_value() && area.getWidth() < fw)
            EXPECT_EQ (frame.getRight(), area.getRight());
        if (c.mainArea.has_value() && area.getHeight() < fh)
            EXPECT_EQ (frame.getBottom(), area.getBottom());
    }

    // (0.5, 0): centred horizontally, its top on the main panel's top.
    editor->mainArea.reset();
    processor.setControlPanelPosition ({ 0.5f, 0.0f });
    editor->resized();
    EXPECT_EQ (frame.getX(), 512 - fw / 2);
    EXPECT_EQ (frame.getY(), 30);

    // Width 1021 at 0.5 is 510.5: JUCE's rounding gives 510, not 511.
    editor->mainArea = Rect (0, 30, 1021, 741);
    editor->resized();
    EXPECT_EQ (frame.getX(), 510 - fw / 2);
}

TEST (EditorFrame, MovingTheFrameStoresClampedFractionsAndAnEmptyReferenceKeepsTheStoredOne)
{
    FrameTestProcessor processor;
    HostWindow host;
    auto editor = openFrameEditor (processor);
    host.embed (*editor);

    auto& main = *editor->getMainPanel();
    const auto toScreen = [&] (juce::Point<int> inMain) { return main.localPointToGlobal (inMain); };

    editor->moveControlPanel (toScreen ({ 256, 185 }));
    EXPECT_FLOAT_EQ (processor.getControlPanelPosition().x, 256.0f / 1024.0f);
    EXPECT_FLOAT_EQ (processor.getControlPanelPosition().y, 185.0f / 740.0f);

    // Dragged outside the main panel: each coordinate is limited to 0 ... 1.
    editor->moveControlPanel (toScreen ({ -400, -300 }));
    EXPECT_EQ (processor.getControlPanelPosition(), juce::Point<float> (0.0f, 0.0f));
    editor->moveControlPanel (toScreen ({ 5000, 4000 }));
    EXPECT_EQ (processor.getControlPanelPosition(), juce::Point<float> (1.0f, 1.0f));
    editor->moveControlPanel (toScreen ({ 2000, 100 }));
    EXPECT_EQ (processor.getControlPanelPosition().x, 1.0f);
    EXPECT_FLOAT_EQ (processor.getControlPanelPosition().y, 100.0f / 740.0f);

    // The frame follows at once.
    auto& frame = *editor->getControlPanelFrame();
    EXPECT_EQ (frame.getBounds(), expectedFrameBounds (main.getBounds(), processor.getControlPanelPosition(),
                                                       frame.getWidth(), frame.getHeight()));

    // A reference without width or height keeps the stored coordinate (no division by zero,
    // no NaN written to the processor and the host's state).
    processor.setControlPanelPosition ({ 0.3f, 0.6f });
    editor->mainArea = Rect (0, 30, 0, 740);
    editor->resized();
    editor->moveControlPanel (toScreen ({ 10, 370 }));
    EXPECT_EQ (processor.getControlPanelPosition().x, 0.3f);
    EXPECT_FLOAT_EQ (processor.getControlPanelPosition().y, 0.5f);

    processor.setControlPanelPosition ({ 0.3f, 0.6f });
    editor->mainArea = Rect (0, 30, 1024, 0);
    editor->resized();
    editor->moveControlPanel (toScreen ({ 512, 10 }));
    EXPECT_FLOAT_EQ (processor.getControlPanelPosition().x, 0.5f);
    EXPECT_EQ (processor.getControlPanelPosition().y, 0.6f);

    processor.setControlPanelPosition ({ 0.3f, 0.6f });
    editor->mainArea = Rect (0, 30, 0, 0);
    editor->resized();
    editor->moveControlPanel (toScreen ({ 0, 0 }));
    EXPECT_EQ (processor.getControlPanelPosition(), juce::Point<float> (0.3f, 0.6f));
    EXPECT_TRUE (std::isfinite ((float) frame.getX()) && std::isfinite ((float) frame.getY()));
}

TEST (EditorFrame, HostScaleFactorScalesTheWindowButNotTheLayoutOrTheStoredSize)
{
#if JUCE_WINDOWS
    // The Windows build makes no X requests: JUCE's Windows context only moves its OpenGL child
    // window with SetWindowPos (message thread) and calls SwapBuffers on it (render thread), both
    // legal there at any time. The CopyArea that fails is Wine's X11 driver copying the child
    // window's GL drawable into its parent, so a real Windows host never meets it.
    GTEST_SKIP() << "Wine's X11 driver ends the program with BadMatch in X_CopyArea when the editor's "
                    "OpenGL child window is resized (its copy of the child's GL drawable, not a Win32 fault)";
#endif
    FrameTestProcessor processor;
    HostWindow host (40, 40, 1240, 980);
    auto editor = openFrameEditor (processor);
    editor->setSize (800, 600);

    // The plug-in format's wrapper holds the editor and sizes the window to its scaled bounds.
    juce::Component wrapper;
    wrapper.addAndMakeVisible (*editor);
    wrapper.setSize (800, 600);
    host.embed (wrapper);

    editor->setScaleFactor (1.5f);
    wrapper.setSize (editor->getBoundsInParent().getWidth(), editor->getBoundsInParent().getHeight());
    dispatchPendingMessages();

    ASSERT_NE (wrapper.getPeer(), nullptr);
    EXPECT_EQ (wrapper.getPeer()->getBounds().getWidth(), 1200);
    EXPECT_EQ (wrapper.getPeer()->getBounds().getHeight(), 900);
    EXPECT_EQ (editor->getLocalBounds(), Rect (0, 0, 800, 600));
    EXPECT_EQ (editor->toolbar->getBounds(), Rect (0, 0, 800, 30));
    EXPECT_EQ (editor->getStatusBar()->getBounds(), Rect (0, 570, 800, 30));
    EXPECT_EQ (editor->getMainPanel()->getBounds(), Rect (0, 30, 800, 540));

    // Sizes stay in the editor's own units: a scaled host never stores 1200 x 900.
    const auto stored = processor.getEditorSize();
    EXPECT_EQ (juce::Point<int> (stored.width, stored.height), juce::Point<int> (800, 600));

    // A screen point maps through the scale: the main panel's centre on screen is (0.5, 0.5).
    auto& main = *editor->getMainPanel();
    const auto centre = main.localPointToGlobal (juce::Point<int> (main.getWidth() / 2, main.getHeight() / 2));
    EXPECT_EQ (centre, wrapper.localPointToGlobal (juce::Point<int> (600, 45 + 405)));
    editor->moveControlPanel (centre);
    EXPECT_NEAR (processor.getControlPanelPosition().x, 0.5f, 0.002f);
    EXPECT_NEAR (processor.getControlPanelPosition().y, 0.5f, 0.002f);

    // The side panel covers the editor's full (unscaled) height, and a press on the scaled
    // cover hides it.
    auto& side = *editor->getSidePanel();
    side.animated = false;
    side.setShown (true);
    dispatchPendingMessages();
    EXPECT_EQ (side.getBounds(), Rect (0, 0, 250, 600));
    ASSERT_NE (side.getDismissComponent(), nullptr);
    EXPECT_EQ (side.getDismissComponent()->getBounds(), Rect (0, 0, 800, 600));

    PeerMouse mouse (wrapper);
    mouse.click ({ 300, 450 }); // inside the panel (editor x 200): stays
    dispatchPendingMessages();
    EXPECT_TRUE (side.isShown());
    mouse.click ({ 900, 450 }); // editor x 600: the cover
    dispatchPendingMessages();
    EXPECT_FALSE (side.isShown());
    EXPECT_EQ (side.getBounds(), Rect (-250, 0, 250, 600));
}

//==============================================================================
TEST (EditorFrame, CtrlUpCollapsesAndCtrlDownExpandsOtherKeysAreNotConsumed)
{
    using KP = juce::KeyPress;
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    const auto alt = juce::ModifierKeys::altModifier;

    struct Case
    {
        const char* name;
        bool collapsedBefore;
        KP key;
        bool consumed;
        bool collapsedAfter;
    };

    const Case cases[] = {
        { "Ctrl+Up while expanded", false, KP (KP::upKey, ctrl, 0), true, true },
        { "Ctrl+Up while collapsed", true, KP (KP::upKey, ctrl, 0), false, true },
        { "Ctrl+Down while collapsed", true, KP (KP::downKey, ctrl, 0), true, false },
        { "Ctrl+Down while expanded", false, KP (KP::downKey, ctrl, 0), false, false },
        { "Up without Ctrl", false, KP (KP::upKey, 0, 0), false, false },
        { "Down without Ctrl", true, KP (KP::downKey, 0, 0), false, true },
        { "Ctrl+Shift+Up (others ignored)", false, KP (KP::upKey, ctrl | shift, 0), true, true },
        { "Ctrl+Alt+Down (others ignored)", true, KP (KP::downKey, ctrl | alt, 0), true, false },
        { "Ctrl+Left", false, KP (KP::leftKey, ctrl, 0), false, false },
        { "Shift+Up", false, KP (KP::upKey, shift, 0), false, false },
    };

    FrameTestProcessor processor;
    auto editor = openFrameEditor (processor);
    auto& frame = *editor->getControlPanelFrame();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        frame.setCollapsed (c.collapsedBefore);
        EXPECT_EQ (editor->keyPressed (c.key), c.consumed);
        EXPECT_EQ (frame.isCollapsed(), c.collapsedAfter);
    }

    FrameTestProcessor other;
    auto withoutPanel = openFrameEditor (other, { 0, 0 });
    EXPECT_FALSE (withoutPanel->keyPressed (KP (KP::upKey, ctrl, 0)));
    EXPECT_FALSE (withoutPanel->keyPressed (KP (KP::downKey, ctrl, 0)));
}

TEST (EditorFrame, EmbeddedEditorGetsKeysFromTheServerOnceAClickInsideTookTheFocus)
{
    if (! xinput::available())
        GTEST_SKIP() << "no XTest on this display";

    // The host's window is its own toolkit's, not JUCE's.
    FrameTestProcessor processor;
    ForeignHostWindow host ({ 40, 40, 1100, 860 });
    auto editor = openFrameEditor (processor);
    host.embed (*editor, { 20, 20 });
    KeyRecorder recorder;
    editor->addKeyListener (&recorder);
    auto& frame = *editor->getControlPanelFrame();
    frame.setCollapsed (false);

    // Other test programs share the display: a window of theirs may cover this one or take the
    // focus. Input is only sent while this test's windows are the ones it would reach, so that
    // it never lands in another test, and repeated when (and only when) the focus went elsewhere.
    const auto away = juce::Point<int> (1270, 1015);
    const auto ownsFocus = [&] (void* window) {
        for (int attempt = 0; attempt < 60; ++attempt)
        {
            if (xinput::focusedWindow() == window)
                return true;

            xinput::focusWindow (window);
            pumpUntil ([] { return false; }, 50);
        }

        return false;
    };

    // The control panel's frame takes the keys by itself once the window has settled; then the
    // user works in the host's own window, which takes the focus back.
    pumpUntil ([&] { return editor->hasKeyboardFocus (true); }, 3000);

    // The host's own window has the focus and the pointer is elsewhere: the editor hears nothing.
    xinput::moveTo (away);
    ASSERT_TRUE (ownsFocus (host.getHandle()));
    xinput::key (xinput::upKey, true);
    pumpUntil ([] { return false; }, 300);
    EXPECT_FALSE (frame.isCollapsed());
    EXPECT_TRUE (recorder.keys.isEmpty());

    // A click inside the editor (on the main panel, which takes no focus itself) takes it.
    const auto clickInside = [&] {
        const auto target = editor->getMainPanel()->localPointToGlobal (juce::Point<int> (700, 500));
        const auto end = juce::Time::getMillisecondCounter() + 30000;

        while (juce::Time::getMillisecondCounter() < end)
        {
            // Raised only when covered: other programs may be reading the screen.
            if (xinput::topLevelWindowAt (target) != host.getHandle())
            {
                host.raise();
                pumpUntil ([] { return false; }, 100);
                continue;
            }

            xinput::click (target);
            xinput::moveTo (away);

            if (pumpUntil ([&] { return editor->hasKeyboardFocus (true) && xinput::focusedWindow() == editor->getWindowHandle(); }, 1000))
                return true;
        }

        return false;
    };

    const auto typeUntil = [&] (unsigned long keysym, bool ctrl, const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            if (xinput::focusedWindow() != editor->getWindowHandle())
            {
                editor->getPeer()->grabFocus();
                xinput::sync();
                pumpUntil ([] { return false; }, 50);
                continue;
            }

            xinput::key (keysym, ctrl);

            if (pumpUntil (done, 1000))
                return true;

            // Keys only fail to arrive when the focus went elsewhere (taken back above).
            if (xinput::focusedWindow() == editor->getWindowHandle())
                return false;
        }

        return false;
    };

    ASSERT_TRUE (clickInside());
    EXPECT_FALSE (frame.isCollapsed());

    // Keys now come through the server, with the pointer outside the editor.
    EXPECT_TRUE (typeUntil (xinput::upKey, true, [&] { return frame.isCollapsed(); }));
    EXPECT_TRUE (typeUntil (xinput::downKey, true, [&] { return ! frame.isCollapsed(); }));
    recorder.keys.clear();
    EXPECT_TRUE (typeUntil (xinput::upKey, false, [&] { return sawKey (recorder, juce::KeyPress::upKey); }));
    EXPECT_FALSE (frame.isCollapsed());

    // Escape reaches the shown side panel, which slides out and passes the key on.
    auto& side = *editor->getSidePanel();
    const auto slideEnded = [&] { return ! juce::Desktop::getInstance().getAnimator().isAnimating (&side); };

    for (int attempt = 0; attempt < 5; ++attempt)
    {
        side.setShown (true);
        ASSERT_TRUE (pumpUntil (slideEnded, 3000));

        // Only when another program took the X focus right then is the slide repeated.
        if (side.hasKeyboardFocus (true) || xinput::focusedWindow() == editor->getWindowHandle())
            break;

        side.setShown (false);
        pumpUntil (slideEnded, 3000);
        editor->getPeer()->grabFocus();
        xinput::sync();
    }

    EXPECT_EQ (side.getX(), 0);
    EXPECT_TRUE (side.hasKeyboardFocus (true));
    recorder.keys.clear();
    EXPECT_TRUE (typeUntil (xinput::escapeKey, false, [&] { return ! side.isShown(); }));
    EXPECT_TRUE (sawKey (recorder, juce::KeyPress::escapeKey));
    EXPECT_TRUE (pumpUntil ([&] { return ! side.isVisible(); }, 3000));

    editor->removeKeyListener (&recorder);
}

//==============================================================================
TEST (EditorFrame, ClosingWithBActiveStoresTheCurrentValuesIntoBOnly)
{
    FrameTestProcessor processor;
    auto editor = openFrameEditor (processor);

    ASSERT_TRUE (processor.switchToBState());
    ASSERT_EQ (processor.getCurrentABState(), 1);
    processor.setValue ("drive", 77.0f);
    processor.setValue ("warmth", 12.0f);
    dispatchPendingMessages();

    const auto slotABefore = processor.getABSlot (0);
    editor.reset();

    const auto slotB = processor.getABSlot (1);
    EXPECT_NEAR (slotB.getDoubleAttribute ("drive"), 0.77, 1.0e-6);
    EXPECT_NEAR (slotB.getDoubleAttribute ("warmth"), 0.12, 1.0e-6);
    EXPECT_TRUE (processor.getABSlot (0).isEquivalentTo (&slotABefore, false));

    // With A active the same happens to A.
    auto again = openFrameEditor (processor);
    ASSERT_TRUE (processor.switchToAState());
    processor.setValue ("drive", 33.0f);
    const auto slotBBefore = processor.getABSlot (1);
    again.reset();
    EXPECT_NEAR (processor.getABSlot (0).getDoubleAttribute ("drive"), 0.33, 1.0e-6);
    EXPECT_TRUE (processor.getABSlot (1).isEquivalentTo (&slotBBefore, false));
}

TEST (EditorFrame, ClosingAnEditorEndsOnlyItsOwnDialogsAndModalComponents)
{
    // The hosts' windows are their own toolkit's, as in a DAW, where the plug-in's JUCE is a copy
    // of its own. Two host windows of this process's JUCE would each be a top-level peer, and
    // JUCE brings the modal components of one editor to the front whenever the other's host
    // window comes to the front: with modal components in both, the X server's stacking events
    // then kept the message thread busy for ever (about one run in a hundred under load).
    FrameTestProcessor firstProcessor, secondProcessor;
    ForeignHostWindow firstHost ({ 40, 40, 1100, 860 }), secondHost ({ 200, 120, 1100, 860 });

    if (firstHost.getHandle() == nullptr || secondHost.getHandle() == nullptr)
        GTEST_SKIP() << "no foreign host window on this system (X11 only)";

    auto first = openFrameEditor (firstProcessor);
    auto second = openFrameEditor (secondProcessor);
    firstHost.embed (*first);
    secondHost.embed (*second);

    bool firstContentDeleted = false, secondContentDeleted = false;
    juce::Component::SafePointer<cmn::FullClientDialog> firstDialog = cmn::FullClientDialog::show (first.get(), "First", new TrackedContent (firstContentDeleted, 200, 100),
                                                                                                   cmn::FullClientDialog::Options::forDialog());
    juce::Component::SafePointer<cmn::FullClientDialog> secondDialog = cmn::FullClientDialog::show (second.get(), "Second", new TrackedContent (secondContentDeleted, 200, 100),
                                                                                                    cmn::FullClientDialog::Options::forDialog());
    ASSERT_NE (firstDialog, nullptr);
    ASSERT_NE (secondDialog, nullptr);

    // A menu shown inside each editor.
    juce::PopupMenu menu;
    menu.addItem (1, "One");
    menu.addItem (2, "Two");
    int firstResult = -1, secondResult = -1;
    menu.showMenuAsync (juce::PopupMenu::Options().withParentComponent (first.get()), [&] (int r) { firstResult = r; });
    menu.showMenuAsync (juce::PopupMenu::Options().withParentComponent (second.get()), [&] (int r) { secondResult = r; });
    dispatchPendingMessages();

    const auto modalInside = [] (juce::Component& editor) {
        int n = 0;
        auto& m = *juce::ModalComponentManager::getInstance();
        for (int i = 0; i < m.getNumModalComponents(); ++i)
            if (editor.isParentOf (m.getModalComponent (i)))
                ++n;
        return n;
    };

    ASSERT_GE (modalInside (*first), 2);
    const int secondModal = modalInside (*second);
    ASSERT_GE (secondModal, 2);

    first.reset();
    dispatchPendingMessages();

    EXPECT_EQ (firstDialog, nullptr);
    EXPECT_TRUE (firstContentDeleted);
    EXPECT_EQ (firstResult, 0);

    ASSERT_NE (secondDialog, nullptr);
    EXPECT_TRUE (secondDialog->isOpen());
    EXPECT_FALSE (secondContentDeleted);
    EXPECT_EQ (secondResult, -1);
    EXPECT_EQ (modalInside (*second), secondModal);

    second.reset();
    dispatchPendingMessages();
    EXPECT_TRUE (secondContentDeleted);
    EXPECT_EQ (secondResult, 0);
}

TEST (EditorFrame, OpeningAndClosingWritesNoPromotionTimeAndShowsNoBar)
{
    FrameTestProcessor processor;
    auto* config = processor.getConfigFile();
    ASSERT_NE (config, nullptr);
    EXPECT_FALSE (config->containsKey ("pb"));

    {
        HostWindow host;
        auto editor = openFrameEditor (processor);
        host.embed (*editor);
        pumpUntil ([] { return false; }, 100);

        // Nothing but the frame's own parts lies between the toolbar and the status bar.
        EXPECT_EQ (editor->getMainPanel()->getBounds(), Rect (0, 30, 1024, 740));
    }

    config->saveIfNeeded();
    EXPECT_FALSE (config->containsKey ("pb"));
    EXPECT_FALSE (config->getFile().loadFileAsString().contains ("\"pb\""));
}

TEST (EditorFrame, MainMenuHasFourRowsInAPluginAndSixInAStandaloneApplication)
{
    const juce::StringArray plugin { "Reset to defaults", "Open preset folder...", "Check for latest update...", "About..." };
    const juce::StringArray standalone { "Audio/MIDI Settings...", "Reset to defaults", "Open preset folder...",
                                         "Check for latest update...", "About...", "Quit" };

    const auto captions = [] (const std::vector<cmn::MainMenuItem>& items) {
        juce::StringArray s;
        for (auto& item : items)
            s.add (item.caption);
        return s;
    };

    {
        FrameTestProcessor processor;
        auto editor = openFrameEditor (processor);
        EXPECT_EQ (captions (editor->createMainMenuItems (false)), plugin);
        EXPECT_EQ (captions (editor->createMainMenuItems (true)), standalone);
        EXPECT_EQ (captions (editor->getMainMenuItems()), plugin);

        // Every row has an action (what each does: MainMenuTest).
        for (auto& item : editor->getMainMenuItems())
            ASSERT_TRUE ((bool) item.action);
    }

    ScopedStandaloneApp app;
    FrameTestProcessor processor;
    auto editor = openFrameEditor (processor);
    EXPECT_EQ (captions (editor->getMainMenuItems()), standalone);
}

//==============================================================================
TEST (EditorFrame, GLDrawingSurvivesTheHostHidingReparentingAndResizingTheEditorsWindow)
{
    FrameTestProcessor processor;
    HostWindow host (40, 40, 1100, 860), otherHost (100, 80, 1100, 860);
    auto editor = openFrameEditor (processor);
    host.embed (*editor);

    auto& manager = *editor->renderManager;
    ProbeRenderer probe (manager);
    probe.onRender = [] (ProbeRenderer& p) {
        juce::Graphics g (*p.getGraphics());
        g.fillAll (juce::Colours::red);
    };
    probe.setBounds (300, 300, 40, 40);
    editor->addAndMakeVisible (probe);
    manager.addRenderer (&probe);

    // The editor renders only on changes, so the frames are asked for.
    const auto framesGoOn = [&probe, &manager] {
        const int before = probe.renders;
        return pumpMessagesUntil ([&] { manager.requestFrame(); return probe.renders >= before + 3; }, 10000);
    };

    const auto probePixel = [&] {
        juce::Image frame;
        manager.openGLContext.executeOnGLThread ([&] (juce::OpenGLContext& context) {
            manager.renderOpenGL();
            frame = toImage (readBackBuffer (context.renderArea.getWidth(), context.renderArea.getHeight()),
                             context.renderArea.getWidth(), context.renderArea.getHeight());
        },
                                                 true);
        return frame.isValid() ? pixelAt (frame, 320, 320) : juce::Colours::transparentBlack;
    };

    ASSERT_TRUE (framesGoOn());
    EXPECT_TRUE (coloursMatch (probePixel(), juce::Colours::red));

    // Hidden and shown again by the host.
    host.setVisible (false);
    pumpUntil ([] { return false; }, 200);
    host.setVisible (true);
    ASSERT_TRUE (framesGoOn());
    EXPECT_TRUE (coloursMatch (probePixel(), juce::Colours::red));

    // Moved by the host into another window of its own.
    xinput::reparent (editor->getWindowHandle(), otherHost.getWindowHandle(), { 0, 0 });
    pumpUntil ([] { return false; }, 200);
    ASSERT_TRUE (framesGoOn());
    EXPECT_TRUE (coloursMatch (probePixel(), juce::Colours::red));

    // Resized by the host.
    editor->setSize (900, 700);
    ASSERT_TRUE (framesGoOn());
    EXPECT_TRUE (coloursMatch (probePixel(), juce::Colours::red));
    EXPECT_EQ (editor->getStatusBar()->getBounds(), Rect (0, 670, 900, 30));

    // The editor itself hidden and shown.
    editor->setVisible (false);
    pumpUntil ([] { return false; }, 200);
    editor->setVisible (true);
    ASSERT_TRUE (framesGoOn());
    EXPECT_TRUE (coloursMatch (probePixel(), juce::Colours::red));

    manager.removeRenderer (&probe);
}
