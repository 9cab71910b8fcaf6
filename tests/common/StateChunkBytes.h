#pragma once

#include <juce_core/juce_core.h>

namespace copperhaze::test
{

/** A state chunk laid out as the processor writes one, written here from the layout itself:
    "VC2!", the text's byte count (32 bits, little-endian), the text and a closing zero byte. */
juce::MemoryBlock makeStateChunk (const void* text, size_t numBytes);

/** The chunk of a state, its XML as the processor writes it: no header, on a single line. */
juce::MemoryBlock makeStateChunk (const juce::XmlElement& state);

} // namespace copperhaze::test
