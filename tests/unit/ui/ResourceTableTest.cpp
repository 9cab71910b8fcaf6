// The embedded table against the files it is generated from, and the lookups on absent ids.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <climits>
#include <set>

#include "cmn/ui/BinResManager.h"
#include "tools/restable/resource_table.h"

namespace
{
juce::File resourcesFolder()
{
    // The source folder comes from the build: __FILE__ may be relative under a compiler cache.
    juce::String path (COPPERHAZE_SOURCE_DIR);
#if JUCE_WINDOWS
    // A path such as /src becomes Z:/src, while one that already names a drive is left as it is.
    if (path.startsWithChar ('/'))
        path = "Z:" + path; // Wine shows the build machine's / as drive Z:
#endif
    return juce::File (path).getChildFile ("resources");
}

struct ManifestEntry
{
    int id;
    juce::File file;
    // True when the manifest gives the storage as zlib; any other value counts as raw.
    bool packed;
};

std::vector<ManifestEntry> readManifest()
{
    std::vector<ManifestEntry> entries;
    const auto manifest = juce::JSON::parse (resourcesFolder().getChildFile ("resources.json"));

    // A manifest that is absent or does not parse gives no array here, and so an empty list rather
    // than an error. The size check in the test of the delivered bytes catches that.
    if (auto* list = manifest["resources"].getArray())
        for (const auto& item : *list)
            entries.push_back ({ (int) item["id"], resourcesFolder().getChildFile (item["file"].toString()),
                                 item["storage"].toString() == "zlib" });
    return entries;
}

// Unpacks without BinResManager, so the stored bytes are checked apart from the code that normally
// reads them.
juce::MemoryBlock inflate (const void* data, int size)
{
    juce::MemoryInputStream in (data, (size_t) size, false);
    juce::GZIPDecompressorInputStream unzip (in);
    juce::MemoryBlock out;
    // The output stream may make the block larger than what it has written and trims it when
    // destroyed. As a temporary it is gone at the end of this statement, so the block has its
    // exact size when returned. The -1 reads to the end of the input.
    juce::MemoryOutputStream (out, false).writeFromInputStream (unzip, -1);
    return out;
}

// The ids 1 to 9 and 64000 to 64038 without the gap 64002 to 64007: 9 + 39 - 6 = 42 ids. A
// resource added or removed has to be changed here too, and in the list of named ids at the end.
std::set<int> requiredIds()
{
    std::set<int> ids;
    for (int id = 1; id <= 9; ++id)
        ids.insert (id);
    for (int id = 64000; id <= 64038; ++id)
        if (id < 64002 || id > 64007)
            ids.insert (id);
    return ids;
}
}

TEST (ResourceTable, holdsExactlyTheIdsThePlugInReads)
{
    // Collected into a set, so the order of the table does not matter; a missing id fails the
    // comparison just as an extra one does.
    std::set<int> ids;

    for (int i = 0; i < cmn::getNumResources(); ++i)
        ids.insert (cmn::getResourceTable()[i].id);

    EXPECT_EQ (ids, requiredIds());
}

TEST (ResourceTable, everyEntryDeliversTheBytesOfItsSourceFile)
{
    const auto manifest = readManifest();
    // Also keeps an unreadable manifest from passing, since the loop below would then run zero
    // times.
    ASSERT_EQ (manifest.size(), requiredIds().size());

    for (const auto& entry : manifest)
    {
        SCOPED_TRACE ("resource " + std::to_string (entry.id));
        juce::MemoryBlock original;
        ASSERT_TRUE (entry.file.loadFileAsData (original));

        const int unpacked = cmn::BinResManager::getUnpackedSize (entry.id);
        const int packed = cmn::BinResManager::getPackedSize (entry.id);
        const auto* stored = static_cast<const juce::uint8*> (cmn::BinResManager::getResourceData (entry.id));
        // Stops the test before the stored bytes are read through a null pointer.
        ASSERT_NE (stored, nullptr);
        EXPECT_EQ (unpacked, (int) original.getSize());

        if (entry.packed)
        {
            // A packed entry is one zlib stream with the 0x78 0x5E header that is smaller than
            // its content (equal sizes would read as raw).
            EXPECT_LT (packed, unpacked);
            EXPECT_EQ (stored[0], 0x78);
            EXPECT_EQ (stored[1], 0x5e);
            EXPECT_EQ (inflate (stored, packed), original);
        }
        else
        {
            EXPECT_EQ (packed, unpacked);
            EXPECT_EQ (juce::MemoryBlock (stored, (size_t) packed), original);
        }

        // The destination starts larger than the content and must end at exactly its size.
        juce::MemoryBlock destination (original.getSize() + 4096, true);
        ASSERT_TRUE (cmn::BinResManager::getResource (entry.id, destination));
        EXPECT_EQ (destination, original);
    }
}

