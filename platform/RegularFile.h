#pragma once

#include <juce_core/juce_core.h>

namespace platform
{

/** Reads a whole file into data, but only a regular file (a link is followed to one) of at most
    maxSize bytes. Nothing else is ever opened, so a FIFO cannot stall the caller and a device
    cannot be touched; the size is checked again while reading, in case the file changed in
    between. False, with data empty, for a folder, a FIFO, a device, a socket, a missing or
    unreadable file and one larger than maxSize. */
bool readRegularFile (const juce::File& file, juce::int64 maxSize, juce::MemoryBlock& data);

} // namespace platform
