#include "cmn/core/PluginConfig.h"
#include "platform/ConfigFolder.h"

namespace cmn
{

juce::String makeSafeFileName (const juce::String& name)
{
    return name.removeCharacters ("\"#@,;:<>*^|?\\/").replaceCharacter (' ', '_');
}

juce::PropertiesFile::Options makePluginConfigOptions (const juce::String& nameSuffix,
                                                      const juce::String& fileSuffix)
{
    juce::PropertiesFile::Options options;
    options.applicationName = makeSafeFileName (pluginDisplayNameText) + nameSuffix;
    options.filenameSuffix = fileSuffix.startsWith (".") ? fileSuffix : "." + fileSuffix;
    options.folderName = platform::getConfigFolderName (makerFolderName);
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

} // namespace cmn
