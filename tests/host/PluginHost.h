#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace copperhaze::test
{

enum class PluginFormat { vst3, vst2 };

inline const char* toString (PluginFormat format)   { return format == PluginFormat::vst3 ? "VST3" : "VST2"; }

/** Loads the built plug-ins through JUCE's hosting, as a DAW would. */
class PluginHost
{
public:
    PluginHost();

    /** The built plug-in of that format (from the paths the build passes to the tests). */
    static juce::File getBuiltPlugin (PluginFormat format);

    /** The plug-in's description as the format reports it; empty on failure. */
    juce::OwnedArray<juce::PluginDescription> describe (PluginFormat format);

    /** A new instance of the built plug-in, or null with the error in errorMessage. */
    std::unique_ptr<juce::AudioPluginInstance> load (PluginFormat format, double sampleRate, int blockSize,
                                                     juce::String& errorMessage);

    /** Loads and prepares a stereo instance, failing the current test when it cannot. */
    std::unique_ptr<juce::AudioPluginInstance> loadPrepared (PluginFormat format, double sampleRate, int blockSize);

    juce::AudioPluginFormat* getFormat (PluginFormat format);

private:
    juce::AudioPluginFormatManager formatManager;
};

/** Finds a host parameter by its id (VST3) or its name. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& idOrName);

} // namespace copperhaze::test
