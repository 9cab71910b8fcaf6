/*
 * Shares decoded strips between handles through one map from resource id to image, frame size and
 * handle count. The constructors go through acquire, which joins an existing entry or decodes and
 * adds one; copying adds a count, and release takes it back and erases the entry with the last.
 * Each handle also keeps its own copy of the image and frame size, so the frame geometry is
 * computed without the cache. The counted flag ties a handle to the one count it must give back.
 */
#include "cmn/ui/SpriteSheet.h"

#include <map>

#include "cmn/ui/BinResManager.h"
#include "cmn/ui/ImagePrefetch.h"
#include "cmn/ui/PngFrameSize.h"

namespace cmn
{

namespace
{
    /** What the cache keeps per id: a plain record, not a handle, so removing it never runs a
        handle's release in turn. */
    struct CacheEntry
    {
        juce::Image image;
        int frameWidth = 0, frameHeight = 0;
        int handles = 0;
    };

    /** Lives from first use until the module unloads. A handle released after that (from some
        other static's destructor) finds it gone and leaves it alone. */
    struct SpriteCache
    {
        ~SpriteCache() { destroyed = true; }

        std::map<int, CacheEntry> entries;
        // A plain bool has no destructor, so it can still be read after the cache itself has gone.
        // Callers test it before getCache, which would otherwise return a destroyed object.
        static inline bool destroyed = false;
    };

    SpriteCache& getCache()
    {
        static SpriteCache cache;
        return cache;
    }

    /** A frame size that is missing, not positive or larger than the image means one frame
        across that whole side. */
    int frameSideOrWhole (int side, int whole) noexcept
    {
        // In an image 128 wide, a stored 64 stays 64, while -1, 0 and 200 each become 128.
        return side > 0 && side <= whole ? side : whole;
    }
}

SpriteSheet::SpriteSheet (int resourceId)
    : id (resourceId)
{
    // A size of zero or less is passed on as 0, which acquire treats as having no data.
    const auto size = BinResManager::getPackedSize (resourceId);
    acquire (BinResManager::getResourceData (resourceId), size > 0 ? (size_t) size : 0, true);
}

SpriteSheet::SpriteSheet (int resourceId, const void* data, size_t size)
    : id (resourceId)
{
    // Prefetched images are looked up by id alone, so they are not used where the caller supplies
    // the bytes.
    acquire (data, size, false);
}

// A copy of an uncounted handle stays uncounted, as does one made after the cache has gone; it
// still shares the pixels through juce::Image's own reference count.
SpriteSheet::SpriteSheet (const SpriteSheet& other)
    : id (other.id), image (other.image),
      frameWidth (other.frameWidth), frameHeight (other.frameHeight)
{
    if (other.counted && ! SpriteCache::destroyed)
    {
        auto found = getCache().entries.find (id);

        if (found != getCache().entries.end())
        {
            ++found->second.handles;
            counted = true;
        }
    }
}

SpriteSheet& SpriteSheet::operator= (const SpriteSheet& other)
{
    if (this != &other)
    {
        SpriteSheet copy (other); // counted before this handle lets go of its own entry
        release();

        id = copy.id;
        image = copy.image;
        frameWidth = copy.frameWidth;
        frameHeight = copy.frameHeight;
        counted = copy.counted;
        // Without this, the destructor of copy would give back the count this handle has just
        // taken over. For two handles on one id the count goes from 2 to 3 with the copy, then to
        // 2 at the release, and stays there.
        copy.counted = false; // the count moves over with the fields
    }

    return *this;
}

SpriteSheet::~SpriteSheet()
{
    release();
}

// Expects a handle that holds no count yet. On failure the image stays null and no entry is made,
// so a later handle for the id tries again.
void SpriteSheet::acquire (const void* data, size_t size, bool mayTakePrefetched)
{
    if (SpriteCache::destroyed)
        return;

    auto& entries = getCache().entries;

    // A cached id wins over the bytes passed in, which are then not looked at.
    if (auto found = entries.find (id); found != entries.end())
    {
        auto& entry = found->second;
        image = entry.image;
        frameWidth = entry.frameWidth;
        frameHeight = entry.frameHeight;
        ++entry.handles;
        counted = true;
        return;
    }

    if (data == nullptr || size == 0)
        return;

    auto decoded = mayTakePrefetched ? ImagePrefetch::getDecoded (id) : juce::Image();

    if (! decoded.isValid())
        decoded = BinResManager::decodeImage (data, size);

    if (! decoded.isValid())
        return;

    int storedWidth = -1, storedHeight = -1;
    // The frame size comes from the PNG's text chunks, so the packed bytes are needed even when
    // the image was prefetched.
    readPngFrameSize (data, size, storedWidth, storedHeight);

    image = decoded;
    frameWidth = frameSideOrWhole (storedWidth, image.getWidth());
    frameHeight = frameSideOrWhole (storedHeight, image.getHeight());
    // The count starts at 1 for this handle.
    entries[id] = CacheEntry { image, frameWidth, frameHeight, 1 };
    counted = true;
}

// Clearing counted makes a second call harmless. The pixels themselves are freed when the last
// juce::Image sharing them goes, which may be later than the cache entry.
void SpriteSheet::release()
{
    if (counted && ! SpriteCache::destroyed)
    {
        auto& entries = getCache().entries;

        if (auto found = entries.find (id); found != entries.end())
        {
            if (found->second.handles < 2)
                entries.erase (found);
            else
                --found->second.handles;
        }
    }

    counted = false;
    image = {};
}

const juce::Image& SpriteSheet::getImage() const noexcept
{
    static const juce::Image nullImage;
    return image.isValid() ? image : nullImage;
}

bool SpriteSheet::isVertical() const noexcept
{
    // A strip of a single frame as wide as the image counts as vertical. Without an image the
    // width is 0 and the frame width -1, which gives false.
    return image.getWidth() == frameWidth;
}

int SpriteSheet::getNumFrames() const noexcept
{
    if (! image.isValid() || frameWidth <= 0 || frameHeight <= 0)
        return 0;

    // The division drops a partial frame at the end: a height of 650 with frames of 64 gives 10.
    return isVertical() ? image.getHeight() / frameHeight : image.getWidth() / frameWidth;
}

juce::Rectangle<int> SpriteSheet::getFrameArea (int index) const noexcept
{
    if (index < 0 || index >= getNumFrames())
        return {};

    // In a vertical strip of 64 by 64 frames, index 3 lies at y 192.
    return isVertical() ? juce::Rectangle<int> (0, index * frameHeight, frameWidth, frameHeight)
                        : juce::Rectangle<int> (index * frameWidth, 0, frameWidth, frameHeight);
}

bool SpriteSheet::isCached (int resourceId)
{
    return getNumHandles (resourceId) > 0;
}

int SpriteSheet::getNumHandles (int resourceId)
{
    if (SpriteCache::destroyed)
        return 0;

    const auto& entries = getCache().entries;
    // Uses find because operator[] would add an empty entry for an id that is merely asked about.
    const auto found = entries.find (resourceId);
    return found != entries.end() ? found->second.handles : 0;
}

} // namespace cmn
