#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

namespace cmn
{

/** A panel that slides in over its parent (the owner) from one side edge, darkens the rest of
    the owner while it is out, and slides away on a click outside it, its close button, Escape
    or a swipe back.

    The swipe is watched through the desktop's global mouse listeners: a press outside the panel
    that is dragged into it pushes the panel back; released after half its width or more, the
    panel slides out, otherwise it slides back. Only events inside the owner count, so one
    editor's gestures never move another editor's panel.

    Message thread only.
*/
class PluginSidePanel : public juce::Component,
                        public juce::ComponentListener,
                        public juce::ChangeListener
{
public:
    class DismissComponent;

    explicit PluginSidePanel (const juce::String& title);
    ~PluginSidePanel() override;

    /** Slides in (true) or out (false); does nothing before the panel has a parent. */
    void setShown (bool show);
    bool isShown() const noexcept { return shown; }

    /** The panel's bounds in the owner for the current shown state. */
    juce::Rectangle<int> computeBounds (const juce::Component& owner) const;

    /** The panel owns the header and content it is given. */
    void setHeader (juce::Component* newHeader);
    void setContent (juce::Component* newContent);

    /** On: a darkening cover over the owner hides the panel when clicked. Off: no cover. */
    void setDismissOnClickAway (bool shouldDismiss);

    juce::Component* getHeader() const noexcept { return header.get(); }
    juce::Component* getContent() const noexcept { return content.get(); }
    juce::Button* getCloseButton() const noexcept { return closeButton.get(); }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    DismissComponent* getDismissComponent() const noexcept { return dismissComponent.get(); }
    juce::Component* getOwner() const noexcept { return owner; }
    juce::Rectangle<int> getShadowArea() const noexcept { return shadowArea; }
    bool isSwiping() const noexcept { return dragging; }

    //==============================================================================
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void moved() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    //==============================================================================
    /** Called whenever the panel moves. */
    std::function<void()> onMoved;
    /** Called with the shown state when a slide of the panel has ended (and, since the desktop's
        animator reports every animation of the process, after other components' animations). */
    std::function<void (bool shown)> onShownChanged;

    bool fromLeft = true;
    int panelWidth = 250;
    int shadowWidth = 15;
    int headerHeight = 30;
    bool animated = true;

    /** The slide's length. */
    static constexpr int animationMilliseconds = 250;

private:
    /** Whether a mouse event happened inside the owner (the panel included). */
    bool isInsideOwner (const juce::MouseEvent& e) const;
    void attachCoverToOwner();

    juce::Component* owner = nullptr;
    std::unique_ptr<juce::Component> header;
    std::unique_ptr<juce::Component> content;
    juce::Label titleLabel;
    std::unique_ptr<juce::Button> closeButton;
    juce::Rectangle<int> shadowArea;
    bool shown = false;
    juce::Rectangle<int> dragStartBounds;
    bool dragging = false;
    int dragDistance = 0;
    bool showCloseButton = true;
    bool dismissOnClickAway = true;
    std::unique_ptr<DismissComponent> dismissComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSidePanel)
};

//==============================================================================
/** The transparent-black cover over the owner while the panel is out; a press on it hides the
    panel. It follows the panel: it covers the whole owner while the panel overlaps the owner,
    and shrinks to nothing once the panel has left it. */
class PluginSidePanel::DismissComponent : public juce::Component,
                                          public juce::ComponentListener
{
public:
    explicit DismissComponent (PluginSidePanel& panel);
    ~DismissComponent() override;

    /** Covers the parent while the panel overlaps it, or always with force. */
    void update (bool force);

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

private:
    PluginSidePanel& panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DismissComponent)
};

} // namespace cmn
