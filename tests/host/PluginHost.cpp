#include "tests/host/PluginHost.h"

#include <gtest/gtest.h>

namespace copperhaze::test
{

PluginHost::PluginHost()
{
    formatManager.addFormat (new juce::VST3PluginFormat());
    formatManager.addFormat (new juce::VSTPluginFormat());
}

juce::File PluginHost::getBuiltPlugin (PluginFormat format)
{
    const bool vst3 = format == PluginFormat::vst3;
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable (vst3 ? "COPPERHAZE_VST3" : "COPPERHAZE_VST2", {});
    return juce::File (fromEnvironment.isNotEmpty() ? fromEnvironment
                                                    : juce::String (vst3 ? COPPERHAZE_BUILT_VST3 : COPPERHAZE_BUILT_VST2));
}

juce::AudioPluginFormat* PluginHost::getFormat (PluginFormat format)
{
    const juce::String name = format == PluginFormat::vst3 ? "VST3" : "VST";

    for (auto* candidate : formatManager.getFormats())
        if (candidate->getName() == name)
            return candidate;

    return nullptr;
}

juce::OwnedArray<juce::PluginDescription> PluginHost::describe (PluginFormat format)
{
    juce::OwnedArray<juce::PluginDescription> descriptions;

    if (auto* pluginFormat = getFormat (format))
        pluginFormat->findAllTypesForFile (descriptions, getBuiltPlugin (format).getFullPathName());

    return descriptions;
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::load (PluginFormat format, double sampleRate, int blockSize,
                                                             juce::String& errorMessage)
{
    auto descriptions = describe (format);

    if (descriptions.isEmpty())
    {
        errorMessage = "no plug-in found in " + getBuiltPlugin (format).getFullPathName();
        return {};
    }

    return formatManager.createPluginInstance (*descriptions.getFirst(), sampleRate, blockSize, errorMessage);
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::loadPrepared (PluginFormat format, double sampleRate, int blockSize)
{
    juce::String error;
    auto plugin = load (format, sampleRate, blockSize, error);

    if (plugin == nullptr)
    {
        ADD_FAILURE() << toString (format) << ": " << error;
        return {};
    }

    auto layout = plugin->getBusesLayout();
    plugin->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    plugin->setProcessingPrecision (juce::AudioProcessor::singlePrecision);
    plugin->prepareToPlay (sampleRate, blockSize);
    juce::ignoreUnused (layout);
    return plugin;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& idOrName)
{
    for (auto* parameter : plugin.getParameters())
    {
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (withId->getParameterID() == idOrName)
                return parameter;

        if (parameter->getName (100) == idOrName)
            return parameter;
    }

    return nullptr;
}

} // namespace copperhaze::test
