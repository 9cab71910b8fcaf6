#include "plugin/CopperhazeCtrlPanel.h"

#include "cmn/core/PluginProcessor.h"
#include "cmn/ui/BinResManager.h"
#include "cmn/ui/ImageUtils.h"
#include "cmn/ui/ParamRotaryKnob.h"
#include "plugin/CopperhazeEditor.h"

namespace
{
constexpr float panelScale = 0.4f;

/** How soon a bypass switched on another thread (host automation) shows. */
constexpr int pollIntervalMs = 20;

/** Where the tube pictures start on the full-size panel artwork: its empty middle field. */
constexpr float tubeLeftOnArtwork = 692.0f, tubeTopOnArtwork = 8.0f;

constexpr auto knobTextColour = 0xff3eb5f1;
constexpr float knobTextHeight = 16.0f;

struct KnobPlacement
{
    const char* parameterID;
    int stripId;
    juce::Rectangle<double> relativeBounds; // of the panel's width and height
    juce::Rectangle<int> imageArea;         // frame offset and size, in frame pixels
    bool movesGlow;
};

// The three small knobs share one strip; each frame is drawn at its own size and moved up,
// which puts the value box below the knob.
const KnobPlacement knobPlacements[] = {
    { "warmth", cmn::ResId::knobStrip, { 0.0733945, 0.444478, 0.0619266, 0.413043 }, { 0, -23, 64, 64 }, true },
    { "drive", cmn::ResId::knobStrip, { 0.206569, 0.444478, 0.0619266, 0.413043 }, { 0, -23, 64, 64 }, true },
    { "extra_heat", cmn::ResId::knobStrip, { 0.728358, 0.444478, 0.0619266, 0.413043 }, { 0, -23, 64, 64 }, true },
    { "level", cmn::ResId::knobLevelStrip, { 0.845183, 0.343478, 0.0905963, 0.508696 }, { 0, -25, 100, 100 }, false },
};

/** True for a value of 0, within the float tolerance of JUCE's approximatelyEqual. */
bool isOff (float value)
{
    return juce::approximatelyEqual (value, 0.0f);
}

juce::Image resizedTo (const juce::Image& image, juce::Rectangle<int> size)
{
    if (image.getWidth() == size.getWidth() && image.getHeight() == size.getHeight())
        return image;

    return cmn::resizeImage (image, size.getWidth(), size.getHeight());
}
}

//==============================================================================
CopperhazeCtrlPanel::CopperhazeCtrlPanel (CopperhazeEditor& editorToUse)
    : cmn::PluginControlPanel (editorToUse, panelScale),
      tubeImage (cmn::BinResManager::getImage (cmn::ResId::tubeUnlit)),
      glowImage (cmn::BinResManager::getImage (cmn::ResId::tubeGlow)),
      grilleImage (cmn::BinResManager::getImage (cmn::ResId::tubeGrille))
{
    // Without the panel artwork the panel has no size and the tubes no place (never a ratio
    // of zero to zero).
    if (imageWidth > 0 && imageHeight > 0 && tubeImage.isValid())
    {
        const auto sx = (float) getWidth() / (float) imageWidth;
        const auto sy = (float) getHeight() / (float) imageHeight;
        tubeArea = { tubeLeftOnArtwork * sx, tubeTopOnArtwork * sy,
                     (float) tubeImage.getWidth() * sx, (float) tubeImage.getHeight() * sy };
    }

    // Resized once to the pixels they cover, so that painting only copies them.
    const juce::Rectangle<int> pixels (0, 0,
                                       juce::roundToInt (tubeArea.getRight()) - juce::roundToInt (tubeArea.getX()),
                                       juce::roundToInt (tubeArea.getBottom()) - juce::roundToInt (tubeArea.getY()));
    tubeImage = resizedTo (tubeImage, pixels);
    glowImage = resizedTo (glowImage, pixels);
    grilleImage = resizedTo (grilleImage, pixels);

    for (const auto& id : watchedParameters)
        getProcessor().parameters.addParameterListener (id, this);

    startPolling (pollIntervalMs);
}

CopperhazeCtrlPanel::~CopperhazeCtrlPanel()
{
    // First: the update reaches this class's members.
    detachAsyncUpdates();

    for (const auto& id : watchedParameters)
        getProcessor().parameters.removeParameterListener (id, this);

    for (auto* control : controls)
        if (auto* knob = dynamic_cast<cmn::ParamRotaryKnob*> (control))
            knob->getSlider().removeListener (this);

    tubeImage = {};
    glowImage = {};
    grilleImage = {};
}

void CopperhazeCtrlPanel::createControls()
{
    auto& processor = getProcessor();

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        for (const auto& placement : knobPlacements)
        {
            if (ranged->getParameterID() != placement.parameterID)
                continue;

            auto strip = std::make_unique<cmn::ControlImageStrip> (placement.stripId, placement.relativeBounds, placement.imageArea);
            auto* knob = new cmn::ParamRotaryKnob (processor, *ranged, std::move (strip));
            knob->setTextColour (juce::Colour (knobTextColour));
            knob->setTextHeight (knobTextHeight);
            addControl (knob);

            if (placement.movesGlow)
                knob->getSlider().addListener (this);
        }
    }

    updateEnabledState();
    resized();
}

//==============================================================================
bool CopperhazeCtrlPanel::isBypassed() const
{
    return ! isOff (getParameterValue ("bypass"));
}

float CopperhazeCtrlPanel::getGlowOpacity() const
{
    if (isBypassed())
        return 0.0f;

    const auto sum = getParameterValue ("drive") + getParameterValue ("warmth") + getParameterValue ("extra_heat");
    return juce::jlimit (0.0f, 1.0f, sum / 300.0f);
}

void CopperhazeCtrlPanel::updateEnabledState()
{
    const bool enabled = ! isBypassed();

    for (auto* control : controls)
        control->setEnabled (enabled);

    repaint (tubeArea.toNearestInt());
}

void CopperhazeCtrlPanel::paint (juce::Graphics& g)
{
    cmn::PluginControlPanel::paint (g);

    g.drawImage (tubeImage, tubeArea, juce::RectanglePlacement::stretchToFit);

    if (const auto opacity = getGlowOpacity(); opacity > 0.0f)
    {
        g.setOpacity (opacity);
        g.drawImage (glowImage, tubeArea, juce::RectanglePlacement::stretchToFit);
        g.setOpacity (1.0f);
    }

    g.drawImage (grilleImage, tubeArea, juce::RectanglePlacement::stretchToFit);

    if (seasonalDecoration != nullptr)
        seasonalDecoration->drawWithin (g, juce::Rectangle<int> (getWidth() - 42, 2, 40, 40).toFloat(),
                                        juce::RectanglePlacement::stretchToFit, 1.0f);
}

//==============================================================================
void CopperhazeCtrlPanel::sliderValueChanged (juce::Slider*)
{
    repaint();
}

void CopperhazeCtrlPanel::parameterChanged (const juce::String&, float)
{
    updatePending = true;

    // Posting allocates and locks: only the message thread posts. Any other thread (the host's
    // audio thread above all) marks the update due, and the poll started by the constructor
    // takes it up.
    if (juce::MessageManager::existsAndIsCurrentThread())
        triggerAsyncUpdate();
    else
        markUpdateDue();
}

void CopperhazeCtrlPanel::handleAsyncUpdate()
{
    if (updatePending.exchange (false))
        updateEnabledState();
}
