// The sliding side panel, its click-away cover and the right panel, in real windows.
#include <gtest/gtest.h>

#include "cmn/ui/PluginLookAndFeel.h"
#include "cmn/ui/PluginPanel.h"
#include "cmn/ui/PluginRightPanel.h"
#include "cmn/ui/PluginSidePanel.h"
#include "tests/gui/ui/EditorTestSupport.h"

using namespace copperhaze::test;
using cmn::PluginSidePanel;
using Rect = juce::Rectangle<int>;

namespace
{
bool animating (juce::Component& c) { return juce::Desktop::getInstance().getAnimator().isAnimating (&c); }

/** Waits for the panel's slide to end and its end to be reported. */
bool settle (PluginSidePanel& panel)
{
    return pumpUntil ([&] { return ! animating (panel); }, 3000) && (pumpUntil ([] { return false; }, 60), true);
}

/** Shows the panel and waits for the slide; true when the panel took the keyboard focus.
    Other test programs share the display and may hold the X focus at the moment the panel
    asks for it (JUCE then leaves the focus alone): only then is the slide repeated. */
bool showTakingFocus (PluginSidePanel& panel, juce::Component& window)
{
    const auto end = juce::Time::getMillisecondCounter() + 5000;

    while (juce::Time::getMillisecondCounter() < end)
    {
        panel.setShown (true);

        if (! settle (panel))
            return false;

        if (panel.hasKeyboardFocus (true))
            return true;

        if (xinput::available() && xinput::focusedWindow() == window.getWindowHandle())
            return false;

        panel.setShown (false);
        settle (panel);
        pumpUntil ([] { return false; }, 20);
    }

    return false;
}

/** An owner window holding one side panel. */
struct PanelWindow : PlainWindow
{
    explicit PanelWindow (int w = 800, int h = 600, bool cover = true, bool fromLeft = true)
        : PlainWindow (juce::Colour (0xff204060), w, h), panel ("Panel")
    {
        panel.fromLeft = fromLeft;
        panel.setDismissOnClickAway (cover);
        panel.setVisible (true);
        addAndMakeVisible (panel);
        setSize (w + 1, h); // the panel takes its place when its owner is resized
        setSize (w, h);
        panel.onShownChanged = [this] (bool shown) { reports.push_back (shown); };
    }

    PluginSidePanel panel;
    std::vector<bool> reports;
};

struct EscapeRecorder : juce::KeyListener
{
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        if (key.getKeyCode() == juce::KeyPress::escapeKey)
            ++escapes;
        return false;
    }

    int escapes = 0;
};
}

//==============================================================================
TEST (SidePanel, SetShownBeforeItHasAParentDoesNothing)
{
    PluginSidePanel panel ("Panel");
    panel.setBounds (5, 6, 7, 8);
    panel.setShown (true);
    dispatchPendingMessages();

    EXPECT_FALSE (panel.isShown());
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (panel.getBounds(), Rect (5, 6, 7, 8));
    EXPECT_EQ (panel.getOwner(), nullptr);
}

TEST (SidePanel, BoundsForEachSideAndStateFollowTheOwnersSize)
{
    struct Case
    {
        bool fromLeft, shown;
        int ownerWidth;
        Rect expected;
    };

    const Case cases[] = {
        { true, true, 800, { 0, 0, 250, 600 } },
        { true, false, 800, { -250, 0, 250, 600 } },
        { false, true, 800, { 550, 0, 250, 600 } },
        { false, false, 800, { 800, 0, 250, 600 } },
        // An owner narrower than the panel: the shown panel is exactly as wide as the owner.
        { true, true, 200, { 0, 0, 200, 600 } },
        { true, false, 200, { -250, 0, 250, 600 } },
        { false, true, 200, { 0, 0, 200, 600 } },
        { false, false, 200, { 200, 0, 250, 600 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.fromLeft ? "left" : "right") + (c.shown ? " shown " : " hidden ") + juce::String (c.ownerWidth));
        PanelWindow window (c.ownerWidth, 600, true, c.fromLeft);
        window.panel.animated = false;
        window.panel.setShown (c.shown);
        dispatchPendingMessages();
        EXPECT_EQ (window.panel.computeBounds (window), c.expected);
        EXPECT_EQ (window.panel.getBounds(), c.expected);
    }
}

