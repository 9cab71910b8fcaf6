// The control panel's frame in Copperhaze's editor, in a real window: its size around the
// panel, collapsing about its top-right corner, double clicks, the collapse button, dragging,
// the context-menu request by right click or long touch, the seasonal decoration and the logo
// of the collapsed tile.
#include <gtest/gtest.h>

#include "cmn/ui/BinResManager.h"
#include "cmn/ui/PluginPanel.h"
#include "cmn/ui/PluginLookAndFeel.h"
#include "tests/gui/ui/CtrlPanelTestSupport.h"

#include <cmath>
#include <limits>

using namespace copperhaze::test;
using Frame = cmn::PluginControlPanelFrame;
using Panel = cmn::PluginControlPanel;

namespace
{
/** A bare panel whose face is a plain image of the given size. */
class SizedPanel : public Panel
{
public:
    SizedPanel (cmn::PluginEditor& owner, float panelScale, int faceWidth, int faceHeight)
        : Panel (owner, panelScale)
    {
        setPanelImage (faceWidth > 0 ? juce::Image (juce::Image::ARGB, faceWidth, faceHeight, true) : juce::Image());
    }

    void createControls() override {}
    void showContextMenu() override {}
};

/** A frame whose collapsed tile has a chosen body height. */
class TileFrame : public Frame
{
public:
    using Frame::Frame;
    int getCollapsedHeight() override { return tileHeight; }
    int tileHeight = 100;
};

/** The wider of the button's two captions in the bold font, rounded up. */
int widestCaption()
{
    const auto& bold = cmn::PluginLookAndFeel::getInstance()->boldFont;
    return (int) std::ceil (juce::jmax (bold.getStringWidthFloat ("Expand"), bold.getStringWidthFloat ("Collapse")));
}

/** Every pixel of the area has the colour. */
bool isPlain (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != colour)
                return false;
    return true;
}
}

//==============================================================================
class ControlPanelFrameTest : public testing::Test
{
protected:
    void SetUp() override
    {
        editor = std::make_unique<ProbeEditor> (processor);
        editor->setSize (1024, 800); // as the processor's createEditor does
        editor->init();
        showOnDesktop (*editor);
        mouse = std::make_unique<PeerMouse> (*editor);
    }

    void TearDown() override
    {
        Panel::setTouchInputForTesting ({});
        Panel::setClockForTesting ({});
        mouse.reset();
        editor.reset();
        dispatchPendingMessages();
    }

    Frame& frame() { return *editor->getControlPanelFrame(); }
    ProbeCtrlPanel& panel() { return editor->getProbePanel(); }

    /** A point on the panel's artwork away from every knob (the product title). */
    juce::Point<int> panelBackground() { return mouse->at (panel(), { 40, 20 }); }

    /** A point of the title bar left of the button (the grip icon). */
    juce::Point<int> titleBar() { return mouse->at (frame(), { 8, 8 }); }

    /** Centres the frame in the main panel. */
    void centreFrame()
    {
        processor.setControlPanelPosition ({ 0.5f, 0.5f });
        editor->layoutControlPanelFrame();
    }

    CopperhazeProcessor processor;
    std::unique_ptr<ProbeEditor> editor;
    std::unique_ptr<PeerMouse> mouse;
};

//==============================================================================
TEST_F (ControlPanelFrameTest, framesItsPanelWithTitleBarAndShadowAndCollapsesToATile)
{
    // 1000 x 500 at 0.4: a 400 x 200 panel in a 404 x 224 frame; collapsed, 124 high.
    SizedPanel sized (*editor, 0.4f, 1000, 500);
    EXPECT_EQ (sized.getBounds(), juce::Rectangle<int> (0, 0, 400, 200));

    Frame framed (*editor, sized);
    EXPECT_EQ (framed.getWidth(), 404);
    EXPECT_EQ (framed.getHeight(), 224);
    EXPECT_EQ (sized.getBounds(), juce::Rectangle<int> (0, 20, 400, 200));

    framed.setBounds (300, 50, 404, 224);
    framed.setCollapsed (true);
    EXPECT_EQ (framed.getHeight(), 124);
    EXPECT_EQ (framed.getWidth(), juce::jmax (124, 80 + widestCaption()));
    EXPECT_EQ (framed.getRight(), 704);
    EXPECT_EQ (framed.getY(), 50);
    EXPECT_FALSE (sized.isVisible());

    framed.setCollapsed (false);
    EXPECT_EQ (framed.getBounds(), juce::Rectangle<int> (300, 50, 404, 224));
    EXPECT_TRUE (sized.isVisible());

    // The button sits at the right of the title bar, a title bar's height from the edge.
    const auto* button = framed.getCollapseButton();
    const int best = 40 + widestCaption();
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (404 - 20 - best, 0, best, 20));

    // Without a face the panel has no size, and nothing in the frame is NaN or negative.
    SizedPanel faceless (*editor, 0.4f, 0, 0);
    EXPECT_EQ (faceless.getWidth(), 0);
    EXPECT_EQ (faceless.getHeight(), 0);
    Frame empty (*editor, faceless);
    EXPECT_EQ (empty.getWidth(), 4);
    EXPECT_EQ (empty.getHeight(), 24);
}

