#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace cmn
{

/** The display name of this product, shown by hosts and used for its files and folders. */
inline const char* const pluginDisplayNameText = "Verkano-CopperhazeEx";

/** The maker's folder name under the user's application-data and documents folders. */
inline const char* const makerFolderName = "Verkano";

/** Removes the characters that are unsafe in file names, folder names and XML tags
    ( " # @ , ; : < > * ^ | ? \ / ) and turns blanks into underscores. */
juce::String makeSafeFileName (const juce::String& name);

/** Options of the per-user configuration file, which lives in the maker's folder beside the
    maker's other products: the sanitised display name plus nameSuffix, with fileSuffix. */
juce::PropertiesFile::Options makePluginConfigOptions (const juce::String& nameSuffix,
                                                       const juce::String& fileSuffix);

/** Opens the configuration files that properties was given the options of (the user's file and
    JUCE's all-users file) and returns the user's file. The all-users file stays the user file's
    fallback only when it is a file of its own. */
juce::PropertiesFile* openUserConfigFile (juce::ApplicationProperties& properties);

} // namespace cmn