TEST (ResourceTable, pngsAreStoredRawSvgsAndFontsPacked)
{
    for (const auto& entry : readManifest())
    {
        SCOPED_TRACE ("resource " + std::to_string (entry.id));
        const auto extension = entry.file.getFileExtension();
        const bool raw = cmn::BinResManager::getPackedSize (entry.id) == cmn::BinResManager::getUnpackedSize (entry.id);
        // Checks both directions: a PNG that was packed fails, and so does any other file type
        // that was stored raw.
        EXPECT_EQ (raw, extension == ".png");
    }
}

TEST (ResourceTable, theSecondFolderIconIsTheFirstByteForByte)
{
    juce::MemoryBlock first, second;
    // Compares what the two ids deliver, so it holds whether or not the table shares one copy
    // between them.
    ASSERT_TRUE (cmn::BinResManager::getResource (64024, first));
    ASSERT_TRUE (cmn::BinResManager::getResource (64025, second));
    EXPECT_EQ (first, second);
}

TEST (ResourceTable, absentIdsAnswerNothingAndLeaveTheDestinationAlone)
{
    // The ids sit at the edges: 0 and 10 around the low range, 63999 and 64039 around the high
    // one, 64002 to 64007 in the gap. INT_MIN and INT_MAX would trip a lookup that compares ids by
    // subtracting them.
    for (int id : { 0, 10, 63999, 64002, 64003, 64004, 64005, 64006, 64007, 64039, -1, INT_MIN, INT_MAX })
    {
        SCOPED_TRACE ("id " + std::to_string (id));
        EXPECT_EQ (cmn::BinResManager::getPackedSize (id), -1);
        EXPECT_EQ (cmn::BinResManager::getUnpackedSize (id), -1);
        EXPECT_EQ (cmn::BinResManager::getResourceData (id), nullptr);

        // Filled beforehand, so a lookup that clears or resizes the destination before it knows
        // the id is noticed.
        juce::MemoryBlock destination ("keep", 4);
        EXPECT_FALSE (cmn::BinResManager::getResource (id, destination));
        EXPECT_EQ (destination, juce::MemoryBlock ("keep", 4));

        EXPECT_FALSE (cmn::BinResManager::getImage (id).isValid());
        EXPECT_EQ (cmn::BinResManager::getTypeface (id), nullptr);
        EXPECT_EQ (cmn::BinResManager::getDrawable (id), nullptr);
        EXPECT_EQ (cmn::BinResManager::getDrawableWithOpacity (id, 0.5f), nullptr);
    }
}

//==============================================================================
class Unpack : public testing::Test
{
protected:
    void SetUp() override
    {
        // The text comes to 48890 bytes: 5000 times the 6 characters of " tube " plus 18890
        // digits. It repeats enough to compress well yet changes throughout, so misplaced output
        // would differ.
        for (int i = 0; i < 5000; ++i)
        {
            const auto text = juce::String (i) + " tube ";
            content.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
        }

        // The compressor is declared after the stream it writes to and is therefore destroyed
        // first. The stream then trims packed to its final size as SetUp ends, before a test body
        // reads it.
        juce::MemoryOutputStream out (packed, false);
        juce::GZIPCompressorOutputStream zip (out, 6); // zlib format
        zip.write (content.getData(), content.getSize());
        zip.flush();
    }

    // An int because unpack takes its sizes as int.
    int size() const { return (int) content.getSize(); }

    juce::MemoryBlock content, packed;
};

TEST_F (Unpack, aWholeStreamGivesExactlyTheUnpackedSize)
{
    // Twice the needed size, so the call has to shrink the block to the content as well as fill
    // it.
    juce::MemoryBlock destination (content.getSize() * 2, true);
    ASSERT_TRUE (cmn::BinResManager::unpack (packed.getData(), (int) packed.getSize(), size(), destination));
    EXPECT_EQ (destination, content);
}