TEST_F (ControlPanelFrameTest, collapsingKeepsTheTopRightCornerAndStoresTheNewCentre)
{
    // Copperhaze's face is 2179 x 576: at 0.4 the panel is 872 x 230.
    EXPECT_EQ (panel().getWidth(), 872);
    EXPECT_EQ (panel().getHeight(), 230);
    EXPECT_EQ (frame().getWidth(), 876);
    EXPECT_EQ (frame().getHeight(), 254);

    frame().setBounds (100, 50, 876, 254);
    frame().setCollapsed (true);

    const auto collapsed = frame().getBounds();
    EXPECT_EQ (collapsed.getRight(), 976);
    EXPECT_EQ (collapsed.getY(), 50);
    EXPECT_EQ (collapsed.getHeight(), 124);
    EXPECT_TRUE (processor.isControlPanelCollapsed());
    EXPECT_FALSE (panel().isVisible());

    // The centre of the new rectangle, as a fraction of the main panel below the 30-pixel toolbar.
    const auto main = editor->getMainPanel()->getBounds();
    ASSERT_EQ (main, juce::Rectangle<int> (0, 30, 1024, 740));
    const auto centre = collapsed.getPosition() + juce::Point<int> (collapsed.getWidth() / 2, collapsed.getHeight() / 2);
    const auto stored = processor.getControlPanelPosition();
    EXPECT_FLOAT_EQ (stored.x, (float) centre.x / 1024.0f);
    EXPECT_FLOAT_EQ (stored.y, (float) (centre.y - 30) / 740.0f);

    // A re-opened editor comes back collapsed, where the user left it.
    editor.reset();
    editor = std::make_unique<ProbeEditor> (processor);
    editor->setSize (1024, 800);
    editor->init();
    EXPECT_TRUE (frame().isCollapsed());
    EXPECT_FALSE (panel().isVisible());
    EXPECT_EQ (frame().getBounds(), collapsed);
}

TEST_F (ControlPanelFrameTest, doubleClickOnFrameOrPanelAndTheButtonToggle)
{
    centreFrame();
    EXPECT_EQ (frame().getCollapseButton()->getCaption(), "Collapse");

    mouse->doubleClick (titleBar());
    EXPECT_TRUE (frame().isCollapsed());
    EXPECT_EQ (frame().getCollapseButton()->getCaption(), "Expand");

    mouse->doubleClick (titleBar());
    EXPECT_FALSE (frame().isCollapsed());
    EXPECT_EQ (frame().getCollapseButton()->getCaption(), "Collapse");

    mouse->doubleClick (panelBackground());
    EXPECT_TRUE (frame().isCollapsed());

    auto* button = frame().getCollapseButton();
    mouse->click (mouse->at (*button, button->getLocalBounds().getCentre()));
    EXPECT_FALSE (frame().isCollapsed());
    EXPECT_TRUE (panel().isVisible());

    // A single click changes nothing.
    mouse->click (panelBackground());
    mouse->click (titleBar());
    EXPECT_FALSE (frame().isCollapsed());

    // Ctrl+Up and Ctrl+Down through the editor.
    editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_TRUE (frame().isCollapsed());
    editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_FALSE (frame().isCollapsed());
}

