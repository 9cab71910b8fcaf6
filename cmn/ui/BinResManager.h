#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The ids by name (cmn::ResId::logo and so on), generated with the resource table.
#include "cmn/ui/ResourceIds.h"

namespace cmn
{

/** Answers for the resources compiled into the module, addressed by id: the stored bytes, their
    size, the unpacked size, and the unpacked content; plus the loaders that turn a resource into
    an image, a typeface or a drawable. Nothing is cached: callers load once and keep the result. */
class BinResManager
{
public:
    virtual ~BinResManager() = default;

    /** Stored size in bytes, or -1 for an id that is not in the table. */
    static int getPackedSize (int id);

    /** Size of the real content in bytes, or -1 for an absent id. */
    static int getUnpackedSize (int id);

    /** The stored bytes (zlib-packed unless the two sizes are equal), or null for an absent id. */
    static const void* getResourceData (int id);

    /** Puts exactly the unpacked bytes into destination. False for an absent id (destination
        untouched) and for a packed entry that does not inflate to its full unpacked size. */
    static bool getResource (int id, juce::MemoryBlock& destination);

    /** Inflates one zlib stream into exactly unpackedSize bytes. False when the stream ends
        early or is broken; destination then holds only what came out. */
    static bool unpack (const void* stored, int storedSize, int unpackedSize, juce::MemoryBlock& destination);

    /** The decoded image; a null image for an absent id or bytes no image format understands.
        The image a live ImagePrefetch holds for the id is shared instead of being decoded
        again. */
    static juce::Image getImage (int id);

    /** As getImage, always decoding the stored bytes anew; safe on any thread. */
    static juce::Image decodeImage (int id);

    /** Decodes image bytes: PNGs through PngImageDecoder, what it does not take (other formats,
        interlaced PNGs) through JUCE's loaders; a null image for bytes none understands. */
    static juce::Image decodeImage (const void* data, size_t size);

    /** The embedded font; null for an absent id or bytes that are no font. */
    static juce::Typeface::Ptr getTypeface (int id);

    /** The drawable of an SVG resource; null unless the resource is an SVG document. */
    static std::unique_ptr<juce::Drawable> getDrawable (int id);

    /** As getDrawable, with "fill-opacity" set to opacity on every direct child of the root
        element; an opacity of exactly 1 leaves the document as stored. */
    static std::unique_ptr<juce::Drawable> getDrawableWithOpacity (int id, float opacity);

    /** The SVG document of a resource with the opacity applied as getDrawableWithOpacity does;
        null unless the resource is an SVG document. */
    static std::unique_ptr<juce::XmlElement> getSvgDocument (int id, float opacity = 1.0f);

    /** Parses SVG bytes (UTF-8, with or without byte-order mark, or UTF-16 with one); null
        unless the root element is exactly "svg". */
    static std::unique_ptr<juce::XmlElement> parseSvg (const juce::MemoryBlock& bytes);

private:
    BinResManager() = delete;
};

} // namespace cmn
