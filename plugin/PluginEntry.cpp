#include "plugin/CopperhazeProcessor.h"

// Called by the VST2 and VST3 wrappers and by the standalone host.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new CopperhazeProcessor();
    processor->prepareEditorArtwork();
    return processor;
}
