#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include "tests/common/MessageLoop.h"
#include "tests/common/NoiseMaker.h"
#include "tests/common/Screenshot.h"

#include <functional>
#include <string>

namespace copperhaze::test
{

enum class PluginFormat
{
    vst3,
    vst2
};

/** The host settings most tests play the plug-ins at. */
inline constexpr double sampleRate = 48000.0;
inline constexpr int blockSize = 512;

inline const char* toString (PluginFormat format) { return format == PluginFormat::vst3 ? "VST3" : "VST2"; }

/** Names the instances of a test run for both formats after the format. */
inline std::string formatTestName (const testing::TestParamInfo<PluginFormat>& param)
{
    return toString (param.param);
}

/** Loads the built plug-ins through JUCE's hosting, as a DAW would. */
class PluginHost
{
public:
    PluginHost();

    /** The built plug-in of that format (from the paths the build passes to the tests). */
    static juce::File getBuiltPlugin (PluginFormat format);

    /** The loadable library of the built plug-in: the VST2 library itself, or the module binary
        inside the VST3 bundle. */
    static juce::File getBuiltBinary (PluginFormat format);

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

/** Sets a parameter, found by name, to a normalised value as a host's automation would; fails
    the current test when there is no such parameter. */
void setParameter (juce::AudioPluginInstance& plugin, const juce::String& idOrName, float normalisedValue);

/** The plug-in's state as a host stores it. */
juce::MemoryBlock getHostState (juce::AudioPluginInstance& plugin);

/** Hands a stored state back to the plug-in as a host does. */
void setHostState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state);

/** Runs the host's message loop for a while, so that what the plug-ins posted to it (their
    asynchronous updates, through the VST3 run loop) is delivered. */
inline void pumpMessages (int milliseconds) { pumpMessagesFor (milliseconds); }

/** Runs the signal through the plug-in in consecutive blocks of at most blockSize samples and
    returns the output, as long as the input. */
juce::AudioBuffer<float> processInBlocks (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                          int blockSize);

/** The processor's own state tree (the element "state" of the chunk inside what the host
    stores), read from the plug-in's getStateInformation as the host receives it; null when the
    host's bytes hold no readable chunk. */
std::unique_ptr<juce::XmlElement> getProcessorState (juce::AudioPluginInstance& plugin, PluginFormat format);

/** A top-level window holding a plug-in's editor, as a DAW opens it: the host asks the
    instance for its editor (createEditorIfNeeded), puts it into a window of its own and shows
    it; the window follows the size the editor asks for. Deleting the window closes the editor
    (the host-side editor is deleted, which tells the plug-in to delete its own). */
class EditorWindow : public juce::DocumentWindow
{
public:
    /** Opens the plug-in's editor in a window whose content starts at the given screen
        position; getEditor is null when the plug-in gave no editor. */
    EditorWindow (juce::AudioPluginInstance& plugin, juce::Point<int> contentScreenPosition = { 40, 60 });
    ~EditorWindow() override;

    juce::AudioProcessorEditor* getEditor() const;

    /** The editor's point (in editor pixels) on the screen. */
    juce::Point<int> toScreen (juce::Point<int> editorPosition) const;

    /** The X window of this window (its peer), where the plug-in's window is embedded. */
    unsigned long getNativeWindow() const;

    void closeButtonPressed() override {}

    JUCE_DECLARE_NON_COPYABLE (EditorWindow)
};

} // namespace copperhaze::test