TEST (SidePanel, LaysOutHeaderTitleCloseButtonShadowAndContent)
{
    PanelWindow window;
    auto& panel = window.panel;
    panel.shadowWidth = 0;
    panel.headerHeight = 60;
    panel.animated = false;
    panel.setShown (true);
    panel.resized();

    // The editor's panel: 250 wide, header row 60, no shadow strip.
    ASSERT_NE (panel.getCloseButton(), nullptr);
    EXPECT_EQ (panel.getCloseButton()->getBounds(), Rect (218, 6, 26, 26));
    EXPECT_EQ (panel.getTitleLabel().getBounds(), Rect (0, 0, 216, 60));
    EXPECT_EQ (panel.getTitleLabel().getText(), "Panel");
    EXPECT_EQ (panel.getTitleLabel().getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_FLOAT_EQ (panel.getTitleLabel().getFont().getHeight(), 18.0f);
    // The look-and-feel's bold font (on Windows a typeface of its own, not a style flag).
    const auto& boldFont = cmn::PluginLookAndFeel::getInstance()->boldFont;
    EXPECT_EQ (panel.getTitleLabel().getFont().getTypefaceName(), boldFont.getTypefaceName());
    EXPECT_EQ (panel.getTitleLabel().getFont().getTypefaceStyle(), boldFont.getTypefaceStyle());

    auto* header = new juce::Component();
    auto* content = new juce::Component();
    panel.setHeader (header);
    panel.setContent (content);
    EXPECT_EQ (header->getParentComponent(), &panel);
    EXPECT_TRUE (header->isVisible());
    EXPECT_EQ (header->getBounds(), Rect (0, 0, 250, 60));
    EXPECT_EQ (content->getBounds(), Rect (0, 60, 250, 540));

    // The close button stays above the header.
    EXPECT_GT (panel.getIndexOfChildComponent (panel.getCloseButton()), panel.getIndexOfChildComponent (header));

    // A shadow strip of 15 on the inner side; a 30-high header row leaves no margin.
    panel.shadowWidth = 15;
    panel.headerHeight = 30;
    panel.resized();
    EXPECT_EQ (panel.getShadowArea(), Rect (235, 0, 15, 600));
    EXPECT_EQ (panel.getCloseButton()->getBounds(), Rect (235 - 28, 2, 26, 26));
    EXPECT_EQ (header->getBounds(), Rect (0, 0, 235, 30));
    EXPECT_EQ (content->getBounds(), Rect (0, 30, 235, 570));

    // What it paints: the panel colour, and the shadow darkest next to the panel's body.
    const auto picture = panel.createComponentSnapshot (panel.getLocalBounds());
    const auto panelColour = cmn::PluginLookAndFeel::getInstance()->panelColour;
    EXPECT_EQ (picture.getPixelAt (100, 300).withAlpha ((juce::uint8) 0xff), panelColour);
    EXPECT_GT (picture.getPixelAt (236, 300).getAlpha(), picture.getPixelAt (248, 300).getAlpha());

    auto handler = panel.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::group);
}

