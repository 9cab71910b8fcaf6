#include "cmn/core/PresetFiles.h"
#include "cmn/core/PluginConfig.h"
#include "platform/SpecialFolders.h"

#include <juce_cryptography/juce_cryptography.h>

namespace cmn
{

juce::String makePresetUid (const juce::String& text)
{
    const auto salted = text + "_keytwist";
    const auto hex = juce::MD5 (salted.toUTF8()).toHexString().toUpperCase();

    return "{" + hex.substring (0, 8) + "-" + hex.substring (8, 12) + "-" + hex.substring (12, 16)
         + "-" + hex.substring (16, 20) + "-" + hex.substring (20, 32) + "}";
}

static juce::File getDocumentsFolderOrFallback()
{
    auto documents = platform::getUserDocumentsFolder();

    if (documents != juce::File())
        return documents;

    auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    if (home.getFullPathName().isEmpty() || home == juce::File ("/"))
        return {};

    return home.getChildFile ("Documents");
}

juce::File getDefaultPresetFolder()
{
    const auto base = getDocumentsFolderOrFallback();

    if (base == juce::File())
        return {};

    return base.getChildFile (makeSafeFileName (makerFolderName) + "/Plugin_Presets/"
                              + makeSafeFileName (pluginDisplayNameText));
}

} // namespace cmn