TEST_F (ControlPanelFrameTest, draggingTheFrameOrThePanelMovesItRightDragDoesNot)
{
    centreFrame();
    const auto start = frame().getPosition();

    // The right button asks for the context menu at once, and its drag moves nothing.
    mouse->press (panelBackground(), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (panel().contextMenus, 1);
    mouse->dragTo (panelBackground() + juce::Point<int> (60, 40));
    mouse->release (panelBackground() + juce::Point<int> (60, 40));
    EXPECT_EQ (frame().getPosition(), start);

    mouse->press (titleBar(), juce::ModifierKeys::rightButtonModifier);
    mouse->dragTo (titleBar() + juce::Point<int> (60, 40));
    mouse->release (titleBar() + juce::Point<int> (60, 40));
    EXPECT_EQ (frame().getPosition(), start);
    EXPECT_EQ (panel().contextMenus, 1); // only the panel asks

    // The left button drags: by the panel and by the title bar; no menu.
    const auto grab = panelBackground();
    mouse->press (grab);
    mouse->dragTo (grab + juce::Point<int> (-20, 10));
    mouse->dragTo (grab + juce::Point<int> (-40, 30));
    mouse->release (grab + juce::Point<int> (-40, 30));
    EXPECT_EQ (frame().getPosition(), start + juce::Point<int> (-40, 30));

    const auto bar = titleBar();
    mouse->press (bar);
    mouse->dragTo (bar + juce::Point<int> (25, -12));
    mouse->release (bar + juce::Point<int> (25, -12));
    EXPECT_EQ (frame().getPosition(), start + juce::Point<int> (-15, 18));
    EXPECT_EQ (panel().contextMenus, 1);

    // Dragged far past the main panel, it stops at its edge and the stored position at 1.
    mouse->press (titleBar());
    mouse->dragTo (titleBar() + juce::Point<int> (2000, 2000));
    mouse->release (titleBar() + juce::Point<int> (2000, 2000));
    EXPECT_EQ (frame().getRight(), 1024);
    EXPECT_EQ (frame().getBottom(), 770);
    EXPECT_EQ (processor.getControlPanelPosition(), juce::Point<float> (1.0f, 1.0f));
}

TEST_F (ControlPanelFrameTest, aTouchHeld750msAsksForTheMenuUnlessItMovedMoreThan5Pixels)
{
    // JUCE takes no touch events on Linux: the presses come from the mouse, and the panel is
    // told that the desktop's pointer is a touch screen.
    centreFrame();
    Panel::setTouchInputForTesting ([] { return true; });
    auto& menus = panel().contextMenus;

    // Held still: nothing at once, the request 750 ms later.
    const auto pressedAt = juce::Time::getMillisecondCounterHiRes();
    mouse->press (panelBackground());
    EXPECT_EQ (menus, 0);
    EXPECT_TRUE (pumpUntil ([&menus] { return menus == 1; }, 5000));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - pressedAt, 750.0);
    mouse->release (panelBackground());

    // Moved 6 pixels: no request.
    auto start = panelBackground();
    mouse->press (start);
    mouse->dragTo (start + juce::Point<int> (6, 0));
    pumpFor (1200);
    EXPECT_EQ (menus, 1);
    mouse->release (start + juce::Point<int> (6, 0));

    // Moved 3 and 4 pixels (5 away): still a long press.
    start = panelBackground();
    mouse->press (start);
    mouse->dragTo (start + juce::Point<int> (3, 4));
    EXPECT_TRUE (pumpUntil ([&menus] { return menus == 2; }, 5000));
    mouse->release (start + juce::Point<int> (3, 4));

    // Lifted before 750 ms: no request.
    mouse->press (panelBackground());
    mouse->release (panelBackground());
    pumpFor (1200);
    EXPECT_EQ (menus, 2);

    // A right press on a touch screen waits like any other touch.
    mouse->press (panelBackground(), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (menus, 2);
    mouse->release (panelBackground());
}

TEST_F (ControlPanelFrameTest, thePanelNeverTakesTheKeyboardFromAnotherWindow)
{
    // A second after it opened, the frame hands the keys to the panel: not while another
    // window (the host's) has them.
    PlainWindow host (juce::Colour (0xff303030), 300, 200);
    host.getPeer()->grabFocus();
    if (! pumpUntil ([&host] { return host.getPeer()->isFocused(); }, 2000))
        GTEST_SKIP() << "the display gives no window the focus";

    pumpFor (1500);
    EXPECT_FALSE (editor->getPeer()->isFocused());
    EXPECT_FALSE (editor->hasKeyboardFocus (true));
}

TEST_F (ControlPanelFrameTest, theSeasonalDecorationFollowsTheLocalDate)
{
    const auto winter = cmn::ResId::winterOrnament, autumn = cmn::ResId::pumpkin;
    const struct
    {
        int month, day, id;
    } dates[] = {
        { 11, 21, winter },
        { 11, 20, 0 },
        { 11, 31, winter },
        { 9, 21, autumn },
        { 9, 20, 0 },
        { 9, 31, autumn },
        { 10, 21, 0 },
        { 0, 1, 0 },
        { 0, 21, 0 },
        { 6, 25, 0 },
    };

    for (const auto& d : dates)
        EXPECT_EQ (Panel::getSeasonalDecorationId (juce::Time (2026, d.month, d.day, 12, 0, 0, 0, true)), d.id)
            << "month " << d.month + 1 << " day " << d.day;

    // Built on the date of the clock, which the decoration draws as the resource does.
    auto drawn = [] (const juce::Drawable& drawable) {
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (image);
        drawable.drawWithin (g, { 0.0f, 0.0f, 40.0f, 40.0f }, juce::RectanglePlacement::stretchToFit, 1.0f);
        return image;
    };

    auto makePanel = [this] (int month, int day) {
        Panel::setClockForTesting ([month, day] { return juce::Time (2026, month, day, 0, 0, 1, 0, true); });
        return std::make_unique<CopperhazeCtrlPanel> (*editor);
    };

    const auto december21 = makePanel (11, 21);
    const auto december20 = makePanel (11, 20);
    const auto october21 = makePanel (9, 21);
    EXPECT_EQ (december20->getSeasonalDecoration(), nullptr);

    for (auto [panelOnDate, id] : { std::pair { december21.get(), winter }, { october21.get(), autumn } })
    {
        ASSERT_NE (panelOnDate->getSeasonalDecoration(), nullptr);
        const auto expected = drawn (*cmn::BinResManager::getDrawable (id));
        const auto actual = drawn (*panelOnDate->getSeasonalDecoration());
        int differing = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                differing += expected.getPixelAt (x, y) != actual.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << id;
    }

    // Drawn in the 40 x 40 square at the top right, and only there.
    const auto with = render (*december21), without = render (*december20);
    const juce::Rectangle<int> corner (with.getWidth() - 42, 2, 40, 40);
    int inCorner = 0, elsewhere = 0;
    for (int y = 0; y < with.getHeight(); ++y)
        for (int x = 0; x < with.getWidth(); ++x)
            if (with.getPixelAt (x, y) != without.getPixelAt (x, y))
                ++(corner.contains (x, y) ? inCorner : elsewhere);
    EXPECT_GT (inCorner, 100);
    EXPECT_EQ (elsewhere, 0);
}

TEST_F (ControlPanelFrameTest, theCollapsedTileShowsTheLogoOnlyWhenItsBodyIsMoreThan20Pixels)
{
    SizedPanel sized (*editor, 0.4f, 1000, 500);
    const auto titleColour = cmn::PluginLookAndFeel::getInstance()->titleBarColour;

    for (int bodyHeight : { 100, 20, 12 })
    {
        SCOPED_TRACE (bodyHeight);
        TileFrame tile (*editor, sized);
        tile.tileHeight = bodyHeight;
        tile.setCollapsed (true);
        ASSERT_EQ (tile.getHeight(), bodyHeight + 24);

        const auto image = render (tile);
        const juce::Rectangle<int> body (0, 20, tile.getWidth() - 4, bodyHeight);
        const bool plain = isPlain (image, body, titleColour);
        EXPECT_EQ (plain, bodyHeight <= 20);

        // The logo fills a square 20 pixels smaller than the body, centred in it.
        if (! plain)
        {
            const int s = juce::jmin (body.getWidth() - 20, body.getHeight() - 20);
            const auto square = juce::Rectangle<int> (s, s).withCentre (body.getCentre());
            EXPECT_TRUE (isPlain (image, body.withTrimmedBottom (body.getBottom() - square.getY()), titleColour));
            EXPECT_TRUE (isPlain (image, body.withTrimmedTop (square.getBottom() - body.getY()), titleColour));
            EXPECT_FALSE (isPlain (image, square, titleColour));
        }
    }
}

TEST_F (ControlPanelFrameTest, screenshotsExpandedAndCollapsed)
{
    centreFrame();
    pumpFor (100);
    saveShot (*editor, "editor_default.png");
    saveShot (frame(), "frame_default.png");

    frame().setCollapsed (true);
    pumpFor (100);
    saveShot (*editor, "editor_collapsed.png");
    saveShot (frame(), "frame_collapsed.png");
    SUCCEED();
}

TEST (PluginControlPanel, controlBoundsRoundOutwardsAndStayInTheIntRange)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto huge = 1.0e12;
    const int top = std::numeric_limits<int>::max();

    const struct
    {
        juce::Rectangle<double> relative;
        int w, h;
        juce::Rectangle<int> expected;
    } cases[] = {
        { { 0.0733945, 0.444478, 0.0619266, 0.413043 }, 872, 230, { 64, 102, 54, 96 } },
        { { 0.0, 0.0, 1.0, 1.0 }, 872, 230, { 0, 0, 872, 230 } },
        { { 0.25, 0.5, 0.5, 0.25 }, 0, 0, {} }, // a panel without a face
        { { 0.1, 0.1, 0.2, 0.2 }, 10, 10, { 1, 1, 2, 2 } },
        { { 0.11, 0.11, 0.2, 0.2 }, 10, 10, { 1, 1, 3, 3 } },
        { { nan, nan, 0.5, 0.5 }, 100, 100, { 0, 0, 0, 0 } },       // not finite: nothing to place
        { { 0.0, 0.0, huge, huge }, 100, 100, { 0, 0, top, top } }, // held in the int range
        { { -huge, 0.0, 0.5, 0.5 }, 100, 100, { std::numeric_limits<int>::min(), 0, 0, 50 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Panel::getControlBounds (c.relative, c.w, c.h), c.expected) << c.relative.toString() << " in " << c.w << " x " << c.h;
}
