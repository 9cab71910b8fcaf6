#pragma once

// The embedded resource table. Its definitions are generated at build time
// from resources/resources.json by make_resource_table.py.

namespace cmn
{
/** One embedded resource. When storedSize equals unpackedSize the bytes are the
    resource itself; otherwise they are one zlib stream (header 0x78 0x5E) that
    inflates to exactly unpackedSize bytes. */
struct ResourceEntry
{
    int id;
    const unsigned char* data;
    int storedSize;
    int unpackedSize;
};

/** The entry for an id, or nullptr when the table has none. */
const ResourceEntry* findResource (int id) noexcept;

/** All entries, sorted by id. */
const ResourceEntry* getResourceTable() noexcept;
int getNumResources() noexcept;

/** Data embedded as plain arrays outside the table. */
namespace BinaryData
{
    // Level fader images (PNG).
    extern const unsigned char levelBarHorzPng[];
    extern const int levelBarHorzPngSize;
    extern const unsigned char levelBarVertPng[];
    extern const int levelBarVertPngSize;
    extern const unsigned char levelThumbHorzPng[];
    extern const int levelThumbHorzPngSize;
    extern const unsigned char levelThumbVertPng[];
    extern const int levelThumbVertPngSize;

    // TrueType font registered with NanoVG.
    extern const unsigned char robotoRegularTtf[];
    extern const int robotoRegularTtfSize;
} // namespace BinaryData
} // namespace cmn
