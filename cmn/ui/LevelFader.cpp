/*
 * Shows channel levels as bars behind a volume slider. setLevelMeasurer registers the fader as a
 * client and starts the timer; updateBars matches the bars to the channels, takes their peaks and
 * asks for a frame when the picture changes. JUCE paints a bar's bevel while render3D fills it on
 * the OpenGL thread, so size, levels and background reach that thread through atomics. Slider
 * values and bar levels share one scale, the positions that positionToDb and dbToPosition convert.
 */
#include "cmn/ui/LevelFader.h"

#include "cmn/render/NanoVGGL.h"
#include "cmn/render/NanoVGGraphicsContext.h"
#include "cmn/render/NanoVGImage.h"
#include "cmn/ui/BinResManager.h"
#include "tools/restable/resource_table.h"

#include <cmath>

namespace cmn
{

namespace
{
    constexpr float fallPerTick = 0.97f;     // 0.609 dB per 40 ms tick
    constexpr float shownLevelFloor = 0.01f; // below this (-86.1 dB) the bar goes out
    constexpr float clipPosition = 0.98f;    // above +5.596 dB
    // A clip mark starts at 1 and falls with fallPerTick: 0.512 after 22 ticks, 0.496 after 23, so
    // it stays lit for about 0.9 s after the last over.
    constexpr float clipShownAbove = 0.5f;
    constexpr float barInset = 3.0f;   // between the slider's edge and the bars
    constexpr float gapPerBar = 0.25f; // gap between bars, as a share of a bar's thickness
}

//==============================================================================
double LevelFader::positionToDb (double position) noexcept
{
    // A factor of e in position is 20 dB: position 1 is +6 dB and 0.5 is about -7.9 dB. Zero and
    // below have no logarithm and count as silence.
    return position > 0.0 ? 20.0 * std::log (position) + 6.0 : silenceDb;
}

double LevelFader::dbToPosition (double db) noexcept
{
    // The inverse of positionToDb. Not capped at the top: +12 dB gives about 1.35, which
    // getLitArea limits to a full bar.
    return db > silenceDb ? std::exp ((db - 6.0) * 0.05) : 0.0;
}

double LevelFader::zeroDbPosition() noexcept
{
    // Equals dbToPosition (0.0), as (0 - 6) * 0.05 = -0.3; about 0.741.
    return std::exp (-0.3);
}

//==============================================================================
LevelFader::LevelFader (juce::Render3DManager* manager)
    : renderManager (manager)
{
    updateTimer = std::make_unique<UpdateTimer> (*this);
    setOpaque (false);
    setInterceptsMouseClicks (false, true);

    volumeSlider = std::make_unique<VolumeSlider> (horizontal);
    addAndMakeVisible (*volumeSlider);
}

LevelFader::~LevelFader()
{
    // Ended first, so that no tick works on the measurer or the bars while they are taken down.
    updateTimer.reset();

    if (levelMeasurer != nullptr)
        levelMeasurer->removeClient (this);

    deleteBars();
    volumeSlider.reset();
    levelMeasurer = nullptr;
}

void LevelFader::setLevelMeasurer (LevelMeasurer::Ptr m)
{
    // The timer stops and the fader leaves the old measurer before the new one is stored, so
    // passing the same measurer again restarts it without registering twice.
    updateTimer->stopTimer();

    if (levelMeasurer != nullptr)
        levelMeasurer->removeClient (this);

    resetLevels();
    levelMeasurer = m;

    if (levelMeasurer != nullptr)
    {
        if (levelMeasurer->mode != 0)
        {
            levelMeasurer->reset();
            levelMeasurer->mode = 0;
        }

        levelMeasurer->addClient (this);
        updateTimer->startTimer (UpdateTimer::intervalMs);
    }
    else
    {
        // With a new measurer updateBars adjusts the existing bars; without one no tick would come
        // to remove them.
        deleteBars();
    }

    resized();
}

// With a parent the value popup becomes its child; with null, as the slider's constructor sets it,
// JUCE gives the popup a desktop window of its own.
void LevelFader::setPopupParent (juce::Component* parent)
{
    volumeSlider->setPopupDisplayEnabled (true, true, parent, 2000);
}

void LevelFader::deleteBars()
{
    // Each bar waits in its destructor until the OpenGL thread has let it go.
    while (! bars.isEmpty())
        bars.removeLast();
}

// One step of the animation. It creates and deletes components, so it belongs on the message
// thread; the measured data comes in only through the locked channel count and takePeak.
void LevelFader::updateBars()
{
    int channels = 0;
    {
        const ScopedLock sl (lock);
        channels = channelCount;
    }

    const auto wanted = juce::jlimit (0, juce::jmax (0, maxBars), channels);
    bool barsChanged = false;
    bool frameNeeded = false;

    while (bars.size() < wanted)
    {
        auto* bar = new LevelBar (*this);

        if (renderManager != nullptr)
            renderManager->addRenderer (bar);

        bar->setOpaque (true);
        bar->setInterceptsMouseClicks (false, false);
        bars.add (bar);
        addAndMakeVisible (bar);
        bar->toBack(); // the slider stays in front
        barsChanged = true;
    }

    while (bars.size() > wanted)
    {
        // Taken from the end, so that bar i stays with channel i.
        bars.removeLast();
        barsChanged = true;
    }

    for (int i = 0; i < bars.size(); ++i)
    {
        auto* bar = bars.getUnchecked (i);

        if (bar->getBackgroundColour() != barBackgroundColour)
        {
            bar->setBackgroundColour (barBackgroundColour);
            frameNeeded = true;
        }

        // Each peak is taken once: the slot reads -100 dB until the audio thread writes again.
        const auto peakDb = takePeak (i).levelDb;
        const auto target = (float) dbToPosition ((double) peakDb);

        auto shown = bar->getLevel();

        // Rises at once and falls by 3 % per tick: 1.0 becomes 0.97, then 0.941, and drops below
        // the floor after 152 ticks, about 6 s at 40 ms.
        if (target > shown)
            shown = target;
        else if (shown > shownLevelFloor)
            shown *= fallPerTick;
        else
            shown = 0.0f;

        const auto clip = target > clipPosition ? 1.0f : bar->getClipLevel() * fallPerTick;

        // The bar is drawn in the OpenGL pass: only a visible change is worth a frame (silence
        // flickers between 0 and a level too low to light anything).
        if (bar->getLitArea (shown) != bar->getLitArea (bar->getLevel()) || (clip > clipShownAbove) != (bar->getClipLevel() > clipShownAbove))
            frameNeeded = true;

        // Stored last, because the comparison above needs the levels of the previous tick.
        bar->setLevels (shown, clip);
    }

    if (barsChanged)
    {
        resized();
        frameNeeded = true;
    }

    if (frameNeeded && renderManager != nullptr)
        renderManager->requestFrame();
}

juce::Rectangle<float> LevelFader::getBarArea()
{
    return getLocalBounds().toFloat();
}

void LevelFader::resized()
{
    auto area = getBarArea();
    // Sized before the bars, because getThumbWidth below works from the slider's current size.
    volumeSlider->setBounds (area.toNearestInt());

    if (bars.isEmpty())
        return;

    // The bars span the thumb's travel, so a bar ends where the thumb of its level would sit.
    const auto t = volumeSlider->getThumbWidth();

    if (horizontal)
        area = { area.getX() + t / 2.0f, area.getY() + barInset,
                 juce::jmax (area.getWidth() - t, 0.0f), juce::jmax (area.getHeight() - 2.0f * barInset, 0.0f) };
    else
        area = { area.getX() + barInset, area.getY() + t / 2.0f,
                 juce::jmax (area.getWidth() - 2.0f * barInset, 0.0f), juce::jmax (area.getHeight() - t, 0.0f) };

    const auto n = (float) bars.size();
    const auto extent = horizontal ? area.getHeight() : area.getWidth();
    // n bars and n + 1 gaps fill the extent. Two bars in 22 px: 22 / (3 * 0.25 + 2) = 8 px each
    // with gaps of 2 px, and 2 + 8 + 2 + 8 + 2 = 22.
    const auto thickness = extent / ((n + 1.0f) * gapPerBar + n);
    const auto gap = thickness * gapPerBar;

    auto position = horizontal ? area.getY() : area.getX();
    auto remaining = extent;

    for (auto* bar : bars)
    {
        // Taking at most what remains keeps rounding errors from pushing the last bar past the
        // area.
        const auto before = juce::jmin (remaining, gap);
        position += before;
        remaining -= before;

        const auto size = juce::jmin (remaining, thickness);
        const auto r = horizontal ? juce::Rectangle<float> (area.getX(), position, area.getWidth(), size)
                                  : juce::Rectangle<float> (position, area.getY(), size, area.getHeight());
        position += size;
        remaining -= size;

        bar->setBounds (r.toNearestInt());
    }
}

//==============================================================================
LevelFader::LevelBar::LevelBar (LevelFader& ownerToUse)
    : renderManager (ownerToUse.getRenderManager()),
      owner (ownerToUse),
      background (ownerToUse.barBackgroundColour.getARGB())
{
}

LevelFader::LevelBar::~LevelBar()
{
    // Must precede the image's release: until the bar is out of the manager, render3D may still be
    // drawing from it.
    if (renderManager != nullptr)
        renderManager->removeRenderer (this);

    image.reset();
}

void LevelFader::LevelBar::setLevels (float newLevel, float newClipLevel) noexcept
{
    clipLevel.exchange (newClipLevel);
    level.exchange (newLevel);
}

// Used by updateBars to compare and by render3D to draw, so both agree on what is visible. A
// horizontal bar 200 px wide is lit for 99 px at level 0.5; a vertical one 200 px high is lit from
// y = 100 down. An area without width or height comes back as the default rectangle, so two unlit
// levels compare equal.
juce::Rectangle<float> LevelFader::LevelBar::getLitArea (float levelToShow) const noexcept
{
    const auto size = packedSize.load();
    const auto w = (float) (size >> 32);
    const auto h = (float) (size & 0xffffffffu);

    // The gradient stays put; the level uncovers it.
    const auto v = juce::jmin (levelToShow, 1.0f);
    const auto lit = owner.isHorizontal() ? juce::Rectangle<float> (0.0f, 0.0f, juce::jmax (w * v - 1.0f, 0.0f), h)
                                          : juce::Rectangle<float> (0.0f, h - h * v, w, h * v);

    return lit.getWidth() > 0.0f && lit.getHeight() > 0.0f ? lit : juce::Rectangle<float>();
}

void LevelFader::LevelBar::resized()
{
    const auto w = (juce::uint64) juce::jmax (0, getWidth());
    const auto h = (juce::uint64) juce::jmax (0, getHeight());
    // Both sizes go into one atomic word, 200 x 12 as (200 << 32) | 12, so the OpenGL thread
    // cannot read a new width with an old height.
    packedSize.exchange ((w << 32) | h);
}

void LevelFader::LevelBar::paint (juce::Graphics& g)
{
    // A bevel over the GPU fill: dark at the top left, light at the bottom right.
    const auto base = juce::Colour (background.load());
    const auto dark = base.darker (0.5f);
    const auto light = base.brighter (0.1f);

    // Each strip takes at most what the ones before it left.
    auto r = getLocalBounds().toFloat();
    g.setColour (dark);
    g.fillRect (r.removeFromLeft (1.0f));
    g.fillRect (r.removeFromTop (1.0f));
    g.setColour (light);
    g.fillRect (r.removeFromRight (1.0f));
    g.fillRect (r.removeFromBottom (1.0f));
}

void LevelFader::LevelBar::init3D()
{
    // updateBars adds a bar as a renderer only when there is a manager, so the pointer is taken as
    // set here.
    auto* context = renderManager->openGLContext.nanoVGContext;

    if (context == nullptr || context->nvg == nullptr)
        return;

    if (image != nullptr)
        image->releaseTexture (context->nvg);

    image = owner.isHorizontal()
                ? std::make_unique<juce::NanoVGImage> (BinaryData::levelBarHorzPng, BinaryData::levelBarHorzPngSize)
                : std::make_unique<juce::NanoVGImage> (BinaryData::levelBarVertPng, BinaryData::levelBarVertPngSize);
}

void LevelFader::LevelBar::render3D()
{
    auto* context = renderManager->openGLContext.nanoVGContext;

    if (context == nullptr || context->nvg == nullptr)
        return;

    auto* nvg = context->nvg;
    const auto size = packedSize.load();
    const auto w = (float) (size >> 32);
    const auto h = (float) (size & 0xffffffffu);
    const bool horizontal = owner.isHorizontal();

    juce::fillNanoVGRect (nvg, { 0.0f, 0.0f, w, h }, juce::Colour (background.load()));

    if (image != nullptr && image->image.isValid())
    {
        const auto lit = getLitArea (level.load());

        if (! lit.isEmpty())
        {
            // The scissor is confined to the gradient; left in place it would cut off the clip
            // mark drawn next at the far end.
            nvgSave (nvg);
            nvgIntersectScissor (nvg, lit.getX(), lit.getY(), lit.getWidth(), lit.getHeight());
            image->draw (nvg, { 0.0f, 0.0f, w, h }, 1.0f);
            nvgRestore (nvg);
        }
    }

    if (clipLevel.load() > clipShownAbove)
    {
        const auto mark = horizontal ? juce::Rectangle<float> (w - juce::jmin (w, clipMarkExtent), 0.0f, juce::jmin (w, clipMarkExtent), h)
                                     : juce::Rectangle<float> (0.0f, 0.0f, w, juce::jmin (h, clipMarkExtent));
        juce::fillNanoVGRect (nvg, mark, juce::Colour (clipMarkColour));
    }
}

void LevelFader::LevelBar::release3D()
{
    if (image == nullptr)
        return;

    auto* context = renderManager->openGLContext.nanoVGContext;

    // The texture can be released only while its context exists; dropping the image afterwards
    // leaves init3D to load a fresh one.
    if (context != nullptr && context->nvg != nullptr)
        image->releaseTexture (context->nvg);

    image.reset();
}

//==============================================================================
LevelFader::VolumeSlider::VolumeSlider (bool horizontal)
    : juce::Slider (horizontal ? LinearHorizontal : LinearVertical, NoTextBox)
{
    thumbImage = horizontal
                     ? BinResManager::decodeImage (BinaryData::levelThumbHorzPng, (size_t) BinaryData::levelThumbHorzPngSize)
                     : BinResManager::decodeImage (BinaryData::levelThumbVertPng, (size_t) BinaryData::levelThumbVertPngSize);

    setOpaque (false);
    setPopupDisplayEnabled (true, true, nullptr, 2000);
    setTextValueSuffix (" dB");
    setNumDecimalPlacesToDisplay (0);
    setScrollWheelEnabled (true);

    // One clamp serves as both conversions and as the snapping function, so the value is itself
    // the 0 to 1 position and the range adds no steps; rounding to 0.1 dB is left to snapValue.
    auto clamp = [] (double, double, double v) { return juce::jlimit (0.0, 1.0, v); };
    setNormalisableRange ({ 0.0, 1.0, clamp, clamp, clamp });
    setValue (zeroDbPosition(), juce::dontSendNotification);
}

void LevelFader::VolumeSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    // Always 0 dB, whatever the bound parameter's default. Sent at once inside a drag
    // notification, so the host and the undo history see one gesture.
    const ScopedDragNotification gesture (*this);
    setValue (zeroDbPosition(), juce::sendNotificationSync);
}

