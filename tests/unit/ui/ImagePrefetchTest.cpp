// Image resources decoded ahead on threads of their own while an editor is built: each prefetched
// image is handed out once, to the first load of its id, and is the same image a load decodes.
#include <gtest/gtest.h>

#include <thread>

#include "cmn/ui/BinResManager.h"
#include "cmn/ui/ImagePrefetch.h"
#include "cmn/ui/ResourceIds.h"
#include "cmn/ui/SpriteSheet.h"
#include "tests/unit/ui/ImageComparison.h"

using copperhaze::test::samePixels;

namespace
{
bool sameStorage (const juce::Image& a, const juce::Image& b)
{
    return a.getPixelData() == b.getPixelData();
}
} // namespace

TEST (ImagePrefetch, eachImageIsHandedOutOnceAndIsTheImageALoadDecodes)
{
    const int ids[] = { cmn::ResId::controlPanel, cmn::ResId::tubeGlow, cmn::ResId::switchStates, cmn::ResId::productCard };
    const cmn::ImagePrefetch prefetch ({ ids[0], ids[1], ids[2], ids[3] });

    for (const auto id : ids)
    {
        SCOPED_TRACE (id);
        const auto prefetched = cmn::BinResManager::getImage (id);
        const auto fresh = cmn::BinResManager::decodeImage (id);
        ASSERT_TRUE (prefetched.isValid());
        EXPECT_TRUE (samePixels (prefetched, fresh));

        // Nothing is kept: the next load of the id decodes anew.
        const auto again = cmn::BinResManager::getImage (id);
        EXPECT_TRUE (samePixels (again, fresh));
        EXPECT_FALSE (sameStorage (again, prefetched));
        EXPECT_FALSE (cmn::ImagePrefetch::take (id).isValid());
    }
}

TEST (ImagePrefetch, onlyALivePrefetchHandsOutImages)
{
    EXPECT_FALSE (cmn::ImagePrefetch::take (cmn::ResId::logo).isValid());

    {
        // Never taken: the prefetch waits for its decoding and lets the image go.
        const cmn::ImagePrefetch prefetch ({ cmn::ResId::logo, cmn::ResId::knobLevelStrip });
    }

    EXPECT_FALSE (cmn::ImagePrefetch::take (cmn::ResId::logo).isValid());
    EXPECT_TRUE (cmn::BinResManager::getImage (cmn::ResId::logo).isValid());
}

TEST (ImagePrefetch, idsThatAreNoImageGiveNullImagesAsALoadDoes)
{
    const int absentId = 12345;
    const cmn::ImagePrefetch prefetch ({ absentId, cmn::ResId::regularFont });

    EXPECT_FALSE (cmn::BinResManager::getImage (absentId).isValid());
    EXPECT_FALSE (cmn::BinResManager::getImage (cmn::ResId::regularFont).isValid());
}

TEST (ImagePrefetch, twoLivePrefetchesOfOneIdEachHandOutTheirOwn)
{
    const cmn::ImagePrefetch first ({ cmn::ResId::logo });
    const cmn::ImagePrefetch second ({ cmn::ResId::logo });

    const auto a = cmn::ImagePrefetch::take (cmn::ResId::logo);
    const auto b = cmn::ImagePrefetch::take (cmn::ResId::logo);
    ASSERT_TRUE (a.isValid());
    ASSERT_TRUE (b.isValid());
    EXPECT_FALSE (sameStorage (a, b));
    EXPECT_FALSE (cmn::ImagePrefetch::take (cmn::ResId::logo).isValid());
}

TEST (ImagePrefetch, aTakeOnAnotherThreadWaitsForTheImage)
{
    const cmn::ImagePrefetch prefetch ({ cmn::ResId::knobLevelStrip });
    juce::Image taken;
    std::thread other ([&taken] { taken = cmn::ImagePrefetch::take (cmn::ResId::knobLevelStrip); });
    other.join();

    EXPECT_EQ (taken.getBounds(), juce::Rectangle<int> (0, 0, 100, 12700));
    EXPECT_FALSE (cmn::ImagePrefetch::take (cmn::ResId::knobLevelStrip).isValid());
}

TEST (ImagePrefetch, aStripFromTheResourceTableTakesThePrefetchedImageAndGivenBytesDoNot)
{
    ASSERT_FALSE (cmn::SpriteSheet::isCached (cmn::ResId::knobStrip));
    const cmn::ImagePrefetch prefetch ({ cmn::ResId::knobStrip, cmn::ResId::knobStrip });

    {
        const auto size = (size_t) cmn::BinResManager::getPackedSize (cmn::ResId::knobStrip);
        const cmn::SpriteSheet fromBytes (cmn::ResId::knobStrip, cmn::BinResManager::getResourceData (cmn::ResId::knobStrip), size);
        ASSERT_TRUE (fromBytes.getImage().isValid());
    }

    ASSERT_FALSE (cmn::SpriteSheet::isCached (cmn::ResId::knobStrip));

    const cmn::SpriteSheet sheet (cmn::ResId::knobStrip);
    EXPECT_TRUE (samePixels (sheet.getImage(), cmn::BinResManager::decodeImage (cmn::ResId::knobStrip)));
    EXPECT_EQ (sheet.getNumFrames(), 127);

    // The bytes-given sheet took nothing and the table's sheet took one: one of the two is left.
    EXPECT_TRUE (cmn::ImagePrefetch::take (cmn::ResId::knobStrip).isValid());
    EXPECT_FALSE (cmn::ImagePrefetch::take (cmn::ResId::knobStrip).isValid());
}
