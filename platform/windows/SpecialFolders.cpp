/*
 * Asks the shell for the documents folder without creating it; a failed lookup gives an empty
 * File.
 */
#include "platform/SpecialFolders.h"

#include <windows.h>
#include <shlobj.h>

namespace platform
{

juce::File getUserDocumentsFolder()
{
    WCHAR path[MAX_PATH + 1] = {};

    if (! SHGetSpecialFolderPathW (nullptr, path, CSIDL_PERSONAL, FALSE))
        return {};

    return juce::File (juce::String (path));
}

} // namespace platform
