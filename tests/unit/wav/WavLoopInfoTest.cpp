// The WAV loop-information chunk travels under this product's metadata key, through the JUCE
// copy the plug-in links (the changed juce_audio_formats).
#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
const char* const loopInfoKey = "verkano loop info";

/** Writes a short stereo WAV file with the given metadata into memory. */
juce::MemoryBlock writeWav (const juce::StringPairArray& metadata)
{
    juce::MemoryBlock data;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (new juce::MemoryOutputStream (data, false), 44100.0, 2, 16, metadata, 0));

    // Without a writer the block stays empty. readChunks then finds no chunks in it and the
    // callers' checks for a chunk fail.
    if (writer != nullptr)
    {
        juce::AudioBuffer<float> buffer (2, 100);
        buffer.clear();
        buffer.setSample (0, 10, 0.5f);
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    return data;
}

struct Chunk
{
    juce::String id;
    // The size as the chunk header states it, without the pad byte.
    juce::uint32 declaredSize = 0;
    juce::MemoryBlock bytes; // declared size, plus the pad byte when it is odd
};

/** The RIFF file's top-level chunks, read straight from the bytes. */
std::vector<Chunk> readChunks (const juce::MemoryBlock& file)
{
    std::vector<Chunk> chunks;
    auto* bytes = static_cast<const char*> (file.getData());

    // The 12 bytes are "RIFF", a 4 byte length and "WAVE". Anything else gives an empty list.
    if (file.getSize() < 12 || juce::String (bytes, 4) != "RIFF" || juce::String (bytes + 8, 4) != "WAVE")
        return chunks;

    // Goes on while a full 8 byte chunk header still fits.
    for (size_t position = 12; position + 8 <= file.getSize();)
    {
        Chunk chunk;
        chunk.id = juce::String (bytes + position, 4);
        chunk.declaredSize = juce::ByteOrder::littleEndianInt (bytes + position + 4);
        // RIFF chunks start at even offsets, so an odd size is followed by one more byte: 5 takes
        // 6 bytes, 4 takes 4.
        const size_t stored = chunk.declaredSize + (chunk.declaredSize & 1);
        // A size that runs past the end of the file is cut to the bytes there are.
        chunk.bytes.append (bytes + position + 8, juce::jmin (stored, file.getSize() - position - 8));
        chunks.push_back (chunk);
        position += 8 + stored;
    }

    return chunks;
}

// The result points into the vector, so callers keep the chunks in a variable of their own for as
// long as they use it.
const Chunk* findChunk (const std::vector<Chunk>& chunks, const char* id)
{
    for (auto& chunk : chunks)
        if (chunk.id == id)
            return &chunk;

    return nullptr;
}

juce::StringPairArray readMetadata (const juce::MemoryBlock& file)
{
    juce::WavAudioFormat format;
    // The reader owns the stream, which reads the file's bytes in place; the metadata is copied
    // out before both go.
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::MemoryInputStream (file, false), true));
    return reader != nullptr ? reader->metadataValues : juce::StringPairArray();
}
}

TEST (WavLoopInfo, TheKeyIsTheMakersOwn)
{
    EXPECT_STREQ (juce::WavAudioFormat::tracktionLoopInfo, loopInfoKey);
}

TEST (WavLoopInfo, ChunkHoldsTheTextAZeroByteAndPadsToAnEvenLength)
{
    // The text and its zero are rounded up to an even length: "ab" gives 3 bytes and so a second
    // zero, while "abc" gives 4 and needs none.
    const struct
    {
        const char* text;
        std::vector<juce::uint8> bytes;
    } cases[] = {
        { "abc", { 'a', 'b', 'c', 0 } },
        { "ab", { 'a', 'b', 0, 0 } },
        { "a", { 'a', 0 } },
        { "\xc3\xa9t\xc3\xa9", { 0xc3, 0xa9, 't', 0xc3, 0xa9, 0 } }, // UTF-8 text of 5 bytes
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        juce::StringPairArray metadata;
        // Decoded as UTF-8 explicitly, since JUCE expects plain ASCII when it makes a string from
        // a char pointer.
        metadata.set (loopInfoKey, juce::String::fromUTF8 (c.text));

        const auto chunks = readChunks (writeWav (metadata));
        auto* chunk = findChunk (chunks, "Trkn");
        ASSERT_NE (chunk, nullptr);

        // The padding counts towards the declared size: 4 for "ab", not 3.
        EXPECT_EQ (chunk->declaredSize, (juce::uint32) c.bytes.size());
        // Stops on a different length, so the comparison below cannot read past the chunk.
        ASSERT_EQ (chunk->bytes.getSize(), c.bytes.size());
        EXPECT_EQ (0, std::memcmp (chunk->bytes.getData(), c.bytes.data(), c.bytes.size()));
    }
}

TEST (WavLoopInfo, WrittenTextReadsBackUnderTheSameKey)
{
    for (const char* text : { "abc", "ab", "loop 1 2 3 {start=0;end=44100}" })
    {
        juce::StringPairArray metadata;
        metadata.set (loopInfoKey, text);

        const auto file = writeWav (metadata);
        const auto readBack = readMetadata (file);

        // The text comes back without its zero bytes, and the default tells an absent key from an
        // empty value.
        EXPECT_EQ (readBack.getValue (loopInfoKey, "<missing>"), text);
        EXPECT_FALSE (readBack.containsKey ("tracktion loop info"));
    }
}

TEST (WavLoopInfo, NoChunkWithoutTheKeyOrWithAnEmptyValueOrUnderTheOldKey)
{
    juce::StringPairArray none, empty, oldKey;
    empty.set (loopInfoKey, "");
    oldKey.set ("tracktion loop info", "abc");

    for (auto* metadata : { &none, &empty, &oldKey })
    {
        const auto chunks = readChunks (writeWav (*metadata));
        // Shows that a real WAV file was written, so the absent chunk below is not just the result
        // of an empty block.
        ASSERT_NE (findChunk (chunks, "data"), nullptr);
        EXPECT_EQ (findChunk (chunks, "Trkn"), nullptr);
    }
}
