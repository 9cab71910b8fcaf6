#include "platform/ConfigFolder.h"

namespace platform
{

juce::String getConfigFolderName (const juce::String& makerFolder)
{
    // JUCE would put a relative folder name straight into the home folder; the user's
    // application-data folder here is ~/.config (or $XDG_CONFIG_HOME), so the name is absolute.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (makerFolder)
        .getFullPathName();
}

} // namespace platform