//==============================================================================
TEST (SidePanel, ClickOutsideHidesItAndTheCoverGoesOnceThePanelHasLeft)
{
    PanelWindow window;
    auto& panel = window.panel;
    auto* cover = panel.getDismissComponent();
    ASSERT_NE (cover, nullptr);
    EXPECT_EQ (cover->getParentComponent(), &window);
    EXPECT_EQ (cover->getBounds(), Rect());

    panel.setShown (true);
    EXPECT_EQ (cover->getBounds(), Rect (0, 0, 800, 600)); // at once, before the slide ends
    ASSERT_TRUE (settle (panel));
    EXPECT_EQ (panel.getBounds(), Rect (0, 0, 250, 600));
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (window.reports.back(), true);

    // The cover darkens the rest of the owner.
    const auto picture = window.createComponentSnapshot (window.getLocalBounds());
    const auto darkened = picture.getPixelAt (600, 300);
    EXPECT_LT (darkened.getBrightness(), window.colour.getBrightness());

    // A click on the panel keeps it, one beside it hides it.
    window.click ({ 100, 300 });
    dispatchPendingMessages();
    EXPECT_TRUE (panel.isShown());

    window.click ({ 600, 300 });
    EXPECT_FALSE (panel.isShown());
    EXPECT_EQ (cover->getBounds(), Rect (0, 0, 800, 600)); // still over the owner while sliding
    ASSERT_TRUE (settle (panel));
    EXPECT_EQ (panel.getBounds(), Rect (-250, 0, 250, 600));
    EXPECT_EQ (cover->getBounds(), Rect());
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (window.reports.back(), false);

    // With the cover gone, clicks reach the owner again; the panel stays hidden.
    window.click ({ 600, 300 });
    dispatchPendingMessages();
    EXPECT_FALSE (panel.isShown());
}

TEST (SidePanel, CloseButtonHidesIt)
{
    PanelWindow window;
    window.panel.animated = false;
    window.panel.setShown (true);
    dispatchPendingMessages();

    const auto centre = window.getLocalPoint (window.panel.getCloseButton(), window.panel.getCloseButton()->getLocalBounds().getCentre());
    window.click (centre);
    dispatchPendingMessages();
    EXPECT_FALSE (window.panel.isShown());
    EXPECT_EQ (window.panel.getBounds(), Rect (-250, 0, 250, 600));
}

TEST (SidePanel, EscapeHidesItButIsPassedOn)
{
    PanelWindow window;
    EscapeRecorder recorder;
    window.addKeyListener (&recorder);
    auto& panel = window.panel;

    ASSERT_TRUE (showTakingFocus (panel, window));

    // With Shift, Ctrl or Alt held Escape does nothing here.
    for (auto mods : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
    {
        window.pressKey (juce::KeyPress (juce::KeyPress::escapeKey, mods, 0));
        dispatchPendingMessages();
        EXPECT_TRUE (panel.isShown());
    }

    EXPECT_EQ (recorder.escapes, 3);

    // Another program on the display may have taken the focus meanwhile: the panel takes it back.
    ASSERT_TRUE (pumpUntil ([&] { if (! panel.hasKeyboardFocus (true)) { window.getPeer()->grabFocus(); panel.grabKeyboardFocus(); }
                                  return panel.hasKeyboardFocus (true); }, 3000));
    window.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (recorder.escapes, 4); // passed on to the owner
    dispatchPendingMessages();
    EXPECT_FALSE (panel.isShown());

    window.removeKeyListener (&recorder);
}

TEST (SidePanel, ShownAfterBeingVisibleOutsideTheOwnerStillTakesTheFocusForEscape)
{
    // The editor makes its panel visible (outside its left edge) long before the first slide.
    PanelWindow window;
    auto& panel = window.panel;
    panel.animated = false;
    ASSERT_TRUE (panel.isVisible());

    // Something else of the owner has the focus meanwhile.
    juce::TextButton other ("other");
    other.setBounds (500, 500, 80, 30);
    window.addAndMakeVisible (other);
    other.grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([&] { if (! other.hasKeyboardFocus (false)) { window.getPeer()->grabFocus(); other.grabKeyboardFocus(); }
                                  return other.hasKeyboardFocus (false); }, 3000));

    ASSERT_TRUE (showTakingFocus (panel, window));
    window.pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    dispatchPendingMessages();
    EXPECT_FALSE (panel.isShown());
}