void LevelFader::VolumeSlider::paint (juce::Graphics& g)
{
    if (thumbImage.isValid())
        g.drawImage (thumbImage, getThumbBounds(), juce::RectanglePlacement::stretchToFit);
}

juce::String LevelFader::VolumeSlider::getTextFromValue (double value)
{
    const auto db = positionToDb (value);

    if (std::abs (db) < 0.1)
        return "0 dB";

    // Asked for without the unit, so that "-inf" can be told from a number and stay without " dB".
    const auto text = juce::Decibels::toString (db, 1, silenceDb, false, "-inf");
    return text.startsWith ("-inf") ? text : text + " dB";
}

// Rounds to steps of 0.1 dB. Position 0.745 is 0.11 dB, rounds to 0.1 and is caught, giving 0.741;
// 0.75 is 0.246 dB, rounds to 0.2 and gives exp (-0.29) = 0.748.
double LevelFader::VolumeSlider::snapValue (double attemptedValue, DragMode)
{
    const auto tenthDb = [] (double db) { return juce::roundToInt (db * 10.0) / 10.0; };
    const auto r = tenthDb (positionToDb (attemptedValue));

    // A catch around 0 dB, so that unity gain is easy to find by hand.
    if (r >= -0.15 && r <= 0.15)
        return zeroDbPosition();

    return dbToPosition (tenthDb (r));
}

