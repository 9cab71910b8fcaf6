#include "cmn/core/PresetFiles.h"
#include "cmn/core/PluginConfig.h"
#include "cmn/core/SafeXml.h"
#include "platform/SpecialFolders.h"

#include <juce_cryptography/juce_cryptography.h>

#include <filesystem>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace cmn
{

juce::String makePresetUid (const juce::String& text)
{
    const auto salted = text + "_keytwist";
    const auto hex = juce::MD5 (salted.toUTF8()).toHexString().toUpperCase();

    return "{" + hex.substring (0, 8) + "-" + hex.substring (8, 12) + "-" + hex.substring (12, 16)
         + "-" + hex.substring (16, 20) + "-" + hex.substring (20, 32) + "}";
}

static juce::File getDocumentsFolderOrFallback()
{
    auto documents = platform::getUserDocumentsFolder();

    if (documents != juce::File())
        return documents;

    auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    if (home.getFullPathName().isEmpty() || home == juce::File ("/"))
        return {};

    return home.getChildFile ("Documents");
}

juce::File getDefaultPresetFolder()
{
    const auto base = getDocumentsFolderOrFallback();

    if (base == juce::File())
        return {};

    return base.getChildFile (makeSafeFileName (makerFolderName) + "/Plugin_Presets/"
                              + makeSafeFileName (pluginDisplayNameText));
}

//==============================================================================
static std::filesystem::path toFileSystemPath (const juce::File& file)
{
   #if JUCE_WINDOWS
    return std::filesystem::path (file.getFullPathName().toWideCharPointer());
   #else
    return std::filesystem::path (file.getFullPathName().toStdString());
   #endif
}

#if JUCE_WINDOWS
static bool readRegularFile (const juce::File& file, juce::MemoryBlock& data)
{
    std::error_code error;
    const auto path = toFileSystemPath (file);

    if (! std::filesystem::is_regular_file (path, error)
         || std::filesystem::file_size (path, error) > (std::uintmax_t) maxPresetFileSize || error)
        return false;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return false;

    // The size is checked again while reading, in case the file grew in between.
    const auto bytesRead = in.readIntoMemoryBlock (data, (ssize_t) maxPresetFileSize + 1);
    return bytesRead <= (size_t) maxPresetFileSize;
}
#else
static bool readRegularFile (const juce::File& file, juce::MemoryBlock& data)
{
    const auto* path = file.getFullPathName().toRawUTF8();
    struct stat info {};

    // Looked at before opening, so that no device is ever opened; then checked again on the
    // open descriptor, in case the entry was replaced in between. O_NONBLOCK keeps a FIFO from
    // stalling the open.
    if (::stat (path, &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size > maxPresetFileSize)
        return false;

    const int fd = ::open (path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (fd < 0)
        return false;

    bool ok = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_size <= maxPresetFileSize;
    size_t total = 0;

    if (ok)
    {
        data.setSize ((size_t) maxPresetFileSize + 1);

        for (;;)
        {
            const auto n = ::read (fd, static_cast<char*> (data.getData()) + total, data.getSize() - total);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
            {
                ok = n == 0;
                break;
            }

            total += (size_t) n;

            if (total > (size_t) maxPresetFileSize)
            {
                ok = false;
                break;
            }
        }
    }

    ::close (fd);
    data.setSize (ok ? total : 0);
    return ok;
}
#endif

bool readPresetFileText (const juce::File& file, juce::String& text)
{
    juce::MemoryBlock data;

    if (file.getFullPathName().isEmpty() || ! readRegularFile (file, data))
        return false;

    text = juce::String::createStringFromData (data.getData(), (int) data.getSize());
    return true;
}

bool loadPresetFile (const juce::File& file, juce::XmlElement& target)
{
    juce::String text;

    if (! readPresetFileText (file, text))
        return false;

    auto element = parseXmlSafely (text);

    if (element == nullptr)
        return false;

    target = *element;
    return true;
}

juce::String getRealFolderPath (const juce::File& folder)
{
    if (folder.getFullPathName().isEmpty())
        return {};

    std::error_code error;
    const auto real = std::filesystem::canonical (toFileSystemPath (folder), error);

    if (error)
        return {};

   #if JUCE_WINDOWS
    return juce::String (real.wstring().c_str());
   #else
    return juce::String (juce::CharPointer_UTF8 (real.string().c_str()));
   #endif
}

} // namespace cmn
