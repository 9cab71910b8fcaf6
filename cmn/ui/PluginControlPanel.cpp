/*
 * Shows a scaled panel picture with controls laid over it, and uses the bare picture as a drag
 * handle and context menu area. setPanelImage derives the size from the picture, and resized turns
 * the fractions in each control's strip into pixels. Presses, drags and double clicks go to the
 * parent frame if there is one; otherwise drags move the panel through the editor. The right mouse
 * button opens the menu at once, while on touch input a press starts a timer that opens it if the
 * finger stays down long enough.
 */
#include "cmn/ui/PluginControlPanel.h"

#include <cmath>
#include <limits>

#include "cmn/core/PluginProcessor.h"
#include "cmn/ui/BinResManager.h"
#include "cmn/ui/ImageUtils.h"
#include "cmn/ui/PluginControlPanelFrame.h"
#include "cmn/ui/PluginEditor.h"
#include "cmn/ui/PluginLookAndFeel.h"

namespace cmn
{

namespace
{
    constexpr int panelImageId = 7;
    constexpr int menuDismissDelayMs = 250;

    // Plain functions, not components: nothing here is left to delete when the module unloads.
    std::function<juce::Time()>& clockOverride()
    {
        static std::function<juce::Time()> clock;
        return clock;
    }

    std::function<bool()>& touchOverride()
    {
        static std::function<bool()> isTouch;
        return isTouch;
    }

    juce::Time now()
    {
        const auto& clock = clockOverride();
        return clock != nullptr ? clock() : juce::Time::getCurrentTime();
    }

    /** A coordinate held within the int range; NaN counts as 0. */
    int toIntRange (double value) noexcept
    {
        // Converting NaN or an out-of-range double to int is undefined in C++, and NaN would pass
        // through jlimit, whose comparisons are all false for it.
        if (std::isnan (value))
            return 0;

        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), value);
    }
}

//==============================================================================
PluginControlPanel::PluginControlPanel (PluginEditor& editorToUse, float scaleToUse)
    : editor (editorToUse), scale (scaleToUse)
{
    // The date is read once, so a panel that stays open past midnight keeps the decoration it
    // started with. An id of 0 means none.
    if (const auto decorationId = getSeasonalDecorationId (now()); decorationId != 0)
        seasonalDecoration = BinResManager::getDrawable (decorationId);

    setOpaque (false);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    setPanelImage (BinResManager::getImage (panelImageId));
}

PluginControlPanel::~PluginControlPanel()
{
    stopTimer();
    controls.clear (true); // the last added first
    seasonalDecoration.reset();
    scaledImage = {};
    panelImage = {};
}

PluginProcessor& PluginControlPanel::getProcessor() const
{
    return *editor.pluginProcessor;
}

float PluginControlPanel::getParameterValue (const juce::String& parameterID) const
{
    // The value is in the parameter's own range, not normalised to 0..1. An unknown ID has no
    // value and reads as 0.
    if (auto* value = getProcessor().parameters.getRawParameterValue (parameterID))
        return value->load();

    return 0.0f;
}

void PluginControlPanel::setPanelImage (const juce::Image& image)
{
    panelImage = image;
    // paint compares only sizes, so without this reset a new picture at an unchanged panel size
    // would leave the old one on screen.
    scaledImage = {};
    imageWidth = image.isValid() ? image.getWidth() : 0;
    imageHeight = image.isValid() ? image.getHeight() : 0;
    // A picture 301 wide at scale 1.25 gives 376.25, so a panel 376 wide. Without a valid picture
    // the size is 0 x 0.
    setSize (juce::roundToInt ((float) imageWidth * scale), juce::roundToInt ((float) imageHeight * scale));
}

void PluginControlPanel::addControl (ParamControlBase* control)
{
    if (control == nullptr)
        return;

    // The panel owns the control from here on, and the destructor deletes it. Its bounds are not
    // set here but in resized.
    controls.add (control);
    addAndMakeVisible (control);
}

//==============================================================================
int PluginControlPanel::getSeasonalDecorationId (const juce::Time& localDate)
{
    if (localDate.getDayOfMonth() < 21)
        return 0;

    // JUCE counts months from 0, so 11 is December and 9 is October; both run from the 21st to the
    // month's end.
    switch (localDate.getMonth())
    {
        case 11: return ResId::winterOrnament;
        case 9: return ResId::pumpkin;
        default: return 0;
    }
}

bool PluginControlPanel::isTouchInput()
{
    if (const auto& isTouch = touchOverride(); isTouch != nullptr)
        return isTouch();

    // The device is asked once and the answer kept, whereas the override above is consulted on
    // every call.
    static const bool touch = juce::Desktop::getInstance().getMainMouseSource().isTouch();
    return touch;
}

void PluginControlPanel::setClockForTesting (std::function<juce::Time()> clock)
{
    // An empty function brings back the system clock, since now() tests for one.
    clockOverride() = std::move (clock);
}

void PluginControlPanel::setTouchInputForTesting (std::function<bool()> isTouch)
{
    touchOverride() = std::move (isTouch);
}

