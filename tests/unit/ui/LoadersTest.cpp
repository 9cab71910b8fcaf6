// Images, fonts and drawables decoded from the embedded table.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "cmn/ui/BinResManager.h"

namespace
{
// One expected result of getImage. The format is checked along with the size because it follows
// from how the PNG is stored.
struct ImageCase
{
    int id;
    int width, height;
    juce::Image::PixelFormat format;
};

// Pixel sizes the panels, knobs and banners are laid out for; RGB PNGs decode to RGB,
// RGBA and palette-with-transparency ones to ARGB.
const ImageCase imageCases[] = {
    { 1, 100, 12700, juce::Image::ARGB },
    { 2, 819, 563, juce::Image::ARGB },
    { 3, 819, 563, juce::Image::ARGB },
    { 4, 819, 563, juce::Image::ARGB },
    { 5, 128, 128, juce::Image::ARGB },
    { 6, 64, 8128, juce::Image::ARGB },
    { 7, 2179, 576, juce::Image::ARGB },
    { 8, 626, 362, juce::Image::RGB },
    { 9, 512, 512, juce::Image::ARGB },
    { 64013, 134, 128, juce::Image::ARGB },
    { 64034, 728, 90, juce::Image::RGB },
    { 64035, 728, 90, juce::Image::RGB },
    { 64036, 728, 90, juce::Image::RGB },
    { 64037, 728, 90, juce::Image::RGB },
    { 64038, 728, 90, juce::Image::RGB },
};

// 64013 is left out of the run from 64008 to 64032 because it is a PNG and has its row in
// imageCases.
const int svgIds[] = { 64008, 64009, 64010, 64011, 64012, 64014, 64015, 64016, 64017, 64018, 64019, 64020,
                       64021, 64022, 64023, 64024, 64025, 64026, 64027, 64028, 64029, 64030, 64031, 64032 };

// Builds the bytes of a text file in memory: the prefix, usually a byte order mark, then the text
// without a terminator. bigEndian matters only together with utf16, and the caller has to pick a
// prefix that agrees with both flags, as nothing here checks it.
juce::MemoryBlock bytesOf (const juce::String& text, const std::vector<juce::uint8>& prefix = {},
                           bool utf16 = false, bool bigEndian = false)
{
    juce::MemoryBlock block (prefix.data(), prefix.size());

    if (! utf16)
    {
        block.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
        return block;
    }

    // Walks 16-bit units up to the terminating zero, which is not written. For '<' (0x3c) the
    // little-endian bytes are 3c 00 and the big-endian ones 00 3c.
    for (auto* p = text.toUTF16().getAddress(); *p != 0; ++p)
    {
        // The unit's type differs between platforms and may be signed; the unsigned 16-bit value
        // makes the shift and mask below give the same bytes everywhere.
        const auto unit = (juce::uint16) *p;
        const juce::uint8 pair[2] = { (juce::uint8) (bigEndian ? unit >> 8 : unit & 0xff),
                                      (juce::uint8) (bigEndian ? unit & 0xff : unit >> 8) };
        block.append (pair, 2);
    }

    return block;
}

// Draws onto a transparent square, so the alpha of a pixel tells how strongly the drawable covered
// it.
juce::Image render (const juce::Drawable& drawable, int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // stretchToFit fills the whole square whatever the drawable's proportions are.
    drawable.drawWithin (g, { 0.0f, 0.0f, (float) size, (float) size }, juce::RectanglePlacement::stretchToFit, 1.0f);
    return image;
}

// Pure ASCII, so the same text can be written as UTF-8 or UTF-16 without any character needing
// more than one unit.
const char* const smallSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">"
                             "<rect x=\"0\" y=\"0\" width=\"4\" height=\"4\" fill=\"#000000\"/></svg>";
}

TEST (Loaders, imagesDecodeAtTheirLayoutSizeAndFormat)
{
    for (const auto& c : imageCases)
    {
        SCOPED_TRACE ("resource " + std::to_string (c.id));
        const auto image = cmn::BinResManager::getImage (c.id);
        // ASSERT leaves the test here for a null image, whose size and format checks would only
        // add noise.
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
        EXPECT_EQ (image.getFormat(), c.format);
    }
}

