// Film strips: frame-size metadata, the shared sprite cache and its life, frame drawing, and
// hostile PNG bytes, which must give no strip and no read outside the bytes given.
#include <gtest/gtest.h>

#include <limits>

#include "cmn/ui/BinResManager.h"
#include "cmn/ui/ControlImageStrip.h"
#include "cmn/ui/PngFrameSize.h"
#include "cmn/ui/ResourceIds.h"
#include "cmn/ui/SpriteSheet.h"
#include "tests/gui/ui/ControlsTestSupport.h"

using namespace copperhaze::test;

namespace
{

// The two numbers readPngFrameSize reports. In the cases below -1 means the keyword was not found
// and 0 that it was found without digits at the end of its text.
struct FrameSize
{
    int width, height;
};

FrameSize frameSizeOf (const void* data, size_t size)
{
    // Starts at 0 x 0, so a -1 in a result can only have been written by the reader.
    FrameSize s { 0, 0 };
    cmn::readPngFrameSize (data, size, s.width, s.height);
    return s;
}

// Reads from the guarded copy instead of the caller's block. The guard lives until the sizes are
// returned by value, so nothing points into it afterwards.
FrameSize frameSizeOfGuarded (const juce::MemoryBlock& bytes)
{
    GuardedBytes guarded (bytes.getData(), bytes.getSize());
    return frameSizeOf (guarded.data(), guarded.size());
}

// The MemoryBlock holds a copy, so a test may cut or alter the bytes without touching the resource
// itself.
juce::MemoryBlock resourceBytes (int id)
{
    return { cmn::BinResManager::getResourceData (id), (size_t) cmn::BinResManager::getPackedSize (id) };
}

juce::Image drawn (const cmn::ControlImageStrip& strip, int index, juce::Rectangle<float> area, int w, int h)
{
    // The image starts fully transparent, so every pixel with some alpha was drawn by drawFrame.
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // Images are drawn with the opacity of the current colour: an opaque one keeps the strip's own
    // alpha.
    g.setColour (juce::Colours::white);
    strip.drawFrame (g, index, area);
    return image;
}

// Looks at alpha alone: a drawn black pixel counts as content, while the colour of a fully
// transparent one does not matter.
bool isEmpty (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

/** Rows of column x whose pixel is (nearly) the given colour. */
juce::Range<int> rowsOf (const juce::Image& image, int x, juce::Colour colour)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        const auto p = image.getPixelAt (x, y);
        // The alpha limit leaves out rows the frame covers only in part, as happens when it lands
        // on half a pixel; the colour may be off by 2 per channel for rounding.
        if (p.getAlpha() > 250 && std::abs (p.getRed() - colour.getRed()) < 3 && std::abs (p.getGreen() - colour.getGreen()) < 3 && std::abs (p.getBlue() - colour.getBlue()) < 3)
        {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    // A juce::Range ends one past its last value: rows 17 to 80 give (17, 81). A column without a
    // match gives an empty range. Gaps between the first and last matching row go unnoticed.
    return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
}
}

//==============================================================================
TEST (PngFrameSize, productStripsCarryTheirFrameSize)
{
    const auto level = resourceBytes (cmn::ResId::knobLevelStrip);
    const auto knob = resourceBytes (cmn::ResId::knobStrip);
    const auto icon = resourceBytes (cmn::ResId::appIcon);

    auto s = frameSizeOfGuarded (level);
    EXPECT_EQ (s.width, 100);
    EXPECT_EQ (s.height, 100);

    s = frameSizeOfGuarded (knob);
    EXPECT_EQ (s.width, 64);
    EXPECT_EQ (s.height, 64);

    // The icon carries neither keyword. The reader says so with -1 and does not fall back to the
    // image's own size; that is left to SpriteSheet, which makes it one frame of 512 x 512.
    s = frameSizeOfGuarded (icon);
    EXPECT_EQ (s.width, -1);
    EXPECT_EQ (s.height, -1);
}

TEST (PngFrameSize, keywordRules)
{
    struct Case
    {
        const char* what;
        // Text chunks placed before and after the image data; the reader only gets as far as the
        // first group.
        std::vector<juce::MemoryBlock> before, after;
        int width, height;
    };

    // The number is what stands at the very end of the keyword part, so "frame_w=8px" gives 0, and
    // so does "frame_w" with its 8 behind the zero byte. In the case with three chunks the last
    // one would be able to turn 8 into 2 if reading went on after both sizes were known.
    const Case cases[] = {
        { "both", { tEXtChunk ("frame_w=8"), tEXtChunk ("frame_h=6") }, {}, 8, 6 },
        { "after the image data: not read", { tEXtChunk ("frame_w=8") }, { tEXtChunk ("frame_h=6") }, 8, -1 },
        { "number in the text part counts as 0", { tEXtChunk ("frame_w", "8"), tEXtChunk ("frame_h=6") }, {}, 0, 6 },
        { "minus sign right before the digits", { tEXtChunk ("frame_w=-8") }, {}, -8, -1 },
        { "no trailing digits", { tEXtChunk ("frame_w=8px") }, {}, 0, -1 },
        { "keyword anywhere in the text", { tEXtChunk ("my frame_h is 12") }, {}, -1, 12 },
        { "case matters", { tEXtChunk ("Frame_W=8") }, {}, -1, -1 },
        { "a later keyword overrides an earlier zero", { tEXtChunk ("frame_w=0"), tEXtChunk ("frame_w=9") }, {}, 9, -1 },
        { "stops once both are found", { tEXtChunk ("frame_w=8"), tEXtChunk ("frame_h=6"), tEXtChunk ("frame_w=2") }, {}, 8, 6 },
        { "huge number held in range", { tEXtChunk ("frame_w=99999999999999999999") }, {}, std::numeric_limits<int>::max(), -1 },
        { "other chunk types ignored", { pngChunk ("zTXt", "frame_w=8", 9) }, {}, -1, -1 },
    };

    for (const auto& c : cases)
    {
        // The frames really are 8 x 6, yet cases without a usable keyword expect -1 or 0: the
        // numbers come from the text chunks and not from the image.
        const auto png = makeStripPng (2, 8, 6, true, c.before, c.after);
        const auto s = frameSizeOfGuarded (png);
        EXPECT_EQ (s.width, c.width) << c.what;
        EXPECT_EQ (s.height, c.height) << c.what;
    }
}

TEST (PngFrameSize, hostileBytesStayInside)
{
    const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };

    // Builds a signature and one chunk whose declared length need not match its payload. No CRC is
    // added: a case that needs one puts four bytes at the end of the payload.
    auto withChunkHeader = [&] (juce::uint32 length, const char* type, const juce::String& payload, size_t cutTo = 0) {
        juce::MemoryBlock b (signature, sizeof (signature));
        juce::MemoryOutputStream out (b, true);
        out.writeIntBigEndian ((int) length);
        out.write (type, 4);
        out.write (payload.toRawUTF8(), payload.getNumBytesAsUTF8());
        // The stream enlarges its block ahead of what is written. Flushing trims it to the bytes
        // written, without which a length that runs past the end could still fall inside the
        // block.
        out.flush();
        if (cutTo > 0)
            b.setSize (cutTo);
        return b;
    };

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        int width;
    };
    // "frame_w=640" has 11 bytes, so a length of 12 is one too many. The chunk's data starts at
    // offset 16: adding 0xfffffff8 in 32 bits gives 8, the start of the same chunk. "frame_w=64"
    // fills its 10 bytes without a closing zero, so the search for digits has to stop at the
    // chunk's end; with one CRC byte missing the chunk is not read at all.
    const Case cases[] = {
        { "empty", {}, -1 },
        { "signature start only", juce::MemoryBlock (signature, 4), -1 },
        { "signature only", juce::MemoryBlock (signature, 8), -1 },
        { "cut chunk header", withChunkHeader (11, "tEXt", {}, 13), -1 },
        { "length runs past the end", withChunkHeader (12, "tEXt", "frame_w=640"), -1 },
        { "length wraps the offset", withChunkHeader (0xfffffff8u, "tEXt", "frame_w=64"), -1 },
        { "largest length", withChunkHeader (0xffffffffu, "tEXt", "frame_w=64"), -1 },
        { "keyword without zero, chunk ends at the CRC", withChunkHeader (10, "tEXt", "frame_w=64CRC!"), 64 },
        { "keyword without zero, CRC cut off", withChunkHeader (10, "tEXt", "frame_w=64CR"), -1 },
        { "zero-length text chunk", withChunkHeader (0, "tEXt", "CRC!"), -1 },
        { "not a PNG", juce::MemoryBlock ("GIF89a frame_w=64", 17), -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (frameSizeOfGuarded (c.bytes).width, c.width) << c.what;

    // Again not -1 to begin with: a null pointer must still set both results, whatever size is
    // claimed.
    int w = 0, h = 0;
    cmn::readPngFrameSize (nullptr, 100, w, h);
    EXPECT_EQ (w, -1);
    EXPECT_EQ (h, -1);
}

TEST (PngFrameSize, truncatedProductStrip)
{
    // Resource 6: signature, header chunk (ends at 33), "frame_w=64" chunk (11 bytes of data,
    // ends at 56), "frame_h=64" chunk (ends at 79), then the image data.
    const auto knob = resourceBytes (cmn::ResId::knobStrip);

    for (size_t cut = 0; cut < 200; ++cut)
    {
        // The limit keeps the copy inside the resource, should that ever be shorter than the
        // longest cut.
        juce::MemoryBlock part (knob.getData(), juce::jmin (cut, knob.getSize()));
        const auto s = frameSizeOfGuarded (part);
        // A chunk counts only when its CRC is there too: 33 + 4 (length) + 4 (type) + 11 (data) +
        // 4 (CRC) = 56. At a cut of 55 the text is complete and the width is still -1.
        EXPECT_EQ (s.width, cut >= 56 ? 64 : -1) << cut;
        EXPECT_EQ (s.height, cut >= 79 ? 64 : -1) << cut;
    }
}

//==============================================================================
TEST (SpriteSheet, productStripsDecodeWithTheirFrames)
{
    const cmn::SpriteSheet knob (cmn::ResId::knobStrip), level (cmn::ResId::knobLevelStrip), icon (cmn::ResId::appIcon);

    EXPECT_EQ (knob.getFrameWidth(), 64);
    EXPECT_EQ (knob.getFrameHeight(), 64);
    EXPECT_TRUE (knob.isVertical());
    EXPECT_EQ (knob.getNumFrames(), 127);
    EXPECT_EQ (level.getNumFrames(), 127);
    // The last of 127 frames starts at 126 * 100 = 12600.
    EXPECT_EQ (level.getFrameArea (126), juce::Rectangle<int> (0, 12600, 100, 100));

    // No metadata: one frame of the whole image.
    EXPECT_EQ (icon.getFrameWidth(), 512);
    EXPECT_EQ (icon.getFrameHeight(), 512);
    EXPECT_EQ (icon.getNumFrames(), 1);

    // Frames are numbered 0 to 126, so 127 is the first index past the end. Both wrong indexes
    // give an empty area, not one outside the image.
    EXPECT_TRUE (knob.getFrameArea (127).isEmpty());
    EXPECT_TRUE (knob.getFrameArea (-1).isEmpty());
}

TEST (SpriteSheet, missingOrUnusableFrameSizeMeansTheWholeSide)
{
    struct Case
    {
        const char* what;
        std::vector<juce::MemoryBlock> chunks;
        int frameW, frameH, frames;
    };
    // The image is 8 x 18, three frames of 8 x 6. A height of -6, or one held at the largest int,
    // cannot be used and becomes the whole 18, which leaves one frame. The number after the zero
    // byte is read as 0; the width of 8 expected there is the image's own.
    const Case cases[] = {
        { "vertical strip", { tEXtChunk ("frame_w=8"), tEXtChunk ("frame_h=6") }, 8, 6, 3 },
        { "number after the zero byte", { tEXtChunk ("frame_w", "8"), tEXtChunk ("frame_h=6") }, 8, 6, 3 },
        { "negative", { tEXtChunk ("frame_w=8"), tEXtChunk ("frame_h=-6") }, 8, 18, 1 },
        { "larger than the image", { tEXtChunk ("frame_w=8"), tEXtChunk ("frame_h=99999999999") }, 8, 18, 1 },
        { "none", {}, 8, 18, 1 },
    };

    // Images are cached by id, so each sheet gets an id of its own and cannot be handed the image
    // of another.
    int id = 91000;
    for (const auto& c : cases)
    {
        const auto png = makeStripPng (3, 8, 6, true, c.chunks);
        const cmn::SpriteSheet sheet (++id, png.getData(), png.getSize());
        EXPECT_EQ (sheet.getFrameWidth(), c.frameW) << c.what;
        EXPECT_EQ (sheet.getFrameHeight(), c.frameH) << c.what;
        EXPECT_EQ (sheet.getNumFrames(), c.frames) << c.what;
    }

    // Four frames side by side make an image of 20 x 7; frame 2 starts at x = 2 * 5 = 10.
    const auto horizontal = makeStripPng (4, 5, 7, false, { tEXtChunk ("frame_w=5"), tEXtChunk ("frame_h=7") });
    const cmn::SpriteSheet sheet (++id, horizontal.getData(), horizontal.getSize());
    EXPECT_FALSE (sheet.isVertical());
    EXPECT_EQ (sheet.getNumFrames(), 4);
    EXPECT_EQ (sheet.getFrameArea (2), juce::Rectangle<int> (10, 0, 5, 7));
}

TEST (SpriteSheet, cacheSharesOneImageUntilTheLastHandleGoes)
{
    // The counts below start from zero, so no handle to this strip may still be alive from
    // elsewhere in the program.
    ASSERT_FALSE (cmn::SpriteSheet::isCached (cmn::ResId::knobStrip));

    // Keeps the first decode's pixels alive after the cache has dropped them, without counting as
    // a handle. The later decode therefore cannot get the same address, which the comparison at
    // the end relies on.
    juce::Image firstDecode;
    {
        // Two knobs' strips: one decode, two handles.
        auto first = std::make_unique<cmn::ControlImageStrip> (cmn::ResId::knobStrip);
        auto second = std::make_unique<cmn::ControlImageStrip> (cmn::ResId::knobStrip);
        ASSERT_TRUE (first->hasImage());
        // Compares the pixel data's address, not its content: two separate decodes would look
        // alike but fail here.
        EXPECT_EQ (first->sheet->getImage().getPixelData(), second->sheet->getImage().getPixelData());
        EXPECT_EQ (cmn::SpriteSheet::getNumHandles (cmn::ResId::knobStrip), 2);
        firstDecode = first->sheet->getImage();

        // Copies count; a copy going away gives its count back.
        {
            cmn::SpriteSheet copy (*first->sheet);
            cmn::SpriteSheet copyOfCopy = copy;
            EXPECT_EQ (cmn::SpriteSheet::getNumHandles (cmn::ResId::knobStrip), 4);
            EXPECT_EQ (copyOfCopy.getImage().getPixelData(), firstDecode.getPixelData());
        }
        EXPECT_EQ (cmn::SpriteSheet::getNumHandles (cmn::ResId::knobStrip), 2);

        // Assignment takes a count of the new id and gives back the old one's, last one included.
        {
            cmn::SpriteSheet other (cmn::ResId::knobLevelStrip);
            EXPECT_EQ (cmn::SpriteSheet::getNumHandles (cmn::ResId::knobLevelStrip), 1);
            // The only handle of the level strip moves over to the knob strip: the level entry
            // goes at once and the knob count rises from 2 to 3.
            other = *second->sheet;
            EXPECT_FALSE (cmn::SpriteSheet::isCached (cmn::ResId::knobLevelStrip));
            EXPECT_EQ (cmn::SpriteSheet::getNumHandles (cmn::ResId::knobStrip), 3);
            // Assigning a sheet to itself must leave the count as it is, neither taking one nor
            // losing one.
            other = other;
            EXPECT_EQ (cmn::SpriteSheet::getNumHandles (cmn::ResId::knobStrip), 3);
            EXPECT_EQ (other.getNumFrames(), 127);
        }

        first.reset();
        EXPECT_TRUE (cmn::SpriteSheet::isCached (cmn::ResId::knobStrip));
        EXPECT_EQ (cmn::SpriteSheet::getNumHandles (cmn::ResId::knobStrip), 1);
        EXPECT_EQ (second->getNumFrames(), 127);
    }

    // The last handle took the entry with it; the next one decodes again.
    EXPECT_FALSE (cmn::SpriteSheet::isCached (cmn::ResId::knobStrip));

    const cmn::SpriteSheet again (cmn::ResId::knobStrip);
    EXPECT_EQ (cmn::SpriteSheet::getNumHandles (cmn::ResId::knobStrip), 1);
    EXPECT_NE (again.getImage().getPixelData(), firstDecode.getPixelData());
    EXPECT_EQ (again.getNumFrames(), 127);
}

TEST (SpriteSheet, hostileBytesGiveNoStrip)
{
    const auto knob = resourceBytes (cmn::ResId::knobStrip);
    const auto small = makeStripPng (3, 8, 6, true, { tEXtChunk ("frame_w=8"), tEXtChunk ("frame_h=6") });

    std::vector<std::pair<juce::String, juce::MemoryBlock>> cases;
    // The cuts fall in the signature, in the first text chunk (40), right before the image data
    // (79) and inside it. A PNG's closing IEND chunk takes 12 bytes, so size - 13 also reaches
    // into the chunk before it; size - 1 lacks a single byte.
    for (size_t cut : { (size_t) 0, (size_t) 4, (size_t) 8, (size_t) 40, (size_t) 79, (size_t) 200, (size_t) 5000,
                        knob.getSize() - 13, knob.getSize() - 1 })
        cases.push_back ({ "strip cut at " + juce::String ((int) cut), juce::MemoryBlock (knob.getData(), cut) });

    auto bogus = small;
    // Offset 33 follows the signature (8) and the header chunk (25). PNG lengths are big-endian,
    // so this is the highest byte and the length becomes at least 0xff000000, far past the end.
    static_cast<juce::uint8*> (bogus.getData())[33] = 0xff; // length of the first text chunk
    cases.push_back ({ "bogus text chunk length", bogus });
    // The 29 bytes take in the literal's closing zero: 8 of signature, 8 of chunk header and the
    // 13 of data IHDR declares, with no CRC after them.
    cases.push_back ({ "random bytes", juce::MemoryBlock ("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDRjunkjunkjunk", 29) });

    int id = 92000;
    for (const auto& [what, bytes] : cases)
    {
        GuardedBytes guarded (bytes.getData(), bytes.getSize());
        const cmn::SpriteSheet sheet (++id, guarded.data(), guarded.size());

        // A cut or broken PNG decodes to nothing (the loader stops at the first error or short
        // read): nothing cached, no frames, a strip without image that draws nothing.
        EXPECT_FALSE (sheet.getImage().isValid()) << what;
        EXPECT_FALSE (cmn::SpriteSheet::isCached (id)) << what;
        EXPECT_EQ (sheet.getNumFrames(), 0) << what;

        cmn::ControlImageStrip strip (sheet, {}, {});
        EXPECT_FALSE (strip.hasImage()) << what;
        // Without frames there is no index to give, hence -1 and not frame 0.
        EXPECT_EQ (strip.getFrameForProportion (0.5), -1) << what;
        EXPECT_TRUE (isEmpty (drawn (strip, 0, { 0, 0, 8, 8 }, 8, 8))) << what;
    }

    // The whole strip through the same guard decodes as it should.
    GuardedBytes whole (knob.getData(), knob.getSize());
    const cmn::SpriteSheet complete (92999, whole.data(), whole.size());
    EXPECT_EQ (complete.getNumFrames(), 127);

    // Bytes that are no image at all: nothing cached, nothing counted.
    const cmn::SpriteSheet none (93000, "not a png", 9);
    EXPECT_FALSE (none.getImage().isValid());
    EXPECT_FALSE (cmn::SpriteSheet::isCached (93000));
    EXPECT_FALSE (cmn::ControlImageStrip (93001).hasImage()); // absent resource id
}

//==============================================================================
TEST (ControlImageStrip, drawsOnlyFramesInsideTheStrip)
{
    const auto png = makeStripPng (3, 8, 6, true, { tEXtChunk ("frame_w=8"), tEXtChunk ("frame_h=6") });
    const cmn::ControlImageStrip strip (cmn::SpriteSheet (94000, png.getData(), png.getSize()), {}, {});

    for (int index : { -1, 3, 127 })
        EXPECT_TRUE (isEmpty (drawn (strip, index, { 0, 0, 8, 6 }, 8, 6))) << index;

    // Each frame fills the whole area with its own colour; frame 0 is the top one.
    for (int index = 0; index < 3; ++index)
    {
        const auto image = drawn (strip, index, { 0, 0, 8, 6 }, 8, 6);
        // The centre and two opposite corners: a frame drawn too small, shifted or mixed with its
        // neighbour would show at the corners.
        EXPECT_EQ (image.getPixelAt (4, 3), stripFrameColour (index)) << index;
        EXPECT_EQ (image.getPixelAt (0, 0), stripFrameColour (index)) << index;
        EXPECT_EQ (image.getPixelAt (7, 5), stripFrameColour (index)) << index;
    }
}

TEST (ControlImageStrip, imageAreaMovesTheFrameInFramePixels)
{
    // The panel's knob placement: a 64 x 64 frame drawn at its own size, 23 frame pixels up.
    const auto png = makeStripPng (2, 64, 64, true, { tEXtChunk ("frame_w=64"), tEXtChunk ("frame_h=64") });
    const cmn::ControlImageStrip strip (cmn::SpriteSheet (94001, png.getData(), png.getSize()),
                                        { 0.1, 0.2, 0.3, 0.4 }, { 0, -23, 64, 64 });

    // 40 - 23 = 17 for the top and 17 + 64 = 81 for the end. The image is higher than the area, so
    // the moved frame is not clipped.
    auto image = drawn (strip, 1, { 0, 40, 64, 64 }, 64, 120);
    EXPECT_EQ (rowsOf (image, 32, stripFrameColour (1)), juce::Range<int> (17, 81));

    // Into a 32 x 32 area the frame is halved, and so is the move: 11.5 pixels up.
    image = drawn (strip, 0, { 0, 40, 32, 32 }, 64, 120);
    const auto rows = rowsOf (image, 16, stripFrameColour (0));
    EXPECT_EQ (rows.getStart(), 29); // 28.5, its half-covered row not counted
    // The frame ends at 28.5 + 32 = 60.5, so row 60 is half covered as well and row 59 is the last
    // one counted.
    EXPECT_EQ (rows.getEnd(), 60);

    // An empty image area draws the frame as it is, fitted and centred.
    const cmn::ControlImageStrip plain (cmn::SpriteSheet (94001, png.getData(), png.getSize()), {}, {});
    image = drawn (plain, 0, { 0, 40, 64, 64 }, 64, 120);
    EXPECT_EQ (rowsOf (image, 32, stripFrameColour (0)), juce::Range<int> (40, 104));
}

TEST (ControlImageStrip, frameForProportion)
{
    const cmn::ControlImageStrip strip (cmn::ResId::knobStrip);
    ASSERT_EQ (strip.getNumFrames(), 127);

    // ceil (126 p): the first frame only at the start, the last only at the end.
    const std::pair<double, int> cases[] = { { 0.0, 0 }, { 1e-9, 1 }, { 0.5, 63 }, { 0.504, 64 }, { 0.99, 125 }, { 0.9999, 126 }, { 1.0, 126 } };
    for (const auto& [p, frame] : cases)
        EXPECT_EQ (strip.getFrameForProportion (p), frame) << p;

    EXPECT_EQ (cmn::ControlImageStrip (93002).getFrameForProportion (0.5), -1);
}
