#include "platform/RegularFile.h"

#include <filesystem>

namespace platform
{

bool readRegularFile (const juce::File& file, juce::int64 maxSize, juce::MemoryBlock& data)
{
    data.reset();

    std::error_code error;
    const std::filesystem::path path (file.getFullPathName().toWideCharPointer());

    if (maxSize < 0 || ! std::filesystem::is_regular_file (path, error) || std::filesystem::file_size (path, error) > (std::uintmax_t) maxSize || error)
        return false;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return false;

    // The size is checked again while reading, in case the file grew in between.
    const auto bytesRead = in.readIntoMemoryBlock (data, (ssize_t) maxSize + 1);

    if (bytesRead > (size_t) maxSize)
    {
        data.reset();
        return false;
    }

    return true;
}

} // namespace platform
