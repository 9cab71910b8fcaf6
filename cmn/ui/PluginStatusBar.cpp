/*
 * Builds the editor's bottom strip from two level faders and a switch, and ties each to a
 * parameter of the processor. The constructor makes the controls first, then the attachments that
 * keep control and parameter in step, then the callbacks that open and close an undo step around
 * each drag or click. The processor is captured by reference in those callbacks, so it must
 * outlive the bar. Teardown runs the other way round, attachments before controls.
 */
#include "cmn/ui/PluginStatusBar.h"

#include "cmn/core/PluginProcessor.h"
#include "cmn/ui/BinResManager.h"
#include "cmn/ui/HorzLevelFader.h"
#include "cmn/ui/PluginEditor.h"
#include "cmn/ui/PluginLookAndFeel.h"

#include <cmath>

namespace cmn
{

namespace
{
    // Rounds up, so that a text 41.2 pixels wide gets 42 and its last letter is not squeezed.
    int textWidthInFont (const juce::String& text, const juce::Font& font)
    {
        return (int) std::ceil (font.getStringWidthFloat (text));
    }
}

PluginStatusBar::PluginStatusBar (PluginEditor& editorToUse)
    : editor (&editorToUse)
{
    const auto barColour = PluginLookAndFeel::getInstance()->toolbarColour.brighter (0.1f);
    auto& processor = *editor->pluginProcessor;

    inputFader = std::make_unique<HorzLevelFader> (*editor, "INP", juce::Colour (inputLabelColour));
    inputFader->setLevelMeasurer (processor.getInputLevelMeasurer());
    inputFader->barBackgroundColour = barColour;
    addAndMakeVisible (*inputFader);

    outputFader = std::make_unique<HorzLevelFader> (*editor, "OUT", juce::Colour (outputLabelColour));
    outputFader->setLevelMeasurer (processor.getOutputLevelMeasurer());
    outputFader->barBackgroundColour = barColour;
    addAndMakeVisible (*outputFader);

    // Needs the finished faders, because the attachment binds to the slider inside each one.
    attachSlider ("in_level", *inputFader);
    attachSlider ("out_level", *outputFader);

    bypassSwitch = std::make_unique<BypassSwitch>();
    addAndMakeVisible (*bypassSwitch);
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.parameters, "bypass", *bypassSwitch);

    // The attachment turns a click into one complete host gesture; around it the processor
    // makes the change one undoable step.
    bypassSwitch->onClickStarting = [&processor] { processor.beginParameterGesture ("bypass"); };
    // A JUCE button calls its listeners before onClick, so the attachment has already written the
    // new value when the gesture is closed.
    bypassSwitch->onClick = [&processor] { processor.endParameterGesture ("bypass"); };

    // Holds only as long as paint() fills the whole area, since JUCE then skips painting what lies
    // behind.
    setOpaque (true);
}

PluginStatusBar::~PluginStatusBar()
{
    // The attachments refer to the slider and button they listen to and unregister from them when
    // destroyed, so they must go while the controls still exist.
    bypassAttachment.reset();
    sliderAttachments.clear();
    bypassSwitch.reset();
    inputFader.reset();
    outputFader.reset();
}

void PluginStatusBar::attachSlider (const juce::String& parameterID, HorzLevelFader& fader)
{
    auto& processor = *editor->pluginProcessor;
    auto& slider = fader.getVolumeSlider();

    // Creating the attachment also gives the slider the parameter's range and current value, so
    // settings of that kind made earlier are overwritten.
    sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.parameters, parameterID, slider));

    // The attachment tells the host of the drag first; the processor then records the whole
    // drag (or wheel turn, or double-click) as one undoable step.
    slider.onDragStart = [&processor, parameterID] { processor.beginParameterGesture (parameterID); };
    slider.onDragEnd = [&processor, parameterID] { processor.endParameterGesture (parameterID); };
}

void PluginStatusBar::paint (juce::Graphics& g)
{
    g.fillAll (PluginLookAndFeel::getInstance()->toolbarColour);
}

void PluginStatusBar::resized()
{
    // At 800 by 30 the usable area is 0 to 770: input fader 0 to 180, output fader 590 to 770,
    // switch from 210. When space is short the input fader is served first, then the output fader;
    // at a width of 300 they get 180 and 90 and the switch gets nothing.
    const auto h = getHeight();

    // A square of the bar's height stays empty at the right end.
    auto area = juce::Rectangle<int> (0, 0, getWidth() - juce::jmin (getWidth(), h), h);

    auto w = juce::jmin (area.getWidth(), 6 * h);
    inputFader->setBounds (0, 0, w, h);
    area.removeFromLeft (w);

    w = juce::jmin (area.getWidth(), 6 * h);
    outputFader->setBounds (area.getRight() - w, 0, w, h);
    area.removeFromRight (w);

    area.removeFromLeft (juce::jmin (area.getWidth(), h));
    const auto textWidth = textWidthInFont (bypassSwitch->getButtonText(), PluginLookAndFeel::getInstance()->font);
    // Three text widths leave room for the picture: a text of 40 gives 120, of which paintButton()
    // sets 50 aside for the text.
    bypassSwitch->setBounds (area.getX(), 0, juce::jmin (area.getWidth(), 3 * textWidth), h);
}

//==============================================================================
PluginStatusBar::StatusBarSwitch::StatusBarSwitch (const juce::String& buttonText)
    : juce::ToggleButton (buttonText)
{
    switchImage = BinResManager::getImage (ResId::switchStates);
}

void PluginStatusBar::StatusBarSwitch::clicked (const juce::ModifierKeys& modifiers)
{
    // Calling an empty std::function would throw, and the callback is optional.
    if (onClickStarting)
        onClickStarting();

    juce::ToggleButton::clicked (modifiers);
}

void PluginStatusBar::StatusBarSwitch::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    if (! switchImage.isValid())
    {
        juce::ToggleButton::paintButton (g, isMouseOver, isButtonDown);
        return;
    }

    auto* lf = PluginLookAndFeel::getInstance();
    const auto w = getWidth();
    const auto h = getHeight();
    // The extra quarter of the text width is the gap before the picture.
    const auto textArea = juce::roundToInt (textWidthInFont (getButtonText(), lf->font) * 1.25);

    // Half opacity while this or a parent is disabled, for the text and the picture alike.
    const auto opacity = isEnabled() ? 1.0f : 0.5f;

    // 0xbf is about three quarters opacity; disabling the switch halves that again.
    g.setColour (lf->textColour.withAlpha ((juce::uint8) 0xbf).withMultipliedAlpha (opacity));
    g.setFont (lf->font);
    g.drawFittedText (getButtonText(), 2, 0, juce::jmax (w - 4, 0), h, juce::Justification::centredLeft, 10);

    // Replaces the alpha left by the text colour, which would otherwise fade the picture too.
    g.setOpacity (opacity);
    // A picture 40 pixels high gives two frames of 20; the on state reads from row 20.
    const auto frameHeight = switchImage.getHeight() / 2;
    // The frame is stretched to the target without keeping its proportions. At a height of 30 it
    // fills rows 4 to 27 and is at most 56 wide; the jmax calls stop a small switch from producing
    // negative sizes.
    g.drawImage (switchImage,
                 textArea + 2, 4, juce::jmax (juce::jmin (w - textArea, 2 * h) - 4, 0), juce::jmax (h - 6, 0),
                 0, frameHeight * (getToggleState() ? 1 : 0), switchImage.getWidth(), frameHeight);

    g.setOpacity (1.0f);
}

} // namespace cmn
