// The sanitizer build tests the effect's processor without the user interface, which is left
// out of it: the processor's editor is made beside the editor (plugin/CopperhazeEditor.cpp), so
// here there is none to make. Nothing this build runs opens an editor.
#include "plugin/CopperhazeProcessor.h"

juce::AudioProcessorEditor* CopperhazeProcessor::createEditor()
{
    return nullptr;
}

void CopperhazeProcessor::prepareEditorArtwork() {}
