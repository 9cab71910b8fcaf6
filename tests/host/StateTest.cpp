// The plug-in's state through the built VST3 and VST2, as a host saves and restores a project.
#include <gtest/gtest.h>

#include "tests/common/StateChunkBytes.h"
#include "tests/host/PluginHost.h"

using namespace copperhaze::test;

namespace
{
/** Where the processor's own chunk ("VC2!" ...) sits in what a host stores. JUCE's VST3
    hosting keeps the component state base64-encoded in an XML tree; both wrappers put the
    chunk behind a 160-byte "CcnK" bank header whose two size fields count it. */
class HostState
{
public:
    // A missing wrapper or component is recorded by EXPECT and leaves blob empty, so the search
    // gives -1 and getChunk() returns an empty block. withChunk() relies on a wrapper that was
    // read and on an offset of at least 160.
    HostState (PluginFormat formatToUse, const juce::MemoryBlock& hostBytes)
        : format (formatToUse), bytes (hostBytes)
    {
        if (format == PluginFormat::vst3)
        {
            wrapper = juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
            EXPECT_NE (wrapper, nullptr);

            auto* component = wrapper != nullptr ? wrapper->getChildByName ("IComponent") : nullptr;
            EXPECT_NE (component, nullptr);

            if (component != nullptr)
            {
                EXPECT_TRUE (blob.fromBase64Encoding (component->getAllSubText()));
            }
        }
        else
        {
            blob = bytes;
        }

        const char magic[] = { 'V', 'C', '2', '!' };
        chunkOffset = indexOf (blob, magic, 4);
        EXPECT_GE (chunkOffset, 160) << "no chunk behind a bank header";
    }

    /** The processor's chunk. */
    juce::MemoryBlock getChunk() const
    {
        if (chunkOffset < 0)
            return {};

        // The chunk is the 4-byte mark, a 4-byte little-endian count, count bytes of text and one
        // closing byte that the count leaves out: a count of 100 makes 109 bytes.
        const auto count = juce::ByteOrder::littleEndianInt (static_cast<const char*> (blob.getData()) + chunkOffset + 4);
        return { static_cast<const char*> (blob.getData()) + chunkOffset, (size_t) count + 9 };
    }

    /** What the host would store with another chunk in place of the processor's. */
    juce::MemoryBlock withChunk (const juce::MemoryBlock& chunk) const
    {
        const auto old = getChunk();
        juce::MemoryBlock result (blob.getData(), (size_t) chunkOffset);
        result.append (chunk.getData(), chunk.getSize());
        result.append (static_cast<const char*> (blob.getData()) + chunkOffset + old.getSize(),
                       blob.getSize() - (size_t) chunkOffset - old.getSize());

        // Signed, because a replacement may be shorter: an 8-byte chunk in place of a 109-byte one
        // gives -101.
        const auto delta = (int) chunk.getSize() - (int) old.getSize();
        const int bank = chunkOffset - 160;
        EXPECT_EQ (juce::String (static_cast<const char*> (result.getData()) + bank, 4), "CcnK");

        // The field at bank + 156 ends right where the chunk begins. Both sizes grow by as much as
        // the chunk does, so adding delta keeps whatever else each of them counts.
        for (int field : { bank + 4, bank + 156 })
        {
            auto* p = static_cast<char*> (result.getData()) + field;
            const auto value = juce::ByteOrder::swapIfLittleEndian ((juce::uint32) ((int) juce::ByteOrder::bigEndianInt (p) + delta));
            std::memcpy (p, &value, sizeof (value));
        }

        if (format == PluginFormat::vst2)
            return result;

        // A copy, so that this object can build further states from the same wrapper, whose other
        // elements go along unchanged.
        auto xml = std::make_unique<juce::XmlElement> (*wrapper);
        auto* component = xml->getChildByName ("IComponent");
        // addTextElement() adds a child, so the old base64 text must go first or both would be
        // read back together.
        component->deleteAllTextElements();
        component->addTextElement (result.toBase64Encoding());

        juce::MemoryBlock hostBytes;
        juce::AudioProcessor::copyXmlToBinary (*xml, hostBytes);
        return hostBytes;
    }

private:
    static int indexOf (const juce::MemoryBlock& block, const char* pattern, size_t length)
    {
        const auto* data = static_cast<const char*> (block.getData());

        // Adding on the left, not subtracting on the right, keeps the unsigned bound from wrapping
        // when the block is shorter than the pattern.
        for (size_t i = 0; i + length <= block.getSize(); ++i)
            if (std::memcmp (data + i, pattern, length) == 0)
                return (int) i;

        return -1;
    }

