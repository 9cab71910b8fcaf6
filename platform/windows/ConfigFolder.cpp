#include "platform/ConfigFolder.h"

namespace platform
{

juce::String getConfigFolderName (const juce::String& makerFolder)
{
    // JUCE places a relative folder name in the application-data folder (and the all-users file
    // in the common one).
    return makerFolder;
}

} // namespace platform
