#include "cmn/core/PluginConfig.h"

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
   #if JUCE_LINUX || JUCE_BSD
    // JUCE would put the maker folder straight into the home folder; like on the other systems
    // it belongs in the user's application-data folder (~/.config or $XDG_CONFIG_HOME).
    options.folderName = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                             .getChildFile (makerFolderName).getFullPathName();
   #else
    options.folderName = makerFolderName;
   #endif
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
