/*
 * Slides a panel in and out over the component that holds it, called the owner, from the left or
 * right edge. The close button, Escape, a click on the dimming cover and the end of a drag all go
 * through setShown, which records the wanted state and moves the panel to the bounds computeBounds
 * derives from it. When the desktop's animator reports a change and the panel is at rest,
 * changeListenerCallback passes the state on and hides a panel that has slid out. The owner is set
 * when the panel gets a parent, and until then setShown does nothing. The cover is a sibling of
 * the panel and follows it as a component listener.
 */
#include "cmn/ui/PluginSidePanel.h"
#include "cmn/ui/IconButtons.h"
#include "cmn/ui/PluginLookAndFeel.h"
#include "cmn/ui/ResourceIds.h"

namespace cmn
{

namespace
{
    // Colour ids the panel asks its look-and-feel for: the title's text and the shadow strip.
    constexpr int titleTextColourId = 0x100F002;
    constexpr int shadowColourId = 0x100F003;

    constexpr int closeButtonSize = 26;
}

PluginSidePanel::PluginSidePanel (const juce::String& title)
    : titleLabel ("titleLabel", title)
{
    // Called directly, since the label needs its font and colours before any look-and-feel change
    // is announced.
    lookAndFeelChanged();

    closeButton = createIconButton (ResId::closeIcon, 1.0f);
    closeButton->onClick = [this] { setShown (false); };
    addAndMakeVisible (*closeButton);

    // Passes the flag's own starting value to build the cover if it is on. There is no parent yet,
    // so parentHierarchyChanged attaches it later.
    setDismissOnClickAway (dismissOnClickAway);

    addAndMakeVisible (titleLabel);

    // A drag may start on any component around the panel, whose events would not reach it
    // otherwise. The destructor has to undo both registrations.
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    juce::Desktop::getInstance().getAnimator().addChangeListener (this);

    // The panel takes the keyboard focus when it slides in, so that Escape reaches it.
    setWantsKeyboardFocus (true);
    setOpaque (false);
    setVisible (false);
    setAlwaysOnTop (true);
}

PluginSidePanel::~PluginSidePanel()
{
    auto& desktop = juce::Desktop::getInstance();
    // Unregistering comes before the cancel, so that no change message from the animator reaches a
    // panel being destroyed.
    desktop.removeGlobalMouseListener (this);
    desktop.getAnimator().removeChangeListener (this);
    // A slide still running would keep its proxy image in the owner after the panel is gone.
    desktop.getAnimator().cancelAnimation (this, false);

    if (owner != nullptr)
        owner->removeComponentListener (this);

    // The cover's destructor unregisters from this panel, so it is deleted while the panel is
    // still intact.
    dismissComponent.reset();
    closeButton.reset();
    content.reset();
    header.reset();
    onMoved = nullptr;
    onShownChanged = nullptr;
}

//==============================================================================
void PluginSidePanel::setShown (bool show)
{
    if (owner == nullptr)
        return;

    // Must be set before computeBounds, which reads it to choose between the open and the closed
    // place.
    shown = show;
    const auto target = computeBounds (*owner);

    // The true asks for a proxy: the animator slides a snapshot and hides the real component
    // meanwhile. The speeds 1.0 and 0.0 make the slide slow down to a stop.
    if (animated)
        juce::Desktop::getInstance().getAnimator().animateComponent (this, target, 1.0f, animationMilliseconds,
                                                                     true, 1.0, 0.0);
    else
        setBounds (target);

    if (show)
    {
        // Needed after the animator has hidden the panel behind its proxy, and before the focus is
        // taken, which a hidden component cannot do.
        if (! isVisible())
            setVisible (true);

        // Also when it was visible already (outside the owner, before its first slide): Escape
        // must reach it.
        if (! hasKeyboardFocus (true))
            grabKeyboardFocus();

        // Forced, because at the start of a slide the panel still lies outside the owner and the
        // overlap test would leave the cover empty.
        if (dismissComponent != nullptr)
            dismissComponent->update (true);
    }
}

// The closed place lies just beyond the owner's edge at full panel width. For an owner 800 wide
// and a panel of 300, the right-hand panel sits at x 500 when open and 800 when closed, the
// left-hand one at 0 and -300. An owner of 200 limits the open width to 200.
juce::Rectangle<int> PluginSidePanel::computeBounds (const juce::Component& ownerToFit) const
{
    const int w = ownerToFit.getWidth();
    const int h = ownerToFit.getHeight();
    const int shownWidth = juce::jmin (w, panelWidth);
    const int hiddenWidth = juce::jmax (panelWidth, 0);

    if (fromLeft)
        return shown ? juce::Rectangle<int> (0, 0, shownWidth, h)
                     : juce::Rectangle<int> (-panelWidth, 0, hiddenWidth, h);

    return shown ? juce::Rectangle<int> (w - shownWidth, 0, shownWidth, h)
                 : juce::Rectangle<int> (w, 0, hiddenWidth, h);
}

void PluginSidePanel::setHeader (juce::Component* newHeader)
{
    if (newHeader != header.get())
    {
        // Takes ownership and deletes the previous header.
        header.reset (newHeader);

        if (header != nullptr)
            addAndMakeVisible (*header);

        // A header added now lies in front of the button and spans the same row, so the button is
        // raised to stay clickable. The false keeps it from taking the focus.
        if (closeButton != nullptr)
            closeButton->toFront (false);

        resized();
    }

    showCloseButton = true;
}

void PluginSidePanel::setContent (juce::Component* newContent)
{
    // Resetting a unique_ptr to the pointer it already holds would delete the component it is
    // meant to keep.
    if (newContent == content.get())
        return;

    content.reset (newContent);

    if (content != nullptr)
        addAndMakeVisible (*content);

    // JUCE calls this only when the size changes, so new content has to be placed by hand.
    resized();
}

void PluginSidePanel::setDismissOnClickAway (bool shouldDismiss)
{
    dismissOnClickAway = shouldDismiss;

    if (! shouldDismiss)
    {
        dismissComponent.reset();
        return;
    }

    auto cover = std::make_unique<DismissComponent> (*this);
    cover->setOpaque (false);
    // Lets the cover follow each move of the panel. Its destructor ends this registration.
    addComponentListener (cover.get());
    cover->setAlwaysOnTop (true);
    // Deletes any earlier cover, so repeated calls with true leave just one.
    dismissComponent = std::move (cover);

    if (getParentComponent() != nullptr)
        attachCoverToOwner();
}

void PluginSidePanel::attachCoverToOwner()
{
    if (owner != nullptr && dismissComponent != nullptr)
        owner->addAndMakeVisible (*dismissComponent);

    // The cover was just added in front, and both are always on top, so the panel is raised last.
    // Otherwise the cover would dim it and catch its clicks.
    toFront (true);
}

//==============================================================================
bool PluginSidePanel::isInsideOwner (const juce::MouseEvent& e) const
{
    // The desktop reports every mouse event of the process, other editors' windows included.
    return owner != nullptr && e.eventComponent != nullptr && (e.eventComponent == owner || owner->isParentOf (e.eventComponent));
}

void PluginSidePanel::mouseDrag (const juce::MouseEvent& e)
{
    if (! isInsideOwner (e) || getParentComponent() == nullptr)
        return;

    if (dragging)
    {
        // Measured in the parent's coordinates, because the panel moves during the drag and its
        // own would shift along.
        const int p = getParentComponent()->getLocalPoint (e.eventComponent, e.position).roundToInt().x;
        int newX = dragStartBounds.getX();

        if (fromLeft)
        {
            // The distance from the panel's original right edge back to the pointer. With the
            // panel at 0 to 300 and the pointer at 240 it is 60, so the panel moves to x -60 and
            // its edge stays under the pointer.
            dragDistance = dragStartBounds.getWidth() + dragStartBounds.getX() - p;
            newX = dragStartBounds.getX() - juce::jmax (dragDistance, 0);
        }
        else
        {
            // Mirrored for the right side: from x 500, a pointer at 560 gives 60 and moves the
            // panel to 560, while 480 gives -20 and leaves it at 500.
            dragDistance = p - dragStartBounds.getX();
            newX = dragDistance >= 0 ? p : dragStartBounds.getX();
        }

        setBounds (newX, getY(), getWidth(), getHeight());
        return;
    }

    if (! shown)
        return;

    const auto down = getLocalPoint (e.eventComponent, e.getMouseDownPosition().roundToInt());
    const auto now = getLocalPoint (e.eventComponent, e.position).roundToInt();
    const auto local = getLocalBounds();

    // A drag begins only when the button went down outside the panel and the pointer then crosses
    // into it. Presses inside are left to the panel's content, so dragging a control there does
    // not move the panel.
    if (! local.contains (down) && local.contains (now))
    {
        dragging = true;
        dragStartBounds = getBounds();
    }
}

void PluginSidePanel::mouseUp (const juce::MouseEvent& e)
{
    if (! dragging || ! isInsideOwner (e))
        return;

    const int pushedBack = dragDistance;
    dragDistance = 0;
    dragging = false;
    // Pushing back half the width closes the panel, less lets it return: with a width of 300, 149
    // reopens it and 150 closes it.
    setShown (pushedBack < panelWidth / 2);
}

//==============================================================================
void PluginSidePanel::parentHierarchyChanged()
{
    auto* parent = getParentComponent();

    if (parent == nullptr || parent == owner)
        return;

    if (owner != nullptr)
    {
        // The listener and the cover are taken off while owner still points to the old parent.
        owner->removeComponentListener (this);

        if (dismissComponent != nullptr)
            owner->removeChildComponent (dismissComponent.get());
    }

    owner = parent;
    owner->addComponentListener (this);
    attachCoverToOwner();
}

void PluginSidePanel::lookAndFeelChanged()
{
    titleLabel.setFont (PluginLookAndFeel::getInstance()->boldFont.withHeight (18.0f));
    // A colour set on the panel itself wins over the look-and-feel's.
    titleLabel.setColour (juce::Label::textColourId,
                          isColourSpecified (titleTextColourId) ? findColour (titleTextColourId)
                                                                : getLookAndFeel().findColour (titleTextColourId));
    titleLabel.setJustificationType (juce::Justification::centred);
}

void PluginSidePanel::paint (juce::Graphics& g)
{
    const auto background = PluginLookAndFeel::getInstance()->panelColour;

    if (shadowArea.getWidth() > 0 && shadowArea.getHeight() > 0)
    {
        const auto c = getLookAndFeel().findColour (shadowColourId);
        // The inner edge touches the panel's body, where the shadow is strongest (alpha 178 of
        // 255), and it fades to nothing at the outer edge.
        const float innerX = (float) (fromLeft ? shadowArea.getX() : shadowArea.getRight());
        const float outerX = (float) (fromLeft ? shadowArea.getRight() : shadowArea.getX());
        const float top = (float) shadowArea.getY();

        g.setGradientFill (juce::ColourGradient (c.withAlpha ((juce::uint8) 0xb2), innerX, top,
                                                 c.withAlpha ((juce::uint8) 0), outerX, top, false));
        g.fillRect (shadowArea);
        // Keeps the background fill below from painting over the shadow.
        g.excludeClipRegion (shadowArea);
    }

    g.setColour (background);
    g.fillRect (getLocalBounds());
}

bool PluginSidePanel::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        // Posted and guarded by a SafePointer, because the key travels on after this returns and
        // whatever handles it may delete the panel.
        juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<PluginSidePanel> (this)] {
            if (safeThis != nullptr)
                safeThis->setShown (false);
        });
    }

    // Passed on: the editor and the host see Escape too.
    return false;
}

