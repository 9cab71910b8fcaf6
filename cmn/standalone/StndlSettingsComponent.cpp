// The audio settings dialog's content, nested in the standalone holder.
#include "cmn/standalone/StndlPluginHolder.h"

#include "cmn/ui/PluginLookAndFeel.h"

namespace cmn
{

StndlPluginHolder::SettingsComponent::SettingsComponent (StndlPluginHolder& ownerToUse,
                                                         juce::AudioDeviceManager& deviceManager, int maxInputs,
                                                         int maxOutputs)
    : owner (ownerToUse),
      deviceSelector (deviceManager, 0, maxInputs, 0, maxOutputs, false,
                      ownerToUse.processor != nullptr && ownerToUse.processor->producesMidi(), true, false)
{
    setOpaque (true);

    muteInputToggle.setClickingTogglesState (true);
    // Sharing the holder's Value keeps both sides in step: a click writes shouldMuteInput, and a
    // change made elsewhere moves the toggle, with no listener needed here.
    muteInputToggle.getToggleStateValue().referTo (owner.shouldMuteInput);

    addAndMakeVisible (deviceSelector);

    if (owner.processorHasPotentialFeedbackLoop)
    {
        addAndMakeVisible (muteInputToggle);
        addAndMakeVisible (feedbackLabel);
        // Attached on the left, the label follows the toggle's bounds by itself, so resized() only
        // has to leave it room.
        feedbackLabel.attachToComponent (&muteInputToggle, true);
    }

    // The selector settles its own height only once it is laid out.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<SettingsComponent> (this)] {
        // The dialog may be closed before this message runs; the safe pointer is null by then.
        if (safeThis != nullptr)
            safeThis->resized();
    });
}

StndlPluginHolder::SettingsComponent::~SettingsComponent() = default;

int StndlPluginHolder::SettingsComponent::getMuteRowHeight() const
{
    if (! owner.processorHasPotentialFeedbackLoop)
        return 0;

    // Must equal what resized() cuts off the top, halves rounded down alike: an item height of 25
    // gives 25 + 12 = 37 in both.
    const auto h = deviceSelector.getItemHeight();
    return h + h / 2;
}

void StndlPluginHolder::SettingsComponent::paint (juce::Graphics& g)
{
    auto* lf = dynamic_cast<PluginLookAndFeel*> (&getLookAndFeel());
    g.fillAll ((lf != nullptr ? lf : PluginLookAndFeel::getInstance())->backgroundColour);
}

void StndlPluginHolder::SettingsComponent::resized()
{
    // Laying out the selector reports back through childBoundsChanged(); without this flag that
    // would call setSize() and re-enter the layout.
    const juce::ScopedValueSetter<bool> resizing (isResizing, true);
    auto r = getLocalBounds();

    if (owner.processorHasPotentialFeedbackLoop)
    {
        const auto h = deviceSelector.getItemHeight();
        // At width 500 and item height 24 the toggle covers x 175 to 475 and y 12 to 36, ending
        // flush with the row.
        muteInputToggle.setBounds ((int) ((float) getWidth() * 0.35f), h / 2, (int) ((float) getWidth() * 0.6f), h);
        r.removeFromTop (h);
        r.removeFromTop (h / 2);
    }

    deviceSelector.setBounds (r);
}

void StndlPluginHolder::SettingsComponent::childBoundsChanged (juce::Component* child)
{
    if (! isResizing && child == &deviceSelector)
        setToRecommendedSize();
}

void StndlPluginHolder::SettingsComponent::setToRecommendedSize()
{
    // A selector 300 high under a 36 row gives 336; resized() then hands the selector 300 again,
    // so the sizes settle.
    setSize (getWidth(), deviceSelector.getHeight() + getMuteRowHeight());
}

} // namespace cmn
