/*
 * Sizes, paints and moves the floating frame around the control panel. For a move, the frame gives
 * the editor the wanted screen position of its centre; the editor stores it as a fraction and sets
 * the frame's bounds from that. The collapse button and a double click both go through
 * setCollapsed, which also gives the frame its first size during construction. The button holds
 * its own copy of the collapsed flag for painting, and setCollapsed keeps the two in step.
 */
#include "cmn/ui/PluginControlPanelFrame.h"

#include <cmath>

#include "cmn/core/PluginProcessor.h"
#include "cmn/ui/BinResManager.h"
#include "cmn/ui/PluginControlPanel.h"
#include "cmn/ui/PluginEditor.h"
#include "cmn/ui/PluginLookAndFeel.h"

namespace cmn
{

namespace
{
    constexpr int shadowMargin = 4; // right and bottom strip left to the drop shadow
    constexpr int focusDelayMs = 1000;

    // The caller owns the result. A null drawable is passed on, and paintButton then draws the
    // caption alone.
    std::unique_ptr<juce::Drawable> whiteIcon (int id)
    {
        auto icon = BinResManager::getDrawable (id);

        if (icon != nullptr)
            icon->replaceColour (juce::Colours::black, juce::Colours::white);

        return icon;
    }
}

//==============================================================================
PluginControlPanelFrame::PluginControlPanelFrame (PluginEditor& editorToUse, PluginControlPanel& panel)
    : editor (editorToUse),
      controlPanel (&panel),
      gripIcon (BinResManager::getDrawable (ResId::framedPictureIcon)),
      logo (BinResManager::getImage (editorToUse.getLogoImageId()))
{
    setOpaque (false);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    addAndMakeVisible (panel);

    collapseButton = std::make_unique<CollapseButton> (*this);
    addAndMakeVisible (*collapseButton);

    // Needs the button to exist, because both the frame's width and the button's flag are set from
    // here. The frame has no parent yet and so is not showing, which leaves the stored position
    // untouched. Virtual calls made on this path during construction reach this class's collapsed
    // size, not a subclass's.
    setCollapsed (editor.pluginProcessor->isControlPanelCollapsed());

    // Once the host has settled the window, the panel takes the keys, so that Ctrl+Up and
    // Ctrl+Down reach the editor through it; only inside a window that has the keyboard
    // already: the focus is never taken away from the host.
    juce::Timer::callAfterDelay (focusDelayMs, [safeThis = juce::Component::SafePointer<PluginControlPanelFrame> (this)] {
        // The editor may have closed and deleted the frame within the delay; the safe pointer is
        // then null.
        if (safeThis == nullptr)
            return;

        auto* p = safeThis->getControlPanel();
        auto* peer = safeThis->getPeer();

        if (p != nullptr && p->isVisible() && peer != nullptr && peer->isFocused())
            p->grabKeyboardFocus();
    });
}

PluginControlPanelFrame::~PluginControlPanelFrame() = default;

PluginControlPanel* PluginControlPanelFrame::getControlPanel() const noexcept
{
    return controlPanel.getComponent();
}

juce::Point<int> PluginControlPanelFrame::getScreenCentre() const
{
    return localPointToGlobal (juce::Point<int> (getWidth() / 2, getHeight() / 2));
}

// Collapsed, the title bar must also fit the button with one title bar height free on each side.
// If the wider caption measures 50, the button wants 2 * 20 + 50 = 90, so the width is max (120 +
// 4, 90 + 40) = 130 and the height 100 + 20 + 4 = 124. Expanded, a 300 x 200 panel gives 304 x
// 224.
juce::Rectangle<int> PluginControlPanelFrame::getSizeFor (bool collapsedState)
{
    if (collapsedState)
    {
        int width = getCollapsedWidth() + shadowMargin;

        if (collapseButton != nullptr)
            width = juce::jmax (width, collapseButton->getBestWidthForHeight (titleBarHeight) + 2 * titleBarHeight);

        return { width, getCollapsedHeight() + titleBarHeight + shadowMargin };
    }

    const auto* panel = controlPanel.getComponent();
    const int panelWidth = panel != nullptr ? panel->getWidth() : 0;
    const int panelHeight = panel != nullptr ? panel->getHeight() : 0;
    return { panelWidth + shadowMargin, titleBarHeight + panelHeight + shadowMargin };
}

void PluginControlPanelFrame::updateFrameSize()
{
    const auto size = getSizeFor (collapsed);
    // A frame at x 400 and 304 wide has its right edge at 704; shrunk to 130 it moves to x 574.
    setBounds (getRight() - size.getWidth(), getY(), size.getWidth(), size.getHeight());
}

void PluginControlPanelFrame::setCollapsed (bool shouldBeCollapsed)
{
    // Set before updateFrameSize, which picks the size by this flag.
    collapsed = shouldBeCollapsed;
    editor.pluginProcessor->setControlPanelCollapsed (collapsed);

    if (auto* panel = controlPanel.getComponent())
        panel->setVisible (! collapsed);

    dragAnchor = getScreenCentre();
    updateFrameSize();

    if (collapseButton != nullptr)
    {
        collapseButton->collapsed = collapsed;
        collapseButton->repaint();
    }

    // Runs after the resize, so that the stored fraction belongs to the new centre. Otherwise the
    // editor's next layout would centre the resized frame on the old point, and its top-right
    // corner would jump.
    if (isShowing())
        editor.moveControlPanel (getScreenCentre());
}

//==============================================================================
void PluginControlPanelFrame::resized()
{
    const int t = juce::jmin (getHeight(), titleBarHeight);

    if (collapseButton != nullptr)
    {
        // The button ends one title bar height before the right edge: in a 304 wide frame, a 90
        // wide button spans 194 to 284. In a very narrow frame it shrinks, down to zero, rather
        // than starting left of the frame.
        const int a = getWidth() - juce::jmin (getWidth(), titleBarHeight);
        const int b = juce::jmin (a, collapseButton->getBestWidthForHeight (titleBarHeight));
        collapseButton->setBounds (a - b, 0, b, t);
    }

    if (auto* panel = controlPanel.getComponent())
        panel->setBounds (0, t, panel->getWidth(), panel->getHeight());
}

void PluginControlPanelFrame::paint (juce::Graphics& g)
{
    auto& lf = *PluginLookAndFeel::getInstance();
    dropShadow.drawForRectangle (g, getLocalBounds());

    // The body leaves out the shadow strip: a 304 x 224 frame gives 300 x 220, of which the title
    // bar takes the top 20 and the panel's area keeps 200.
    auto body = getLocalBounds().withTrimmedRight (juce::jmin (getWidth(), shadowMargin)).withTrimmedBottom (juce::jmin (getHeight(), shadowMargin));
    const auto titleBar = body.removeFromTop (juce::jmin (body.getHeight(), titleBarHeight));

    g.setColour (lf.titleBarColour.brighter (0.1f));
    g.fillRect (titleBar);

    if (gripIcon != nullptr)
    {
        const int s = juce::jmax (titleBar.getHeight() - 8, 0);
        gripIcon->drawWithin (g, juce::Rectangle<int> (4, 4, s, s).toFloat(), juce::RectanglePlacement::stretchToFit, 0.5f);
    }

    if (! collapsed)
        return;

    g.setColour (lf.titleBarColour);
    g.fillRect (body);

    // The largest square with 10 pixels free on every side: a 126 x 100 body gives min (106, 80) =
    // 80.
    const int s = juce::jmin (juce::jmax (body.getWidth() - 20, 0), juce::jmax (body.getHeight() - 20, 0));

    if (s <= 0 || ! logo.isValid())
        return;

    // Scaled from the original each time the size changes, so that it never blurs over time.
    if (scaledLogo.getWidth() != s || scaledLogo.getHeight() != s)
        scaledLogo = logo.rescaled (s, s, juce::Graphics::highResamplingQuality);

    // Images are drawn with the context's current opacity, which the last setColour took from its
    // colour.
    g.setOpacity (1.0f);
    g.drawImageAt (scaledLogo, body.getX() + (body.getWidth() - s) / 2, body.getY() + (body.getHeight() - s) / 2);
}

//==============================================================================
void PluginControlPanelFrame::mouseDown (const juce::MouseEvent&)
{
    toFront (true);
    dragAnchor = getScreenCentre();
}

void PluginControlPanelFrame::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    // The offset since the press is added to the fixed anchor, not to the current centre, so the
    // editor's clamping does not add up over a drag. With the anchor at (500, 300), a press at
    // (10, 5) and the pointer now at (40, -5), the wanted centre is (530, 290).
    editor.moveControlPanel (dragAnchor + juce::Point<int> (juce::roundToInt (e.position.x - e.mouseDownPosition.x),
                                                            juce::roundToInt (e.position.y - e.mouseDownPosition.y)));
}

