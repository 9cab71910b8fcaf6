// Whatever a user or another program leaves in the preset folder, the scan finishes, reads no
// more than it should, and changes nothing.
#include "tests/unit/presets/PresetTestSupport.h"

#if ! JUCE_WINDOWS

#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace copperhaze::test;
using cmn::PluginPresetManager;

namespace
{
namespace fs = std::filesystem;

/** Every entry under the folder (links not followed) with its type, size and time. */
std::map<std::string, std::string> snapshot (const juce::File& root)
{
    // Ordered by path, so two snapshots compare equal whatever order the directory yields its
    // entries in. The error_code overloads are used so that an entry that cannot be read does not
    // end the test with an exception.
    std::map<std::string, std::string> entries;
    std::error_code error;

    for (fs::recursive_directory_iterator it (root.getFullPathName().toStdString(),
                                              fs::directory_options::skip_permission_denied, error),
         end;
         it != end; it.increment (error))
    {
        // symlink_status describes the link itself, so a dangling link or one to a device is
        // recorded without touching its target. Only regular files get a size and time; the time
        // catches a rewrite of the same length.
        const auto status = it->symlink_status (error);
        std::string description = std::to_string ((int) status.type());

        if (fs::is_regular_file (status))
            description += " " + std::to_string (fs::file_size (it->path(), error)) + " " + std::to_string (fs::last_write_time (it->path(), error).time_since_epoch().count());

        entries[it->path().string()] = description;
    }

    return entries;
}

bool hasParameterValues (const juce::XmlElement& preset)
{
    for (auto* id : { "in_level", "bypass", "out_level", "warmth", "drive", "extra_heat", "level" })
        if (preset.hasAttribute (id))
            return true;

    return false;
}
}

// A test puts its files in the folder first and then calls scan(), which replaces manager;
// expectListedWithoutValues() looks up the result there and so needs a scan before it.
class PresetFolderSafety : public PresetFolderFixture
{
protected:
    /** Refreshes a preset manager over the prepared folder and checks that nothing anywhere
        under the home folder changed. */
    const juce::XmlElement& scan()
    {
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        // Must come before the manager is made, because its construction starts the scan. The
        // second snapshot waits for the list, or it could be taken while the background read is
        // still running.
        const auto before = snapshot (home);

        manager = std::make_unique<PluginPresetManager> (processor);

        waitForPresetList (*manager);

        EXPECT_EQ (snapshot (home), before) << "nothing is written or removed";
        return manager->getPresetTree();
    }

    void expectListedWithoutValues (const juce::File& file)
    {
        // A failed ASSERT leaves only this helper, so a loop over several files goes on to the
        // next one. The uid comes from the path because nothing was taken from the file.
        const auto* preset = findByFile (manager->getPresetTree(), file);
        ASSERT_NE (preset, nullptr) << file.getFileName();
        EXPECT_FALSE (hasParameterValues (*preset)) << file.getFileName();
        EXPECT_EQ (preset->getStringAttribute ("uid"), cmn::makePresetUid (file.getFullPathName()));
    }

    std::unique_ptr<PluginPresetManager> manager;
};

TEST_F (PresetFolderSafety, DoctypesNeverReachOtherFilesOrDevices)
{
    const auto secret = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("secret.txt");
    ASSERT_TRUE (secret.replaceWithText ("TOP-SECRET"));

    // Two files point the parser at an endless device, two aim at the secret by absolute and
    // relative path, and the last defines an entity that doubles itself at each expansion.
    // file-entity also carries a plain drive of 0.5, yet is expected without values: the doctype
    // rules out the whole file, not just the entity.
    const std::vector<std::pair<juce::String, juce::String>> files {
        { "device-entity.cz_preset", "<!DOCTYPE P [<!ENTITY z SYSTEM \"/dev/zero\">]><P drive=\"&z;\"/>" },
        { "device-dtd.cz_preset", "<!DOCTYPE P SYSTEM \"/dev/urandom\"><P drive=\"&x;\"/>" },
        { "file-entity.cz_preset", "<?xml version=\"1.0\"?><!DOCTYPE P [<!ENTITY s SYSTEM \"" + secret.getFullPathName() + "\">]><P drive=\"0.5\" preset_name=\"&s;\"/>" },
        { "relative-dtd.cz_preset", "<!DOCTYPE P SYSTEM \"../../../../../secret.txt\"><P preset_name=\"&s;\"/>" },
        { "self-reference.cz_preset", "<!DOCTYPE P [<!ENTITY a \"&a;&a;\">]><P preset_name=\"&a;\"/>" },
    };

    for (const auto& [name, text] : files)
        write (name, text);

    const auto& tree = scan();

    for (const auto& [name, text] : files)
        expectListedWithoutValues (folder.getChildFile (name));

    for (auto* preset : presetsOf (tree))
        EXPECT_FALSE (preset->toString().contains ("TOP-SECRET"));
}