//==============================================================================
TEST (SidePanel, SwipeBackBy124LetsItSlideBackAnd125HidesIt)
{
    struct Case
    {
        bool fromLeft;
        int pushedBack;
        bool shownAfter;
    };

    const Case cases[] = {
        { true, 124, true },
        { true, 125, false },
        { true, 0, true },
        { true, 250, false },
        { false, 124, true },
        { false, 125, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.fromLeft ? "left " : "right ") + juce::String (c.pushedBack));

        // Without the cover: a press outside the panel reaches the owner and can push it back.
        PanelWindow window (800, 600, false, c.fromLeft);
        auto& panel = window.panel;
        panel.animated = false;
        panel.setShown (true);
        dispatchPendingMessages();
        const auto start = panel.getBounds();

        // The press lies outside the panel, the drag enters it, then pushes it back.
        const int outside = c.fromLeft ? 300 : 500;
        const int entered = c.fromLeft ? 240 : 560;
        const int pushedTo = c.fromLeft ? start.getRight() - c.pushedBack : start.getX() + c.pushedBack;

        window.press ({ outside, 100 });
        window.drag ({ entered, 100 });
        EXPECT_TRUE (panel.isSwiping());
        window.drag ({ pushedTo, 120 });

        const int expectedX = c.fromLeft ? -c.pushedBack : (c.pushedBack >= 0 ? pushedTo : start.getX());
        EXPECT_EQ (panel.getX(), expectedX);
        EXPECT_EQ (panel.getY(), 0);

        window.release ({ pushedTo, 120 });
        dispatchPendingMessages();
        EXPECT_FALSE (panel.isSwiping());
        EXPECT_EQ (panel.isShown(), c.shownAfter);
        EXPECT_EQ (panel.getBounds(), panel.computeBounds (window));
    }
}

TEST (SidePanel, ADragThatStartsInsideThePanelIsNoSwipe)
{
    PanelWindow window (800, 600, false);
    auto& panel = window.panel;
    panel.animated = false;
    panel.setShown (true);
    dispatchPendingMessages();

    window.press ({ 200, 100 });
    window.drag ({ 150, 100 });
    window.drag ({ 20, 100 });
    EXPECT_FALSE (panel.isSwiping());
    EXPECT_EQ (panel.getX(), 0);
    window.release ({ 20, 100 });
    dispatchPendingMessages();
    EXPECT_TRUE (panel.isShown());
}

TEST (SidePanel, WithTheCoverAPressBesideThePanelHidesItBeforeAnySwipe)
{
    PanelWindow window;
    auto& panel = window.panel;
    panel.animated = false;
    panel.setShown (true);
    dispatchPendingMessages();

    window.press ({ 300, 100 });
    EXPECT_FALSE (panel.isShown());
    window.drag ({ 200, 100 });
    EXPECT_FALSE (panel.isSwiping());
    window.release ({ 200, 100 });
    dispatchPendingMessages();
    EXPECT_FALSE (panel.isShown());
}

TEST (SidePanel, ASwipeInAnotherWindowNeverMovesThisPanel)
{
    // Two owners on top of each other, as two editors of one host may be: the screen points of
    // one gesture lie on both panels.
    PanelWindow first (800, 600, false), second (800, 600, false);
    first.setTopLeftPosition (40, 40);
    second.setTopLeftPosition (40, 40);
    pumpUntil ([&] { return first.getScreenPosition() == second.getScreenPosition(); }, 2000);

    for (auto* w : { &first, &second })
    {
        w->panel.animated = false;
        w->panel.setShown (true);
    }
    dispatchPendingMessages();

    second.press ({ 300, 100 });
    second.drag ({ 240, 100 });
    second.drag ({ 60, 100 });
    EXPECT_TRUE (second.panel.isSwiping());
    EXPECT_FALSE (first.panel.isSwiping());
    EXPECT_EQ (first.panel.getX(), 0);
    second.release ({ 60, 100 });
    dispatchPendingMessages();

    EXPECT_FALSE (second.panel.isShown());
    EXPECT_TRUE (first.panel.isShown());
    EXPECT_EQ (first.panel.getBounds(), Rect (0, 0, 250, 600));
}

