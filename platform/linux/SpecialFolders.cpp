#include "platform/SpecialFolders.h"

namespace platform
{

juce::File getUserDocumentsFolder()
{
    // JUCE follows the XDG user-dirs setting and falls back to ~/Documents; when even HOME is
    // unknown it answers an empty or root path, which is no place for user files.
    auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    if (documents.getFullPathName().isEmpty() || documents == juce::File ("/"))
        return {};

    return documents;
}

} // namespace platform