TEST (Loaders, nonImageResourcesGiveNullImages)
{
    using namespace cmn::ResId;

    // These ids are in the table but hold fonts and pictures of another kind; getImage has to
    // answer with a null image for them too.
    for (int id : { regularFont, boldFont, newVersionPicture, closeIcon, winterOrnament })
        EXPECT_FALSE (cmn::BinResManager::getImage (id).isValid()) << id;
}

TEST (Loaders, theTwoFontsAreRobotoRegularAndBold)
{
    const auto regular = cmn::BinResManager::getTypeface (cmn::ResId::regularFont);
    const auto bold = cmn::BinResManager::getTypeface (cmn::ResId::boldFont);
    // Both pointers are dereferenced below, so a null one has to end the test.
    ASSERT_NE (regular, nullptr);
    ASSERT_NE (bold, nullptr);

    // Windows names a font loaded from memory by its full name ("Roboto Bold", no style).
    const auto fullName = [] (const juce::Typeface::Ptr& t) { return (t->getName() + " " + t->getStyle()).trim(); };
    EXPECT_TRUE (regular->getName().startsWith ("Roboto"));
    // Name and style are joined and trimmed, so "Roboto" with style "Regular" and "Roboto" with no
    // style are both accepted.
    EXPECT_TRUE (fullName (regular) == "Roboto Regular" || fullName (regular) == "Roboto") << fullName (regular);
    EXPECT_EQ (fullName (bold), "Roboto Bold");

    // Real outlines: the same text is wider in bold.
    const juce::Font regularFont (regular), boldFont (bold);
    EXPECT_GT (boldFont.withHeight (16.0f).getStringWidthFloat ("Copperhaze"),
               regularFont.withHeight (16.0f).getStringWidthFloat ("Copperhaze"));
    // Ten letters in more than 40 pixels means over 4 pixels each on average, which rules out a
    // font whose glyphs have no width.
    EXPECT_GT (regularFont.withHeight (16.0f).getStringWidthFloat ("Copperhaze"), 40.0f);
}

TEST (Loaders, bytesThatAreNoFontGiveNoTypeface)
{
    // One id holds a PNG and the other an SVG. The answer has to be a null pointer, not a
    // substitute typeface.
    for (int id : { cmn::ResId::logo, cmn::ResId::closeIcon })
        EXPECT_EQ (cmn::BinResManager::getTypeface (id), nullptr) << id;
}

TEST (Loaders, everySvgResourceBecomesADrawable)
{
    for (int id : svgIds)
    {
        SCOPED_TRACE ("resource " + std::to_string (id));
        auto drawable = cmn::BinResManager::getDrawable (id);
        ASSERT_NE (drawable, nullptr);
        // A document can parse and still hold nothing to draw; empty bounds reveal that.
        EXPECT_FALSE (drawable->getDrawableBounds().isEmpty());
    }
}

TEST (Loaders, pngsAndFontsAreNoDrawables)
{
    using namespace cmn::ResId;

    // JUCE's own Drawable::createFromImageData turns a PNG into an image drawable, so getDrawable
    // must not simply pass such bytes on to it.
    for (int id : { knobLevelStrip, logo, switchStates, regularFont, boldFont })
        EXPECT_EQ (cmn::BinResManager::getDrawable (id), nullptr) << id;
}

TEST (Loaders, svgTextIsReadWithAnyByteOrderMark)
{
    const std::vector<juce::uint8> utf8Bom { 0xef, 0xbb, 0xbf }, utf16LeBom { 0xff, 0xfe }, utf16BeBom { 0xfe, 0xff };

    // The first text has no mark and is read as UTF-8. In the UTF-16 cases the mark has to agree
    // with the byte order that bytesOf writes.
    EXPECT_NE (cmn::BinResManager::parseSvg (bytesOf (smallSvg)), nullptr);
    EXPECT_NE (cmn::BinResManager::parseSvg (bytesOf (smallSvg, utf8Bom)), nullptr);
    EXPECT_NE (cmn::BinResManager::parseSvg (bytesOf (smallSvg, utf16LeBom, true, false)), nullptr);
    EXPECT_NE (cmn::BinResManager::parseSvg (bytesOf (smallSvg, utf16BeBom, true, true)), nullptr);

    // An XML declaration has to stand at the very start of the text, so a mark left in front of it
    // could upset the parser. The plain smallSvg has no declaration and would not show this.
    auto withBom = cmn::BinResManager::parseSvg (bytesOf (juce::String ("<?xml version=\"1.0\"?>\n") + smallSvg, utf8Bom));
    ASSERT_NE (withBom, nullptr);
    EXPECT_NE (juce::Drawable::createFromSVG (*withBom), nullptr);
}