//==============================================================================
TEST (SidePanel, ResizingTheOwnerKeepsItInPlaceAndTheCoverWithIt)
{
    PanelWindow window;
    auto& panel = window.panel;
    panel.animated = false;

    window.setSize (900, 700);
    EXPECT_EQ (panel.getBounds(), Rect (-250, 0, 250, 700));
    EXPECT_EQ (panel.getDismissComponent()->getBounds(), Rect());

    panel.setShown (true);
    dispatchPendingMessages();
    window.setSize (700, 500);
    EXPECT_EQ (panel.getBounds(), Rect (0, 0, 250, 500));
    EXPECT_EQ (panel.getDismissComponent()->getBounds(), Rect (0, 0, 700, 500));

    window.setSize (180, 400);
    EXPECT_EQ (panel.getBounds(), Rect (0, 0, 180, 400));
}

TEST (SidePanel, EveryAnimationThatEndsMakesItReportItsState)
{
    PanelWindow window;
    auto& panel = window.panel;
    panel.setShown (true);
    ASSERT_TRUE (settle (panel));
    const auto reportsBefore = window.reports.size();

    juce::Component other;
    other.setBounds (400, 100, 50, 50);
    window.addAndMakeVisible (other);
    juce::Desktop::getInstance().getAnimator().fadeOut (&other, 100);
    ASSERT_TRUE (pumpUntil ([&] { return ! animating (other); }, 3000));
    pumpUntil ([&] { return window.reports.size() > reportsBefore; }, 1000);

    ASSERT_GT (window.reports.size(), reportsBefore);
    EXPECT_TRUE (window.reports.back());
    EXPECT_TRUE (panel.isVisible());
}

TEST (SidePanel, SwitchingTheCoverOffAndOnAgain)
{
    PanelWindow window;
    auto& panel = window.panel;
    panel.setDismissOnClickAway (false);
    EXPECT_EQ (panel.getDismissComponent(), nullptr);

    panel.setDismissOnClickAway (true);
    ASSERT_NE (panel.getDismissComponent(), nullptr);
    EXPECT_EQ (panel.getDismissComponent()->getParentComponent(), &window);
    // The panel stays above its cover.
    EXPECT_GT (window.getIndexOfChildComponent (&panel), window.getIndexOfChildComponent (panel.getDismissComponent()));
}

//==============================================================================
TEST (RightPanel, CloseButtonSitsAtTheTopRightWhateverTheHeightAndHidesThePanel)
{
    FrameTestProcessor processor;
    auto editor = openFrameEditor (processor);
    cmn::PluginRightPanel panel (*editor);
    EXPECT_EQ (panel.getBounds(), Rect (0, 0, 250, 250));
    EXPECT_TRUE (panel.isOpaque());

    for (int h : { 250, 40, 20, 1000 })
    {
        panel.setSize (250, h);
        EXPECT_EQ (panel.getCloseButton()->getBounds(), Rect (222, 2, 26, 26)) << h;
    }

    panel.setSize (400, 300);
    EXPECT_EQ (panel.getCloseButton()->getBounds(), Rect (372, 2, 26, 26));

    // A real click on the button hides the panel.
    PlainWindow window (juce::Colour (0xff204060), 500, 400);
    panel.setBounds (100, 50, 250, 300);
    window.addAndMakeVisible (panel);
    window.click ({ 100 + 222 + 13, 50 + 2 + 13 });
    dispatchPendingMessages();
    EXPECT_FALSE (panel.isVisible());
}

TEST (RightPanel, EditorGivesItTheRightEdgeAndItsRoomOnlyWhileShown)
{
    FrameTestProcessor processor;
    HostWindow host;
    auto editor = openFrameEditor (processor);
    host.embed (*editor);
    auto& right = *editor->getRightPanel();

    // Shown or hidden, the main panel makes room or takes it back at once.
    right.setVisible (true);
    EXPECT_EQ (right.getBounds(), Rect (774, 30, 250, 740));
    EXPECT_EQ (editor->getMainPanel()->getBounds(), Rect (0, 30, 774, 740));

    PeerMouse mouse (*editor);
    mouse.click (editor->getLocalPoint (right.getCloseButton(), juce::Point<int> (13, 13)));
    dispatchPendingMessages();
    EXPECT_FALSE (right.isVisible());
    EXPECT_EQ (editor->getMainPanel()->getBounds(), Rect (0, 30, 1024, 740));
}
