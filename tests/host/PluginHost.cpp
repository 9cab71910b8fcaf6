/*
 * Loads the built plug-ins the way a host does, then drives their parameters, state, audio and
 * editor for the tests. A path from getBuiltPlugin goes through describe to load, which creates
 * the instance, and loadPrepared makes it ready for stereo processing. The free functions work on
 * such an instance, while EditorWindow shows its editor and must be destroyed before the instance
 * is.
 */
#include "tests/host/PluginHost.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace copperhaze::test
{

PluginHost::PluginHost()
{
    // The manager takes ownership of both format objects.
    formatManager.addFormat (new juce::VST3PluginFormat());
    formatManager.addFormat (new juce::VSTPluginFormat());
}

juce::File PluginHost::getBuiltPlugin (PluginFormat format)
{
    const bool vst3 = format == PluginFormat::vst3;
    // An environment variable that holds a path wins over the one compiled in, so the same test
    // program can run against another build.
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable (vst3 ? "COPPERHAZE_VST3" : "COPPERHAZE_VST2", {});
    return juce::File (fromEnvironment.isNotEmpty() ? fromEnvironment
                                                    : juce::String (vst3 ? COPPERHAZE_BUILT_VST3 : COPPERHAZE_BUILT_VST2));
}

juce::File PluginHost::getBuiltBinary (PluginFormat format)
{
    const auto plugin = getBuiltPlugin (format);

    // A VST2 plug-in is itself the library, and a VST3 that is a single file needs no search
    // inside a bundle either.
    if (format == PluginFormat::vst2 || ! plugin.isDirectory())
        return plugin;

#if JUCE_WINDOWS
    const juce::String architecture ("x86_64-win"), extension (".vst3");
#elif JUCE_MAC
    const juce::String architecture ("MacOS"), extension;
#else
    const juce::String architecture ("x86_64-linux"), extension (".so");
#endif

    // On Linux, Name.vst3 leads to Name.vst3/Contents/x86_64-linux/Name.so.
    return plugin.getChildFile ("Contents").getChildFile (architecture).getChildFile (plugin.getFileNameWithoutExtension() + extension);
}

juce::AudioPluginFormat* PluginHost::getFormat (PluginFormat format)
{
    // These must equal the names JUCE's formats report, where VST2 is plain "VST", unlike the
    // "VST2" that toString gives.
    const juce::String name = format == PluginFormat::vst3 ? "VST3" : "VST";

    for (auto* candidate : formatManager.getFormats())
        if (candidate->getName() == name)
            return candidate;

    return nullptr;
}

juce::OwnedArray<juce::PluginDescription> PluginHost::describe (PluginFormat format)
{
    juce::OwnedArray<juce::PluginDescription> descriptions;

    // A format that is not registered and a file without a plug-in both end in an empty list,
    // which load turns into its error text.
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

    // Channel layout and precision are settled before prepareToPlay, because the plug-in sets
    // itself up for them there.
    plugin->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    plugin->setProcessingPrecision (juce::AudioProcessor::singlePrecision);
    plugin->prepareToPlay (sampleRate, blockSize);
    return plugin;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& idOrName)
{
    for (auto* parameter : plugin.getParameters())
    {
        // Parameters without an id fall through to the name. Both are tried on one parameter
        // before the next, so the first parameter matching either way wins.
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (withId->getParameterID() == idOrName)
                return parameter;

        if (parameter->getName (100) == idOrName)
            return parameter;
    }

    return nullptr;
}

void setParameter (juce::AudioPluginInstance& plugin, const juce::String& idOrName, float normalisedValue)
{
    // Unlike a bare setValue, this also informs the parameter's listeners.
    if (auto* parameter = findParameter (plugin, idOrName))
        parameter->setValueNotifyingHost (normalisedValue);
    else
        ADD_FAILURE() << "no parameter " << idOrName;
}

juce::MemoryBlock getHostState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock bytes;
    plugin.getStateInformation (bytes);
    return bytes;
}

void setHostState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    plugin.setStateInformation (state.getData(), (int) state.getSize());
}

