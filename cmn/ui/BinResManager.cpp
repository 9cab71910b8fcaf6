/*
 * Looks up embedded resources by id and turns their bytes into images, typefaces and SVG
 * drawables. The loaders get their bytes through getResource(), which copies an entry or inflates
 * it into a block the caller owns, and then check or try the format before building anything. A
 * failed step comes out as false, null or an invalid image, so callers must test the result. Only
 * getImage() looks elsewhere first, at the prefetched images.
 */
#include "cmn/ui/BinResManager.h"

#include "cmn/ui/ImagePrefetch.h"
#include "cmn/ui/PngImageDecoder.h"

#include "tools/restable/resource_table.h"

namespace cmn
{

namespace
{
    // The length test comes first so that the four-byte read of the tag stays inside the block.
    bool looksLikeFont (const juce::MemoryBlock& bytes)
    {
        if (bytes.getSize() < 12)
            return false;

        const auto* b = static_cast<const juce::uint8*> (bytes.getData());
        const auto tag = juce::ByteOrder::bigEndianInt (b);

        return tag == 0x00010000 || tag == 0x4f54544f     // TrueType, "OTTO"
               || tag == 0x74727565 || tag == 0x74746366; // "true", "ttcf"
    }
}

int BinResManager::getPackedSize (int id)
{
    const auto* entry = findResource (id);
    return entry != nullptr ? entry->storedSize : -1;
}

int BinResManager::getUnpackedSize (int id)
{
    const auto* entry = findResource (id);
    return entry != nullptr ? entry->unpackedSize : -1;
}

const void* BinResManager::getResourceData (int id)
{
    const auto* entry = findResource (id);
    return entry != nullptr ? entry->data : nullptr;
}

bool BinResManager::unpack (const void* stored, int storedSize, int unpackedSize, juce::MemoryBlock& destination)
{
    if (stored == nullptr || storedSize <= 0 || unpackedSize < 0)
        return false;

    // Left uncleared because the inflater writes straight into it; a short result is trimmed
    // below, so no unset bytes reach the caller.
    destination.setSize ((size_t) unpackedSize, false);

    juce::MemoryInputStream packed (stored, (size_t) storedSize, false);
    juce::GZIPDecompressorInputStream inflater (&packed, false, juce::GZIPDecompressorInputStream::zlibFormat,
                                                (juce::int64) unpackedSize);

    auto* out = static_cast<char*> (destination.getData());
    int total = 0;

    // One read may deliver less than asked, so the rest is requested until the block is full. For
    // 1000 bytes, reads of 600 and 400 succeed; 600 and then 0 leaves a 600-byte block and returns
    // false.
    while (total < unpackedSize)
    {
        const int got = inflater.read (out + total, unpackedSize - total);

        if (got <= 0)
            break;

        total += got;
    }

    if (total != unpackedSize)
    {
        destination.setSize ((size_t) total, false);
        return false;
    }

    return true;
}

bool BinResManager::getResource (int id, juce::MemoryBlock& destination)
{
    const auto* entry = findResource (id);

    if (entry == nullptr)
        return false;

    // Equal sizes are the only mark of an unpacked entry. A zlib stream exactly as long as its
    // content would therefore be copied out still packed, so the table must not hold one.
    if (entry->storedSize == entry->unpackedSize)
    {
        destination.replaceAll (entry->data, (size_t) entry->storedSize);
        return true;
    }

    return unpack (entry->data, entry->storedSize, entry->unpackedSize, destination);
}

juce::Image BinResManager::getImage (int id)
{
    // A juce::Image is a handle on shared pixels, so drawing into the prefetched image would show
    // for its other holders too.
    if (auto prefetched = ImagePrefetch::getDecoded (id); prefetched.isValid())
        return prefetched;

    return decodeImage (id);
}

juce::Image BinResManager::decodeImage (int id)
{
    juce::MemoryBlock bytes;

    if (! getResource (id, bytes))
        return {};

    return decodeImage (bytes.getData(), bytes.getSize());
}

juce::Image BinResManager::decodeImage (const void* data, size_t size)
{
    if (auto image = PngImageDecoder::decode (data, size); image.isValid())
        return image;

    return juce::ImageFileFormat::loadFrom (data, size);
}

juce::Typeface::Ptr BinResManager::getTypeface (int id)
{
    juce::MemoryBlock bytes;

    if (! getResource (id, bytes) || ! looksLikeFont (bytes))
        return {};

    return juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize());
}

std::unique_ptr<juce::XmlElement> BinResManager::parseSvg (const juce::MemoryBlock& bytes)
{
    if (bytes.isEmpty())
        return {};

    const auto text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());

    // The outer element alone tells whether this is SVG at all; fonts and PNGs stop here.
    auto outer = juce::XmlDocument (text).getDocumentElement (true);

    // The whole tag name is compared, so a prefixed root such as "svg:svg" is rejected.
    if (outer == nullptr || outer->getTagName() != "svg")
        return {};

    // The first parse read no children, hence the second one over the full text. It can still give
    // null when the root is fine but the content is malformed.
    return juce::XmlDocument (text).getDocumentElement();
}

std::unique_ptr<juce::XmlElement> BinResManager::getSvgDocument (int id, float opacity)
{
    juce::MemoryBlock bytes;

    if (! getResource (id, bytes))
        return {};

    auto svg = parseSvg (bytes);

    // Replaces a "fill-opacity" the child already has instead of multiplying with it. Text nodes
    // are skipped because they carry no attributes.
    if (svg != nullptr && opacity != 1.0f)
        for (auto* child : svg->getChildIterator())
            if (! child->isTextElement())
                child->setAttribute ("fill-opacity", juce::String (opacity));

    return svg;
}

std::unique_ptr<juce::Drawable> BinResManager::getDrawable (int id)
{
    return getDrawableWithOpacity (id, 1.0f);
}

std::unique_ptr<juce::Drawable> BinResManager::getDrawableWithOpacity (int id, float opacity)
{
    if (auto svg = getSvgDocument (id, opacity))
        return juce::Drawable::createFromSVG (*svg);

    return {};
}

} // namespace cmn
