#pragma once

#include <cstddef>

#include <juce_graphics/juce_graphics.h>

namespace cmn
{

/** Decodes PNG bytes into the image JUCE's own PNG loader makes of them, pixel for pixel, in two
    steps: the header and the blank image on the calling thread, the pixels (possibly on another
    thread) straight into that image. The image's memory therefore comes from the thread that
    asked for it, however many threads decode; and no second copy of the pixels is made.

    Interlaced PNGs and anything else this decoder does not take give isValid() false: JUCE's
    loader reads those. One step at a time: the two steps may run on different threads, but not
    at once. */
class PngImageDecoder
{
public:
    /** Reads the header of the bytes, which must outlive the decoder. */
    PngImageDecoder (const void* data, size_t size);
    ~PngImageDecoder();

    /** True when the header was read and the pixels can be decoded. */
    bool isValid() const noexcept { return valid; }

    /** The image the pixels go into, allocated but not filled; null unless isValid(). */
    juce::Image createBlankImage() const;

    /** Fills an image made by createBlankImage; false (the image then holds partial pixels) for
        a broken stream or a second call. */
    bool decodeInto (juce::Image& image);

    /** Both steps at once: the decoded image, or null when this decoder could not read it. */
    static juce::Image decode (const void* data, size_t size);

private:
    struct Reader;
    std::unique_ptr<Reader> reader;
    std::vector<juce::uint8*> rows;
    int width = 0, height = 0;
    bool hasAlpha = false, valid = false;

    JUCE_DECLARE_NON_COPYABLE (PngImageDecoder)
};

} // namespace cmn