juce::AudioBuffer<float> processInBlocks (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                          int blockSize)
{
    // processBlock works in place, so the block needs room for the wider of the plug-in's inputs
    // and outputs. With a mono signal and a stereo plug-in it has 2 channels: the second goes in
    // silent and its output is dropped.
    const int numChannels = juce::jmax (input.getNumChannels(), plugin.getTotalNumInputChannels(),
                                        plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        // The last block may be shorter: 1000 samples at a blockSize of 512 run as 512 and then
        // 488. blockSize must be positive for start to advance.
        const int length = juce::jmin (blockSize, input.getNumSamples() - start);
        // The final true keeps the memory already allocated when the block shrinks.
        block.setSize (numChannels, length, false, false, true);
        block.clear();

        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            block.copyFrom (channel, 0, input, channel, start, length);

        // The plug-in may leave events of its own in the buffer, which must not enter the next
        // block.
        midi.clear();
        plugin.processBlock (block, midi);

        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            output.copyFrom (channel, start, block, channel, 0, length);
    }

    return output;
}

std::unique_ptr<juce::XmlElement> getProcessorState (juce::AudioPluginInstance& plugin, PluginFormat format)
{
    juce::MemoryBlock hostBytes, blob;
    plugin.getStateInformation (hostBytes);

    if (format == PluginFormat::vst3)
    {
        // JUCE's VST3 hosting keeps the component's state base64-encoded in an XML tree.
        auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostBytes.getData(), (int) hostBytes.getSize());
        auto* component = wrapper != nullptr ? wrapper->getChildByName ("IComponent") : nullptr;

        // Bytes that are no XML, a missing element and text that is not valid base64 all give
        // null.
        if (component == nullptr || ! blob.fromBase64Encoding (component->getAllSubText()))
            return {};
    }
    else
    {
        blob = hostBytes;
    }

    // Both wrappers put the processor's chunk ("VC2!", length, text) behind a bank header.
    const char magic[] = { 'V', 'C', '2', '!' };
    const auto* data = static_cast<const char*> (blob.getData());
    const auto* end = data + blob.getSize();
    // Searching for the marker avoids relying on the size of the header in front of it.
    const auto* found = std::search (data, end, magic, magic + 4);

    if (found == end)
        return {};

    // The chunk's own length field limits the text, so bytes following it do no harm.
    return juce::AudioProcessor::getXmlFromBinary (found, (int) (end - found));
}

EditorWindow::EditorWindow (juce::AudioPluginInstance& plugin, juce::Point<int> contentScreenPosition)
    : juce::DocumentWindow (plugin.getName(), juce::Colours::darkgrey, juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (false);

    if (auto* editor = plugin.createEditorIfNeeded())
    {
        // The window owns the editor from here on, and true makes it take the editor's size now
        // and whenever that changes.
        setContentOwned (editor, true);
        setResizable (editor->isResizable(), false);
    }

    // Without a window manager the window stays where it is put; the content starts below the
    // title bar.
    setTopLeftPosition (contentScreenPosition.x, contentScreenPosition.y - getTitleBarHeight());
    setVisible (true);
}

EditorWindow::~EditorWindow()
{
    // Deletes the editor while the window around it is still whole.
    clearContentComponent();
}

juce::AudioProcessorEditor* EditorWindow::getEditor() const
{
    // Null when the plug-in gave no editor, as the window then has no content.
    return dynamic_cast<juce::AudioProcessorEditor*> (getContentComponent());
}

juce::Point<int> EditorWindow::toScreen (juce::Point<int> editorPosition) const
{
    auto* editor = getEditor();
    // Without an editor the point comes back unconverted.
    return editor != nullptr ? editor->localPointToGlobal (editorPosition) : editorPosition;
}

unsigned long EditorWindow::getNativeWindow() const
{
    auto* peer = getPeer();
    // A peer exists only while the window is on the desktop; otherwise the result is 0.
    return peer != nullptr ? (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}

} // namespace copperhaze::test