void PluginControlPanelFrame::mouseDoubleClick (const juce::MouseEvent&)
{
    setCollapsed (! collapsed);
}

//==============================================================================
PluginControlPanelFrame::CollapseButton::CollapseButton (PluginControlPanelFrame& owner)
    : frame (owner),
      expandedIcon (whiteIcon (ResId::chevronUpIcon)),
      collapsedIcon (whiteIcon (ResId::chevronDownIcon))
{
    // The button does not flip its own flag; setCollapsed does that, whoever asked for the change.
    onClick = [this] { frame.setCollapsed (! frame.isCollapsed()); };
}

PluginControlPanelFrame::CollapseButton::~CollapseButton() = default;

int PluginControlPanelFrame::CollapseButton::getBestWidthForHeight (int height)
{
    const auto& bold = PluginLookAndFeel::getInstance()->boldFont;
    int widest = 0;

    for (const auto& caption : texts)
        widest = juce::jmax (widest, (int) std::ceil (bold.getStringWidthFloat (caption)));

    return 2 * height + widest;
}

void PluginControlPanelFrame::CollapseButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const auto& font = PluginLookAndFeel::getInstance()->font;
    const int W = getWidth(), H = getHeight();
    // Caption and icon are centred as one block. For a 90 x 20 button and a 45 wide caption: c =
    // 12, x0 = 10, avail = 82 - 12 = 70, iconSize = 36 / 5 = 7, textBlock = 8 + 45 = 53 and total
    // = 60. So left = 5 + 10 = 15, the caption has 15 to 68, and the icon follows at 68.
    const int c = juce::jmax (H - 8, 0);
    const int x0 = c / 2 + 4;
    const int avail = juce::jmax (juce::jmax (W - 8, 0) - 2 * (c / 2), 0);

    const auto& caption = getCaption();
    const auto* icon = collapsed ? collapsedIcon.get() : expandedIcon.get();

    const int textWidth = (int) std::ceil (font.getStringWidthFloat (caption));
    const int iconSize = icon != nullptr ? c * 3 / 5 : 0;
    const int textBlock = 2 * c / 3 + textWidth;
    const int total = iconSize + textBlock;
    const int left = (avail - total) / 2 + x0;

    const float alpha = isButtonDown ? 1.0f : (isMouseOver ? 0.75f : 0.5f);

    g.setColour (juce::Colours::white.withAlpha (alpha));
    g.setFont (font);
    g.drawText (caption, juce::Rectangle<int> (left, 4, juce::jmin (total, textBlock), c), juce::Justification::centredLeft, false);

    if (icon != nullptr)
        icon->drawWithin (g, juce::Rectangle<int> (left + textBlock, (c - iconSize) / 2 + 4, iconSize, iconSize).toFloat(),
                          juce::RectanglePlacement::stretchToFit, alpha);
}

} // namespace cmn
