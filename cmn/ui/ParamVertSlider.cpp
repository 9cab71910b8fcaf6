#include "cmn/ui/ParamVertSlider.h"

#include "cmn/core/PluginProcessor.h"

namespace cmn
{

namespace
{
    /** The one value bubble of all vertical sliders, apart from the knobs' one. Every slider
        deletes it when it goes, so none is left when the module unloads. */
    ValueBubble::Slot sliderPopup = nullptr;
}

//==============================================================================
ParamVertSlider::ParamVertSlider (PluginProcessor& p, juce::RangedAudioParameter& parameter,
                                  std::unique_ptr<ControlImageStrip> strip, const juce::String& suffix)
    : ParamSliderControl (p, parameter, std::move (strip), sliderPopup),
      parameterName (parameter.getName (64)),
      textSuffix (suffix),
      range (plainRangeOf (parameter))
{
    setOpaque (false); // the slider paints, the control itself nothing

    slider = std::make_unique<KnobSlider> (*this);
    slider->setTitle (parameterName);
    attachment = bindSlider (*slider, parameter, range, textSuffix);
    addAndMakeVisible (*slider);
    slider->toBack();
    listenTo (*slider);
}

ParamVertSlider::~ParamVertSlider()
{
    releaseSlider();
    slider->setLookAndFeel (nullptr);
    attachment.reset();
    slider.reset();
}

juce::Slider& ParamVertSlider::getSlider() noexcept
{
    return *slider;
}

void ParamVertSlider::resized()
{
    slider->setBounds (getLocalBounds());

    // Dragging the control's own height sweeps the whole range.
    slider->setMouseDragSensitivity (juce::jmax (1, getHeight()));
}

int ParamVertSlider::getCurrentFrame() const
{
    if (! hasStripImage())
        return -1;

    const auto start = slider->getMinimum();
    const auto length = slider->getMaximum() - start;

    // An empty range has no proportion to show: its first frame.
    if (! (length > 0.0))
        return 0;

    // Linear in the value, unlike the knob: the strip is cut for the slider's travel.
    return imageStrip->getFrameForProportion ((slider->getValue() - start) / length);
}

ParamVertSlider::PopupDisplayComponent* ParamVertSlider::getCurrentPopup() noexcept
{
    return sliderPopup;
}

void ParamVertSlider::deleteCurrentPopup()
{
    ValueBubble::deleteIn (sliderPopup);
}

//==============================================================================
ParamVertSlider::KnobSlider::KnobSlider (ParamVertSlider& o)
    : juce::Slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox), owner (o)
{
    setLookAndFeel (&sliderLookAndFeel);
    setOpaque (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // A press does not jump the value to the pointer: the picture need not show where the
    // thumb is, so the value moves only by as much as the mouse is dragged.
    setSliderSnapsToMousePosition (false);
}

ParamVertSlider::KnobSlider::~KnobSlider()
{
    setLookAndFeel (nullptr);
}

void ParamVertSlider::KnobSlider::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
}

void ParamVertSlider::KnobSlider::mouseDown (const juce::MouseEvent& e)
{
    deleteCurrentPopup();
    juce::Slider::mouseDown (e);
    owner.holdPopup();
}

void ParamVertSlider::KnobSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    owner.letPopupGo();
}

void ParamVertSlider::KnobSlider::paint (juce::Graphics& g)
{
    owner.paintSlider (*this, g);
}

} // namespace cmn
