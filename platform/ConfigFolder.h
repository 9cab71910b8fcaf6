#pragma once

#include <juce_core/juce_core.h>

namespace platform
{

/** The folder name to give JUCE's PropertiesFile::Options so that the maker's folder of
    configuration files lands in the user's application-data folder, beside the maker's other
    products. */
juce::String getConfigFolderName (const juce::String& makerFolder);

} // namespace platform