void PluginSidePanel::resized()
{
    auto area = getLocalBounds();
    const int strip = juce::jmin (area.getWidth(), shadowWidth);
    // The shadow takes the edge that faces the owner's middle, and the rest of the layout uses
    // what remains.
    shadowArea = fromLeft ? area.removeFromRight (strip) : area.removeFromLeft (strip);

    const int top = juce::jmin (getHeight(), headerHeight);
    // Half of what the header has beyond 30, from 0 to 4: a header of 30 gives 0, 36 gives 3 and
    // 44 gives 4.
    const int m = juce::jmin (4, juce::jmax (0, (top - 30) / 2));
    const bool withCloseButton = showCloseButton && closeButton != nullptr;

    if (withCloseButton)
    {
        closeButton->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight | juce::Button::ConnectedOnTop);
        closeButton->setBounds (area.getRight() - m - closeButtonSize - 2, m + 2, closeButtonSize, closeButtonSize);
    }

    // A header gets the full width, with the button lying over it. The plain title gives up m +
    // 30, which ends it 2 before the button.
    if (header != nullptr)
        header->setBounds (area.getX(), 0, area.getWidth(), top);
    else
        titleLabel.setBounds (area.getX(), 0, juce::jmax (0, area.getWidth() - (withCloseButton ? m + 30 : 0)), top);

    if (content != nullptr)
        content->setBounds (area.getX(), top, area.getWidth(), getHeight() - top);
}

