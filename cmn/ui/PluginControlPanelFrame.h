#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{
class PluginEditor;
class PluginControlPanel;

/** A small floating window inside the main panel that holds the control panel: title bar,
    drop shadow and collapse button. The user drags it (or the panel) about, and collapses it
    to a tile with the product logo; it keeps its top-right corner when it changes size. The
    collapsed state is stored in the processor, the position through the editor. */
class PluginControlPanelFrame : public juce::Component
{
public:
    class CollapseButton;

    PluginControlPanelFrame (PluginEditor& editor, PluginControlPanel& controlPanel);
    ~PluginControlPanelFrame() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    virtual int getCollapsedWidth() { return 120; }
    virtual int getCollapsedHeight() { return 100; }

    /** Shows or hides the panel, stores the state in the processor, resizes about the
        top-right corner and, when on screen, has the editor store and clamp the new position. */
    void setCollapsed (bool shouldBeCollapsed);
    bool isCollapsed() const noexcept { return collapsed; }

    /** The size for the current state, right edge and top kept; nothing stored or moved. */
    void updateFrameSize();

    CollapseButton* getCollapseButton() const noexcept { return collapseButton.get(); }
    PluginControlPanel* getControlPanel() const noexcept;
    int getTitleBarHeight() const noexcept { return titleBarHeight; }

protected:
    PluginEditor& editor;
    /** Owned by the editor, which deletes it before this frame. */
    juce::Component::SafePointer<PluginControlPanel> controlPanel;
    juce::DropShadow dropShadow { juce::Colour (0x66000000), 19, { 2, 2 } };
    std::unique_ptr<CollapseButton> collapseButton;
    int titleBarHeight = 20;
    bool collapsed = false;
    juce::Point<int> dragAnchor; // the frame's centre on screen at the last press
    std::unique_ptr<juce::Drawable> gripIcon;
    juce::Image logo;

private:
    juce::Point<int> getScreenCentre() const;
    juce::Rectangle<int> getSizeFor (bool collapsedState);

    juce::Image scaledLogo; // logo at the size last drawn; the original stays for the next size

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginControlPanelFrame)
};

//==============================================================================
/** The title bar's button: "Collapse" with an up chevron while expanded, "Expand" with a down
    chevron while collapsed. */
class PluginControlPanelFrame::CollapseButton : public juce::TextButton
{
public:
    explicit CollapseButton (PluginControlPanelFrame& frame);
    ~CollapseButton() override;

    /** Room for the wider of the two captions in the bold font, plus twice the height. */
    int getBestWidthForHeight (int height);

    /** The caption shown now. */
    const juce::String& getCaption() const noexcept { return texts[collapsed ? 0 : 1]; }

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    juce::StringArray texts { "Expand", "Collapse" };
    PluginControlPanelFrame& frame;
    bool collapsed = false;
    std::unique_ptr<juce::Drawable> expandedIcon, collapsedIcon;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CollapseButton)
};

} // namespace cmn