TEST_F (Unpack, aStreamThatEndsEarlyFailsAndKeepsOnlyWhatCameOut)
{
    // One byte cuts into the zlib header, two leave it with no data, and the others end further
    // in. The last cut takes 6 bytes because a zlib stream closes with a 4 byte checksum: losing
    // that alone could still let the whole content out.
    for (int cut : { 1, 2, 40, (int) packed.getSize() / 2, (int) packed.getSize() - 6 })
    {
        SCOPED_TRACE ("stored bytes " + std::to_string (cut));
        juce::MemoryBlock destination (content.getSize() * 2, true);
        EXPECT_FALSE (cmn::BinResManager::unpack (packed.getData(), cut, size(), destination));
        EXPECT_LT ((int) destination.getSize(), size());
        // What did come out has to be a true beginning of the content, with no filler after it.
        EXPECT_EQ (0, memcmp (destination.getData(), content.getData(), destination.getSize()));
    }
}

TEST_F (Unpack, aStreamShorterThanTheClaimedSizeFails)
{
    // Starts empty, so the call has to make the room itself. The stream ends at 48890 bytes where
    // 48891 are claimed: the call fails, yet the destination keeps all that came out.
    juce::MemoryBlock destination;
    EXPECT_FALSE (cmn::BinResManager::unpack (packed.getData(), (int) packed.getSize(), size() + 1, destination));
    EXPECT_EQ (destination, content);
}

TEST_F (Unpack, garbageFails)
{
    juce::MemoryBlock garbage (packed);
    // The low four bits of the first zlib byte give the method and must be 8 for deflate. 0x12 has
    // 2 there, so the header is already refused.
    static_cast<char*> (garbage.getData())[0] = 0x12;
    juce::MemoryBlock destination;
    EXPECT_FALSE (cmn::BinResManager::unpack (garbage.getData(), (int) garbage.getSize(), size(), destination));
    EXPECT_FALSE (cmn::BinResManager::unpack (nullptr, 10, size(), destination));
}

TEST (ResourceTable, namedIdsAreTheIdsTheirReadersExpect)
{
    using namespace cmn::ResId;

    // Ids are looked up by number, so a constant that moves would silently fetch another resource.
    // The numbers are written out here to pin each constant down.
    const std::pair<int, int> named[] = {
        { knobLevelStrip, 1 },
        { tubeGrille, 2 },
        { tubeGlow, 3 },
        { tubeUnlit, 4 },
        { logo, 5 },
        { knobStrip, 6 },
        { controlPanel, 7 },
        { productCard, 8 },
        { appIcon, 9 },
        { regularFont, 64000 },
        { boldFont, 64001 },
        { newVersionPicture, 64008 },
        { chevronUpIcon, 64009 },
        { chevronDownIcon, 64010 },
        { framedPictureIcon, 64011 },
        { closeIcon, 64012 },
        { switchStates, 64013 },
        { stateAIcon, 64014 },
        { stateBIcon, 64015 },
        { syncIcon, 64016 },
        { deleteIcon, 64017 },
        { settingsIcon, 64018 },
        { inputMutedIcon, 64019 },
        { menuIcon, 64020 },
        { infoIcon, 64021 },
        { chevronLeftIcon, 64022 },
        { chevronRightIcon, 64023 },
        { folderIcon, 64024 },
        { folderIconCopy, 64025 },
        { importIcon, 64026 },
        { redoIcon, 64027 },
        { saveIcon, 64028 },
        { saveAsIcon, 64029 },
        { undoIcon, 64030 },
        { winterOrnament, 64031 },
        { pumpkin, 64032 },
        { switchStatesPalette, 64033 },
        { bannerWarmth, 64034 },
        { bannerPresets, 64035 },
        { bannerDetail, 64036 },
        { bannerMusicians, 64037 },
        { bannerDiscover, 64038 },
    };

    std::set<int> ids;

    for (const auto& [name, id] : named)
    {
        EXPECT_EQ (name, id);
        ids.insert (name);
    }

    // The list has to cover the full set, so a required id without a named constant fails here.
    EXPECT_EQ (ids, requiredIds());
}