TEST (Loaders, onlyAnSvgRootElementCounts)
{
    // The cases are a longer name that begins with svg, the wrong letter case (XML names are
    // case-sensitive), an svg element below another root, and text that is not XML.
    for (const char* text : { "<svgx width=\"4\"/>", "<SVG width=\"4\"/>", "<html><svg/></html>", "not xml at all", "" })
        EXPECT_EQ (cmn::BinResManager::parseSvg (bytesOf (text)), nullptr) << text;
}

TEST (Loaders, opacityGoesOnTheDirectChildrenOfTheRootOnly)
{
    // The ornament has nested definitions (gradients with stops, filters) under its top-level elements.
    const auto ornament = cmn::ResId::winterOrnament;
    auto stored = cmn::BinResManager::getSvgDocument (ornament);
    auto halved = cmn::BinResManager::getSvgDocument (ornament, 0.5f);
    ASSERT_NE (stored, nullptr);
    ASSERT_NE (halved, nullptr);

    int grandchildren = 0;

    for (auto* child : halved->getChildIterator())
    {
        // In SVG, fill-opacity is inherited, so setting it on a top-level group also reaches the
        // shapes inside that group which don't set their own.
        EXPECT_EQ (child->getStringAttribute ("fill-opacity"), "0.5") << child->getTagName();

        for (auto* grandchild : child->getChildIterator())
        {
            // Counted because the check on nested elements would pass without testing anything if
            // the document had none.
            ++grandchildren;
            EXPECT_FALSE (grandchild->hasAttribute ("fill-opacity")) << grandchild->getTagName();
        }
    }

    EXPECT_GT (grandchildren, 0);
    EXPECT_GT (halved->getNumChildElements(), 0);

    // Opacity 1 keeps the document as stored.
    auto unchanged = cmn::BinResManager::getSvgDocument (ornament, 1.0f);
    juce::MemoryBlock raw;
    // The stored bytes are parsed here without getSvgDocument, to have something independent to
    // compare with.
    ASSERT_TRUE (cmn::BinResManager::getResource (ornament, raw));
    auto direct = juce::parseXML (juce::String::createStringFromData (raw.getData(), (int) raw.getSize()));
    ASSERT_NE (direct, nullptr);
    // With false as second argument the order of the attributes has to match as well.
    EXPECT_TRUE (unchanged->isEquivalentTo (direct.get(), false));
}

TEST (Loaders, opacityShowsInTheDrawnPicture)
{
    // The menu icon: three black bars drawn with fills.
    auto opaque = cmn::BinResManager::getDrawableWithOpacity (cmn::ResId::menuIcon, 1.0f);
    auto half = cmn::BinResManager::getDrawableWithOpacity (cmn::ResId::menuIcon, 0.5f);
    ASSERT_NE (opaque, nullptr);
    ASSERT_NE (half, nullptr);

    const auto a = render (*opaque, 48), b = render (*half, 48);
    int maxOpaque = 0, maxHalf = 0;

    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
        {
            // The highest alpha comes from pixels wholly inside a bar, so softened edges don't
            // affect the result.
            maxOpaque = juce::jmax (maxOpaque, (int) a.getPixelAt (x, y).getAlpha());
            maxHalf = juce::jmax (maxHalf, (int) b.getPixelAt (x, y).getAlpha());
        }

    EXPECT_EQ (maxOpaque, 255);
    // Half of 255 is 127.5, so 127 to 129 are accepted.
    EXPECT_NEAR (maxHalf, 128, 1);
}
