/*
 * Draws a control's film-strip frame, binds its slider to a parameter and reports edits to the
 * processor as gestures. The three gesture methods share gestureDepth: the first start opens a
 * gesture and the end that brings the count back to zero closes it. The destructor closes nothing,
 * so a control that goes away mid-drag has to call endOpenGesture first.
 */
#include "cmn/ui/ParamControlBase.h"

#include "cmn/core/PluginProcessor.h"

namespace cmn
{

ParamControlBase::ParamControlBase (PluginProcessor& p, std::unique_ptr<ControlImageStrip> strip)
    : processor (p), imageStrip (std::move (strip))
{
    setOpaque (imageStrip == nullptr);
}

ParamControlBase::~ParamControlBase() = default;

void ParamControlBase::paint (juce::Graphics& g)
{
    if (hasStripImage() && frameIndex >= 0)
        imageStrip->drawFrame (g, frameIndex, getLocalBounds().toFloat());
    else
        g.fillAll (juce::Colour (0xff0000ff));
}

juce::NormalisableRange<double> ParamControlBase::plainRangeOf (const juce::RangedAudioParameter& parameter)
{
    const auto& r = parameter.getNormalisableRange();
    return { (double) r.start, (double) r.end, (double) r.interval, (double) r.skew, r.symmetricSkew };
}

std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>
ParamControlBase::bindSlider (juce::Slider& slider, const juce::RangedAudioParameter& parameter,
                              const juce::NormalisableRange<double>& range, const juce::String& textSuffix)
{
    slider.setNormalisableRange (range);

    // An end of 10.4 rounds to 10 and leaves the setting alone; 10.6 rounds to 11 and sets no
    // decimals. Only the end counts, so -60 to 0 is left alone too.
    if (juce::roundToInt (range.end) > 10)
        slider.setNumDecimalPlacesToDisplay (0);

    // The parameter's values are normalised and the slider's are not: in an unskewed range of 0 to
    // 200, a default of 0.25 becomes 50.
    slider.setDoubleClickReturnValue (false, range.convertFrom0to1 (parameter.getDefaultValue()),
                                      juce::ModifierKeys::altModifier);
    slider.setValue (range.convertFrom0to1 (parameter.getValue()), juce::dontSendNotification);

    if (textSuffix.isNotEmpty())
        slider.setTextValueSuffix (textSuffix);

    slider.setPopupDisplayEnabled (false, false, nullptr, 2000);

    // The caller owns the attachment and must destroy it before the slider, which it refers to.
    return std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.parameters,
                                                                                   parameter.getParameterID(), slider);
}

void ParamControlBase::sliderGestureStarted (const juce::String& parameterID)
{
    // A double click inside a press moves the depth 0, 1, 2, 1, 0, so the processor gets one begin
    // and one end.
    if (gestureDepth++ == 0)
        processor.beginParameterGesture (parameterID);
}

void ParamControlBase::sliderGestureEnded (const juce::String& parameterID)
{
    // An end that arrives after endOpenGesture has zeroed the count is ignored.
    if (gestureDepth > 0 && --gestureDepth == 0)
        processor.endParameterGesture (parameterID);
}

void ParamControlBase::endOpenGesture (const juce::String& parameterID)
{
    if (gestureDepth > 0)
        processor.endParameterGesture (parameterID);

    gestureDepth = 0;
}

bool ParamControlBase::isEnabledWithParent (const juce::Component& c)
{
    const auto* parent = c.getParentComponent();
    return c.isEnabled() && (parent == nullptr || parent->isEnabled());
}

} // namespace cmn
