#include "cmn/core/StateChunk.h"
#include "cmn/core/SafeXml.h"

namespace cmn
{

void writeStateChunk (const juce::XmlElement& element, juce::MemoryBlock& destination)
{
    destination.reset();

    {
        juce::MemoryOutputStream out (destination, false);
        out.writeInt ((int) stateChunkMagic);
        out.writeInt (0);
        element.writeTo (out, juce::XmlElement::TextFormat().singleLine().withoutHeader());
        out.writeByte (0);
    }

    // The byte count of the text, known once it is written.
    const auto count = juce::ByteOrder::swapIfBigEndian ((juce::uint32) destination.getSize() - 9);
    destination.copyFrom (&count, 4, sizeof (count));
}

std::unique_ptr<juce::XmlElement> readStateChunk (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != stateChunkMagic)
        return {};

    const auto count = juce::ByteOrder::littleEndianInt (bytes + 4);

    if (count == 0 || (count & 0x80000000u) != 0)
        return {};

    const auto length = juce::jmin ((juce::uint32) (sizeInBytes - 8), count);

    if (length > maxStateChunkTextSize)
        return {};

    // Copied into a string of its own, which ends in a zero byte whatever the host's block holds.
    const juce::String text (juce::CharPointer_UTF8 (bytes + 8), juce::CharPointer_UTF8 (bytes + 8 + length));
    return parseXmlSafely (text);
}

} // namespace cmn
