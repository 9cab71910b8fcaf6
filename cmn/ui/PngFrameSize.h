#pragma once

#include <cstddef>

namespace cmn
{

/** Reads the frame size a film strip carries in its PNG text chunks ("frame_w=64",
    "frame_h=64"): the trailing integer of each tEXt keyword, up to the first IDAT chunk. Both
    outputs are -1 when not found. Never reads outside the size bytes given, whatever they hold. */
void readPngFrameSize (const void* data, size_t size, int& width, int& height);

} // namespace cmn
