#pragma once

#include <juce_core/juce_core.h>

namespace cmn
{

/** "VC2!": the first four bytes (little-endian) of a state chunk in JUCE's XML-in-binary form. */
inline constexpr juce::uint32 stateChunkMagic = 0x21324356;

/** The longest chunk text that is read. This plug-in writes about two kilobytes, plus three
    copies of the current preset's uid, escaped (a uid comes from a preset file of at most
    maxPresetFileSize bytes); anything bigger is no chunk of it and is refused as corrupt. */
inline constexpr juce::uint32 maxStateChunkTextSize = 2u << 20;

/** Writes the element as a state chunk: the magic, the 32-bit little-endian byte count of the
    text, the element as single-line UTF-8 XML without an XML header, and a zero byte. (JUCE 7's
    own copyXmlToBinary adds a header; the chunks of this product never carried one.) */
void writeStateChunk (const juce::XmlElement& element, juce::MemoryBlock& destination);

/** Reads the element of a state chunk, or null when the block is not one. JUCE's rules: longer
    than 8 bytes, the magic first, then a byte count that is neither 0 nor has its top bit set;
    the text is cut to the bytes present. Beyond them: null data, negative sizes (which JUCE's
    VST3 wrapper can pass on from a damaged trailer) and a text longer than
    maxStateChunkTextSize are refused, and the text goes through parseXmlSafely, so no DOCTYPE,
    no deep nesting and no flood of elements or attributes reach JUCE's parser. */
std::unique_ptr<juce::XmlElement> readStateChunk (const void* data, int sizeInBytes);

} // namespace cmn