    PluginFormat format;
    juce::MemoryBlock bytes, blob;
    std::unique_ptr<juce::XmlElement> wrapper;
    // Counted from the start of blob; -1 when no chunk was found.
    int chunkOffset = -1;
};

juce::MemoryBlock chunkOf (PluginFormat format, juce::AudioPluginInstance& plugin)
{
    return HostState (format, getHostState (plugin)).getChunk();
}

// The count is written as given, not measured from the text, and no closing byte follows, so a
// test can make the two disagree.
juce::MemoryBlock rawChunk (const char* text, int count)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt (count);
    out.write (text, std::strlen (text));
    return out.getMemoryBlock();
}

/** Lets the plug-in finish what it does after a change (its updates run on a message thread)
    until its state stops changing. */
void letStateSettle (PluginFormat format, juce::AudioPluginInstance& plugin)
{
    auto previous = chunkOf (format, plugin);

    for (int i = 0; i < 100; ++i)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        auto current = chunkOf (format, plugin);

        // Needs at least three rounds of 30 ms, so that a state whose update has not started yet
        // isn't taken for a settled one.
        if (current == previous && i >= 2)
            return;

        previous = current;
    }

    ADD_FAILURE() << "the state kept changing";
}

void setValue (juce::AudioPluginInstance& plugin, const char* id, float normalised)
{
    auto* parameter = findParameter (plugin, id);
    // ASSERT leaves just this helper; the calling test carries on after the failure.
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (normalised);
}

float valueOf (juce::AudioPluginInstance& plugin, const char* id)
{
    auto* parameter = findParameter (plugin, id);
    // -1 lies outside the normalised range 0..1, so a missing parameter fails a comparison with an
    // expected value.
    return parameter != nullptr ? parameter->getValue() : -1.0f;
}
}

class StateTest : public testing::TestWithParam<PluginFormat>
{};

