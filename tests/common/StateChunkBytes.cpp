/*
 * Serialises XML state to text and frames that text, or raw bytes, as a chunk.
 */
#include "tests/common/StateChunkBytes.h"

namespace copperhaze::test
{

juce::MemoryBlock makeStateChunk (const void* text, size_t numBytes)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    // Leaves out the closing zero: three bytes of text give a count of 3 in a 12-byte chunk.
    out.writeInt ((int) numBytes);
    out.write (text, numBytes);
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock makeStateChunk (const juce::XmlElement& state)
{
    const auto text = state.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    return makeStateChunk (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

} // namespace copperhaze::test