void PluginSidePanel::moved()
{
    if (onMoved)
        onMoved();
}

std::unique_ptr<juce::AccessibilityHandler> PluginSidePanel::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}

//==============================================================================
void PluginSidePanel::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // Bounds are relative to the owner, so only a change of its size calls for a new place, and
    // that is set without a slide.
    if (&component == owner && wasResized)
        setBounds (computeBounds (*owner));
}

void PluginSidePanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The animator is shared by the whole desktop, so this also runs for other components' slides.
    // onShownChanged can therefore receive the same state more than once.
    if (juce::Desktop::getInstance().getAnimator().isAnimating (this))
        return;

    // The callback may delete the panel (an editor closing from its menu, say).
    const juce::Component::SafePointer<PluginSidePanel> safeThis (this);

    if (onShownChanged)
        onShownChanged (shown);

    if (safeThis != nullptr && isVisible() && ! shown)
        setVisible (false);
}

//==============================================================================
PluginSidePanel::DismissComponent::DismissComponent (PluginSidePanel& panelToDismiss)
    : panel (panelToDismiss)
{
}

PluginSidePanel::DismissComponent::~DismissComponent()
{
    panel.removeComponentListener (this);
}

void PluginSidePanel::DismissComponent::update (bool force)
{
    auto* parent = getParentComponent();

    if (parent == nullptr)
        return;

    auto panelArea = panel.getBounds();

    // getBounds leaves out a component's transform, so it is applied here to get the area really
    // covered.
    if (! panel.getTransform().isIdentity())
        panelArea = panelArea.transformedBy (panel.getTransform());

    const auto overlap = panelArea.getIntersection (parent->getLocalBounds());

    // The cover is all or nothing: in an owner 800 wide, a panel at x 799 keeps it full size, and
    // one at 800 shrinks it to nothing, so clicks reach the owner again.
    if ((overlap.getWidth() > 0 && overlap.getHeight() > 0) || force)
        setBounds (parent->getLocalBounds());
    else
        setBounds (0, 0, 0, 0);
}

void PluginSidePanel::DismissComponent::mouseDown (const juce::MouseEvent&)
{
    panel.setShown (false);
}

void PluginSidePanel::DismissComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
}

void PluginSidePanel::DismissComponent::componentMovedOrResized (juce::Component& component, bool, bool)
{
    if (&component == &panel)
        update (false);
}

} // namespace cmn