TEST_P (StateTest, SaveChangeRestoreGivesEverythingBackByteForByte)
{
    const auto format = GetParam();
    PluginHost host;
    auto plugin = host.loadPrepared (format, 44100.0, 512);
    ASSERT_NE (plugin, nullptr);

    setValue (*plugin, "Drive", 0.8f);
    setValue (*plugin, "Bypass", 1.0f);
    setValue (*plugin, "Input", 0.3f);
    letStateSettle (format, *plugin);

    // A project saved while slot B was active, with the editor resized and the panel moved:
    // slot B holds the current values, slot A what the user had before switching.
    const auto saved = getHostState (*plugin);
    const HostState savedState (format, saved);
    auto state = juce::AudioProcessor::getXmlFromBinary (savedState.getChunk().getData(), (int) savedState.getChunk().getSize());
    ASSERT_NE (state, nullptr);
    // The code below picks the children by position: 1 for the side settings, 2 and 3 for the two
    // slots.
    ASSERT_EQ (state->getNumChildElements(), 4);

    auto& side = *state->getChildElement (1);
    side.setAttribute ("preset_uid", "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
    side.setAttribute ("wnd.x", 900);
    side.setAttribute ("wnd.y", 700);
    side.setAttribute ("ctrl.x", 0.25);
    side.setAttribute ("ctrl.y", 0.75);
    side.setAttribute ("ctrl.min", 1);
    side.setAttribute ("b_state", 1);

    auto* slotA = state->getChildElement (2);
    // Copied before slot A is edited, so slot B keeps the current values, Drive 0.8 among them.
    // The state tree takes ownership in replaceChildElement(), which also deletes the child it
    // replaces.
    auto* slotB = new juce::XmlElement (*slotA);
    slotB->setTagName ("ab_state");
    state->replaceChildElement (state->getChildElement (3), slotB);
    slotA->setTagName ("ab_state");
    // Now unlike slot B's, so a restore that mixed up the slots or copied one over the other would
    // show in the bytes.
    slotA->setAttribute ("drive", 0.125);
    slotA->setAttribute ("uid", "{11111111-2222-3333-4444-555555555555}");

    const auto project = makeStateChunk (*state);
    const auto projectBytes = savedState.withChunk (project);

    // The first comparison comes before letStateSettle() runs the message loop, the second after:
    // one catches a restore that finishes late, the other an update that overwrites restored data.
    setHostState (*plugin, projectBytes);
    EXPECT_EQ (chunkOf (format, *plugin), project) << "right after the restore";
    letStateSettle (format, *plugin);
    EXPECT_EQ (chunkOf (format, *plugin), project) << "once the plug-in has caught up";

    // Change everything a host can change, then reopen the project.
    setValue (*plugin, "Drive", 0.1f);
    setValue (*plugin, "Level", 0.9f);
    setValue (*plugin, "Bypass", 0.0f);
    letStateSettle (format, *plugin);
    // Without a real change here, the equality after the next restore would prove nothing.
    ASSERT_NE (chunkOf (format, *plugin), project);

    setHostState (*plugin, projectBytes);
    EXPECT_EQ (chunkOf (format, *plugin), project);
    EXPECT_NEAR (valueOf (*plugin, "Drive"), 0.8f, 1.0e-6f);
    // Level was not set before the save, so 0.5 is what the fresh instance held; 0.9 would mean
    // that the change outlived the restore.
    EXPECT_NEAR (valueOf (*plugin, "Level"), 0.5f, 1.0e-6f);
    EXPECT_NEAR (valueOf (*plugin, "Bypass"), 1.0f, 1.0e-6f);
    EXPECT_NEAR (valueOf (*plugin, "Input"), 0.3f, 1.0e-6f);

    // A second instance, as when the project is opened in another session.
    auto other = host.loadPrepared (format, 44100.0, 512);
    ASSERT_NE (other, nullptr);
    setHostState (*other, projectBytes);
    EXPECT_EQ (chunkOf (format, *other), project);
    letStateSettle (format, *other);
    EXPECT_EQ (chunkOf (format, *other), project);

    for (auto* name : { "Input", "Bypass", "Output", "Warmth", "Drive", "ExtraHeat", "Level" })
        EXPECT_NEAR (valueOf (*other, name), valueOf (*plugin, name), 1.0e-6f) << name;
}

TEST_P (StateTest, ChunksThatAreNotTheProcessorsChangeNothing)
{
    const auto format = GetParam();
    PluginHost host;
    auto plugin = host.loadPrepared (format, 44100.0, 512);
    ASSERT_NE (plugin, nullptr);

    setValue (*plugin, "Warmth", 0.2f);
    letStateSettle (format, *plugin);

    const auto saved = getHostState (*plugin);
    const HostState savedState (format, saved);
    const auto original = savedState.getChunk();
    const auto* originalBytes = static_cast<const char*> (original.getData());

    auto wrongMagic = original;
    wrongMagic[0] = 'X';

    // "8 bytes" ends after the count, with no text at all. "truncated" keeps the full count but
    // half the bytes. 0x80000008 is the true length of the text, 8, with the sign bit set, so it
    // is negative as an int. "not XML" has a correct count of 14, so only its text is wrong.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases {
        { "empty", {} },
        { "8 bytes", juce::MemoryBlock (originalBytes, 8) },
        { "wrong magic", wrongMagic },
        { "count 0", rawChunk ("<state/>", 0) },
        { "count with top bit set", rawChunk ("<state/>", (int) 0x80000008u) },
        { "truncated", juce::MemoryBlock (originalBytes, original.getSize() / 2) },
        { "not XML", rawChunk ("no markup here", 14) },
        { "wrong root", makeStateChunk (juce::XmlElement ("preset")) },
    };

    for (const auto& [name, chunk] : cases)
    {
        SCOPED_TRACE (name);
        // Each bad chunk travels behind a bank header with matching sizes, so it is the chunk
        // itself that gets turned down. The instance isn't reset between cases: a change made by
        // one would show in the next as well.
        setHostState (*plugin, savedState.withChunk (chunk));
        EXPECT_EQ (chunkOf (format, *plugin), original);
        EXPECT_NEAR (valueOf (*plugin, "Warmth"), 0.2f, 1.0e-6f);
    }
}

INSTANTIATE_TEST_SUITE_P (BothFormats, StateTest, testing::Values (PluginFormat::vst3, PluginFormat::vst2),
                          [] (const testing::TestParamInfo<PluginFormat>& p) { return std::string (toString (p.param)); });
