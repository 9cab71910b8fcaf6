#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "cmn/ui/ParamControlBase.h"

namespace cmn
{
class PluginEditor;
class PluginProcessor;
class PluginControlPanelFrame;

/** The effect's face: its panel image scaled down, with the parameter controls placed at
    proportional positions. The effect's panel derives from it and adds the controls.

    It lives in a PluginControlPanelFrame, to which it hands its presses, drags and double
    clicks, so that dragging the panel moves the frame. A right click, or a touch held for
    750 ms without moving, asks the effect's panel for its context menu.

    It refers to nothing it does not own except its editor, which outlives it. */
class PluginControlPanel : public juce::Component,
                           public juce::Timer
{
public:
    PluginControlPanel (PluginEditor& editor, float scale);
    ~PluginControlPanel() override;

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Builds and registers the controls; the editor calls it once. */
    virtual void createControls() = 0;
    virtual void showContextMenu() = 0;

    void timerCallback() override;

    PluginProcessor& getProcessor() const;

    /** The raw value of a parameter of the processor; 0 for an unknown id. */
    float getParameterValue (const juce::String& parameterID) const;

    const juce::OwnedArray<ParamControlBase>& getControls() const noexcept { return controls; }
    const juce::Drawable* getSeasonalDecoration() const noexcept { return seasonalDecoration.get(); }
    int getImageWidth() const noexcept { return imageWidth; }
    int getImageHeight() const noexcept { return imageHeight; }
    float getScale() const noexcept { return scale; }

    /** Where a control with the given bounds relative to its panel lands in a panel of
        width x height: left and top rounded down, right and bottom rounded up, each held in
        the int range; empty for bounds that are not finite. */
    static juce::Rectangle<int> getControlBounds (juce::Rectangle<double> relativeBounds, int width, int height);

    /** The resource id of the seasonal decoration for a local date (0 for none): the winter
        ornament from 21 December, the pumpkin from 21 October, to the end of the month. */
    static int getSeasonalDecorationId (const juce::Time& localDate);

    /** True when the desktop's main pointer is a touch screen; asked once per process. */
    static bool isTouchInput();

    /** Test seams: the clock that dates the seasonal decoration and the answer of
        isTouchInput (an X11 display has no touch input). Null restores the real one. */
    static void setClockForTesting (std::function<juce::Time()> clock);
    static void setTouchInputForTesting (std::function<bool()> isTouch);

    /** How long a touch must be held, and how far it may move, to open the context menu. */
    static constexpr int longPressMs = 750;
    static constexpr int longPressSlop = 5;

protected:
    /** Takes ownership and shows the control; resized places it by its strip. */
    void addControl (ParamControlBase* control);

    /** The face and its natural size (0 x 0 for a null image); the panel takes that size
        times scale, keeping its position. */
    void setPanelImage (const juce::Image& image);

    PluginEditor& editor;
    juce::Point<int> dragAnchor; // the panel's centre on screen at the last press, when frameless
    double pressedAtMs = 0.0;    // when the last touch began, for the long press
    juce::Image panelImage;
    juce::Image scaledImage; // panelImage at the panel's current size
    int imageWidth = 0, imageHeight = 0;
    float scale;
    juce::OwnedArray<ParamControlBase> controls;
    std::unique_ptr<juce::Drawable> seasonalDecoration;

private:
    PluginControlPanelFrame* getFrame() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginControlPanel)
};

} // namespace cmn