TEST_F (PresetFolderSafety, SpecialFilesAreListedButNeverOpenedForReading)
{
    // Opening a FIFO to read blocks until someone opens it for writing, which no one does here, so
    // the scan would hang.
    const auto fifo = folder.getChildFile ("fifo.cz_preset");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    const auto device = folder.getChildFile ("device.cz_preset");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (device, true));

    const auto dangling = folder.getChildFile ("gone.cz_preset");
    ASSERT_TRUE (folder.getChildFile ("nowhere").createSymbolicLink (dangling, true));

    // Larger than any preset, though well-formed.
    const auto big = write ("big.cz_preset", "<P drive=\"0.1\" pad=\"" + juce::String::repeatedString ("x", 2 << 20) + "\"/>");

    juce::MemoryBlock junk (4096);
    juce::Random random (1);
    for (size_t i = 0; i < junk.getSize(); ++i)
        junk[i] = (char) random.nextInt (256);
    const auto binary = folder.getChildFile ("binary.cz_preset");
    ASSERT_TRUE (binary.replaceWithData (junk.getData(), junk.getSize()));

    scan();

    // big is well-formed with a drive of 0.1, and its pad alone is 2 << 20 = 2,097,152 characters,
    // so an entry without values shows that its size kept it from being read.
    for (const auto& file : { fifo, device, dangling, big, binary })
        expectListedWithoutValues (file);
}

TEST_F (PresetFolderSafety, AnUnreadableFileIsListedWithoutValues)
{
    const auto locked = writePreset ("locked.cz_preset");
    ASSERT_EQ (chmod (locked.getFullPathName().toRawUTF8(), 0), 0);

    const auto& tree = scan();
    const auto* preset = findByFile (tree, locked);
    ASSERT_NE (preset, nullptr);

    // The superuser can read it anyway; anyone else gets an empty preset.
    if (geteuid() != 0)
        EXPECT_FALSE (hasParameterValues (*preset));

    chmod (locked.getFullPathName().toRawUTF8(), 0600);
}

TEST_F (PresetFolderSafety, LinkedFoldersAreEnteredOnceAndLoopsEnd)
{
    writePreset ("Sub/a.cz_preset");
    // The file the call is made on is the target and the argument is the link: up leads back to
    // the preset folder, self to Sub, and Again is a second way into Sub.
    ASSERT_TRUE (folder.createSymbolicLink (folder.getChildFile ("Sub/up"), true));
    ASSERT_TRUE (folder.getChildFile ("Sub").createSymbolicLink (folder.getChildFile ("Sub/self"), true));
    ASSERT_TRUE (folder.getChildFile ("Sub").createSymbolicLink (folder.getChildFile ("Again"), true));

    // A linked folder from outside is scanned like any other.
    const auto outside = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Shared");
    ASSERT_TRUE (outside.getChildFile ("b.cz_preset").create().wasOk());
    ASSERT_TRUE (outside.createSymbolicLink (folder.getChildFile ("Linked"), true));

    const auto& tree = scan();

    // "Again" is listed first and so is the one entry of that folder; "Sub" itself is skipped.
    EXPECT_EQ (tagsOf (tree), juce::StringArray ({ "preset1", "Again", "Linked" }));
    EXPECT_EQ (tagsOf (*tree.getChildByName ("Again")), juce::StringArray ("preset2"));
    // The default preset, a and b. If folders already entered were not skipped, a would be listed
    // again through Sub, up and self.
    EXPECT_EQ (presetsOf (tree).size(), 3u);
}

TEST_F (PresetFolderSafety, DeepFoldersStopAtTheDepthCap)
{
    juce::String path;

    for (int level = 1; level <= 40; ++level)
    {
        path += "d" + juce::String (level) + "/";
        writePreset (path + "p.cz_preset");
    }

    const auto& tree = scan();
    // One preset lies at each level, so the default preset plus one per allowed level remain. The
    // 40 levels have to exceed the cap for this to prove anything.
    EXPECT_EQ ((int) presetsOf (tree).size(), 1 + PluginPresetManager::maxFolderDepth);
}

TEST_F (PresetFolderSafety, OrdinaryEncodingsStillRead)
{
    const juce::String name (juce::CharPointer_UTF8 ("W\xc3\xa4rme"));
    const auto text = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><P drive=\"0.25\" preset_name=\"" + name + "\"/>";
    juce::MemoryOutputStream utf16;
    // FF FE is the little-endian byte order mark, matching writeShort, which writes the low byte
    // first. One 16-bit unit per character is enough because the text has none above U+FFFF.
    utf16.writeByte ((char) 0xff);
    utf16.writeByte ((char) 0xfe);
    for (auto c : text)
        utf16.writeShort ((short) c);

    const auto file = folder.getChildFile ("utf16.cz_preset");
    ASSERT_TRUE (file.replaceWithData (utf16.getData(), utf16.getDataSize()));
    const auto bom = folder.getChildFile ("bom.cz_preset");
    const char bomText[] = "\xef\xbb\xbf<P drive=\"0.5\"/>";
    ASSERT_TRUE (bom.replaceWithData (bomText, sizeof (bomText) - 1));

    // A file saved by an editor in a Western code page rather than UTF-8.
    const auto latin1 = folder.getChildFile ("latin1.cz_preset");
    // E4 is the a-umlaut in Latin-1, but followed by r it is not valid UTF-8, so the reader has to
    // fall back to the older encoding to get the same name.
    const char latin1Text[] = "<P drive=\"0.75\" preset_name=\"W\xe4rme\"/>";
    ASSERT_TRUE (latin1.replaceWithData (latin1Text, sizeof (latin1Text) - 1));

    const auto& tree = scan();
    EXPECT_EQ (findByFile (tree, latin1)->getStringAttribute ("drive"), "0.75");
    EXPECT_EQ (findByFile (tree, latin1)->getStringAttribute ("preset_name"), name);
    EXPECT_EQ (findByFile (tree, file)->getStringAttribute ("drive"), "0.25");
    EXPECT_EQ (findByFile (tree, file)->getStringAttribute ("preset_name"), name);
    EXPECT_EQ (findByFile (tree, bom)->getStringAttribute ("drive"), "0.5");
}

#endif
