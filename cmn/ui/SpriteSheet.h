#pragma once

#include <juce_graphics/juce_graphics.h>

namespace cmn
{

/** A handle on one decoded film strip. Handles for the same resource id share one image
    through a process-wide cache: the first handle decodes the PNG, later ones (copies
    included) share it, and the last one to go removes the cache entry, so a handle made after
    that decodes again. Message thread only. */
class SpriteSheet
{
public:
    /** The strip stored under a resource id of the embedded table (shared with a live
        ImagePrefetch when one holds it). */
    explicit SpriteSheet (int resourceId);

    /** The strip for id, decoded from the given PNG bytes unless the cache has the id already. */
    SpriteSheet (int resourceId, const void* data, size_t size);

    SpriteSheet (const SpriteSheet& other);
    SpriteSheet& operator= (const SpriteSheet& other);
    ~SpriteSheet();

    /** The shared strip, or a null image when decoding failed. */
    const juce::Image& getImage() const noexcept;

    /** Frames stacked vertically (the image is one frame wide) or laid side by side. */
    bool isVertical() const noexcept;

    /** Whole frames in the strip; 0 without an image. */
    int getNumFrames() const noexcept;

    /** Where frame index lies in the image; empty for an index outside the strip. */
    juce::Rectangle<int> getFrameArea (int index) const noexcept;

    int getId() const noexcept { return id; }
    int getFrameWidth() const noexcept { return frameWidth; }
    int getFrameHeight() const noexcept { return frameHeight; }

    /** True while live handles share a decoded image for the id. */
    static bool isCached (int resourceId);

    /** How many live handles share the cached image for the id (0 when none). */
    static int getNumHandles (int resourceId);

private:
    void acquire (const void* data, size_t size, bool mayTakePrefetched);
    void release();

    int id = 0;
    juce::Image image;
    int frameWidth = -1, frameHeight = -1;
    bool counted = false; // this handle holds one count of the id's cache entry
};

} // namespace cmn
