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

juce::PropertiesFile* openUserConfigFile (juce::ApplicationProperties& properties)
{
    auto* user = properties.getUserSettings();
    const auto* common = properties.getCommonSettings (false);

    // Where the system has no all-users folder of its own (Linux, where the maker folder is an
    // absolute path), JUCE opens the user's own file a second time as the fallback. That copy
    // is never updated, so a value removed from the user's file would still be answered from
    // it: the user's file gets no fallback there. The copy is never changed, so never saved.
    if (user != nullptr && common != nullptr && common->getFile() == user->getFile())
        user->setFallbackPropertySet (nullptr);

    return user;
}

} // namespace cmn