float LevelFader::VolumeSlider::getThumbWidth() const
{
    if (! isHorizontalStyle())
        return (float) getWidth();

    // Keeps the image's proportions: a 20 x 40 image in a slider 30 px high gives 15 px. Without
    // an image the width is 0, and the bars take the full length.
    return thumbImage.isValid() ? (float) thumbImage.getWidth() * (float) getHeight() / (float) thumbImage.getHeight() : 0.0f;
}

float LevelFader::VolumeSlider::getThumbHeight() const
{
    if (isHorizontalStyle())
        return (float) getHeight();

    return thumbImage.isValid() ? (float) thumbImage.getHeight() * (float) getWidth() / (float) thumbImage.getWidth() : 0.0f;
}

juce::Rectangle<float> LevelFader::VolumeSlider::getThumbBounds() const
{
    // The value's pixel position is the thumb's centre, so half the thumb's size is taken off
    // along the slider; across it the thumb is centred.
    const auto pos = getPositionOfValue (getValue());
    const auto w = getThumbWidth();
    const auto h = getThumbHeight();

    return isHorizontalStyle() ? juce::Rectangle<float> (pos - w / 2.0f, ((float) getHeight() - h) / 2.0f, w, h)
                               : juce::Rectangle<float> (((float) getWidth() - w) / 2.0f, pos - h / 2.0f, w, h);
}

} // namespace cmn