//==============================================================================
PluginControlPanelFrame* PluginControlPanel::getFrame() const
{
    // Null without a parent or with a parent of another kind, which is how the mouse handlers
    // choose between the frame and the editor.
    return dynamic_cast<PluginControlPanelFrame*> (getParentComponent());
}

void PluginControlPanel::mouseDown (const juce::MouseEvent& e)
{
    toFront (true);

    if (auto* frame = getFrame())
        frame->mouseDown (e.getEventRelativeTo (frame));
    else
        dragAnchor = localPointToGlobal (juce::Point<int> (getWidth() / 2, getHeight() / 2));

    if (isTouchInput())
    {
        // timerCallback measures the press from this moment instead of relying on the timer's
        // interval.
        pressedAtMs = juce::Time::getMillisecondCounterHiRes();
        startTimer (longPressMs);
    }
    else if (e.mods.isRightButtonDown())
        showContextMenu();
}

void PluginControlPanel::mouseDrag (const juce::MouseEvent& e)
{
    // A finger that has moved this far is dragging, so the long press is cancelled until the next
    // mouseDown.
    if (isTouchInput() && juce::roundToInt (e.getDistanceFromDragStart()) > longPressSlop)
        stopTimer();

    if (e.mods.isRightButtonDown())
        return;

    if (auto* frame = getFrame())
    {
        frame->mouseDrag (e.getEventRelativeTo (frame));
        return;
    }

    // The target is the anchor plus the whole distance since the press, so rounding errors do not
    // add up. With the anchor at (500, 300), a press at (40, 10) and the pointer now at (55, 4),
    // it is (515, 294).
    editor.moveControlPanel (dragAnchor + juce::Point<int> (juce::roundToInt (e.position.x - e.mouseDownPosition.x),
                                                            juce::roundToInt (e.position.y - e.mouseDownPosition.y)));
}

void PluginControlPanel::mouseUp (const juce::MouseEvent&)
{
    if (! isTouchInput())
        return;

    // Lifting the finger early cancels the long press, so no menu opens.
    stopTimer();

    // Whatever popup menu is still open a moment after the finger lifts is closed.
    juce::Timer::callAfterDelay (menuDismissDelayMs, [] { juce::PopupMenu::dismissAllActiveMenus(); });
}

void PluginControlPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (auto* frame = getFrame())
        frame->mouseDoubleClick (e.getEventRelativeTo (frame));
}

void PluginControlPanel::timerCallback()
{
    // JUCE counts a timer's first interval from its timer thread's last tick, which on a busy
    // machine can lie a few hundred milliseconds before the press: a long press is never shorter.
    const auto heldMs = juce::Time::getMillisecondCounterHiRes() - pressedAtMs;

    if (heldMs < longPressMs)
    {
        // Waits only for the rest: if longPressMs were 500 and 379.6 ms had passed, the next
        // interval would be 121 ms. Rounding up keeps it from ending short of the limit.
        startTimer (juce::jmax (1, (int) std::ceil (longPressMs - heldMs)));
        return;
    }

    // JUCE timers repeat, so without this the menu would be asked for again after each interval.
    stopTimer();
    showContextMenu();
}

//==============================================================================
void PluginControlPanel::paint (juce::Graphics& g)
{
    if (! panelImage.isValid())
    {
        g.fillAll (PluginLookAndFeel::getInstance()->titleBarColour);
        return;
    }

    // The scaled copy is kept between paints and made again only when the panel's size differs
    // from it.
    if (scaledImage.getWidth() != getWidth() || scaledImage.getHeight() != getHeight())
        scaledImage = resizeImage (panelImage, getWidth(), getHeight());

    g.drawImage (scaledImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void PluginControlPanel::resized()
{
    for (auto* control : controls)
    {
        // The strip carries the control's place on the panel, so a control without one gets empty
        // bounds.
        const auto* strip = control->getImageStrip();
        control->setBounds (strip != nullptr ? getControlBounds (strip->relativeBounds, getWidth(), getHeight())
                                             : juce::Rectangle<int>());
    }
}

juce::Rectangle<int> PluginControlPanel::getControlBounds (juce::Rectangle<double> relative, int width, int height)
{
    const auto W = (double) width, H = (double) height;
    // Left and top round down, right and bottom round up, so the box covers every pixel the
    // fractions touch. With width 301, x 0.1 and relative width 0.25, left is floor (30.1) = 30,
    // right is ceil (105.35) = 106, and the box is 76 wide.
    const int left = toIntRange (std::floor (W * relative.getX()));
    const int top = toIntRange (std::floor (H * relative.getY()));
    const int right = toIntRange (std::ceil (W * relative.getX() + W * relative.getWidth()));
    const int bottom = toIntRange (std::ceil (H * relative.getY() + H * relative.getHeight()));

    // In 64 bits: the difference of two ints held in range may not fit in one.
    const auto w = juce::jlimit<juce::int64> (0, std::numeric_limits<int>::max(), (juce::int64) right - left);
    const auto h = juce::jlimit<juce::int64> (0, std::numeric_limits<int>::max(), (juce::int64) bottom - top);
    // Both sizes lie between 0 and the largest int: a right edge left of the left one gives width
    // 0, not a negative width.
    return { left, top, (int) w, (int) h };
}

} // namespace cmn
