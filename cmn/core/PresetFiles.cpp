#include "cmn/core/PresetFiles.h"
#include "cmn/core/PluginConfig.h"
#include "cmn/core/SafeXml.h"
#include "platform/RegularFile.h"

#include <juce_cryptography/juce_cryptography.h>

#include <filesystem>

namespace cmn
{

juce::String makePresetUid (const juce::String& text)
{
    const auto salted = text + "_keytwist";
    const auto hex = juce::MD5 (salted.toUTF8()).toHexString().toUpperCase();

    return "{" + hex.substring (0, 8) + "-" + hex.substring (8, 12) + "-" + hex.substring (12, 16) + "-" + hex.substring (16, 20) + "-" + hex.substring (20, 32) + "}";
}

/** An empty path, or the root of a Linux file system, is what JUCE answers when HOME or the
    XDG setting names no such folder: no place for user files. */
static bool isUsableUserFolder (const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    return path.isNotEmpty() && path != "/";
}

static juce::File getDocumentsFolderOrFallback()
{
    // On Windows this is the shell's documents folder (CSIDL_PERSONAL); on Linux the XDG
    // documents folder, else ~/Documents.
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    if (isUsableUserFolder (documents))
        return documents;

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    if (! isUsableUserFolder (home))
        return {};

    return home.getChildFile ("Documents");
}

juce::File getDefaultPresetFolder()
{
    const auto base = getDocumentsFolderOrFallback();

    if (base == juce::File())
        return {};

    return base.getChildFile (makeSafeFileName (makerFolderName) + "/Plugin_Presets/" + makeSafeFileName (pluginDisplayNameText));
}

bool readPresetFileText (const juce::File& file, juce::String& text)
{
    juce::MemoryBlock data;

    if (file.getFullPathName().isEmpty() || ! platform::readRegularFile (file, maxPresetFileSize, data))
        return false;

    // JUCE's decoder may look at the byte after the text (a file that is only a byte-order
    // mark): a zero ends it, outside the text.
    const auto size = data.getSize();
    data.ensureSize (size + 1, true);
    text = juce::String::createStringFromData (data.getData(), (int) size);
    return true;
}

bool loadPresetFile (const juce::File& file, juce::XmlElement& target)
{
    juce::String text;

    if (! readPresetFileText (file, text))
        return false;

    auto element = parseXmlSafely (text);

    if (element == nullptr)
        return false;

    target = *element;
    return true;
}

juce::String getRealFolderPath (const juce::File& folder)
{
    if (folder.getFullPathName().isEmpty())
        return {};

    // UTF-8 both ways: the standard library converts to and from the system's own encoding of
    // file names (UTF-16 on Windows).
    std::error_code error;
    const auto real = std::filesystem::canonical (std::filesystem::u8path (folder.getFullPathName().toStdString()), error);

    if (error)
        return {};

    return juce::String::fromUTF8 (real.u8string().c_str());
}

} // namespace cmn
