// Image resources decoded ahead on threads of their own, once for the process: every load of a
// prefetched id shares the prefetch's image, which is the image a load decodes, also when the
// load comes while it is still being decoded.
#include <gtest/gtest.h>

#include <thread>

#include "cmn/ui/BinResManager.h"
#include "cmn/ui/ImagePrefetch.h"
#include "cmn/ui/ResourceIds.h"
#include "cmn/ui/SpriteSheet.h"
#include "tests/common/ImageComparison.h"

using copperhaze::test::samePixels;

namespace
{
bool sameStorage (const juce::Image& a, const juce::Image& b)
{
    return a.getPixelData() == b.getPixelData();
}
} // namespace

TEST (ImagePrefetch, everyLoadSharesThePrefetchedImageWhichIsTheImageALoadDecodes)
{
    const int ids[] = { cmn::ResId::controlPanel, cmn::ResId::tubeGlow, cmn::ResId::switchStates, cmn::ResId::productCard };

    {
        const cmn::ImagePrefetch prefetch ({ ids[0], ids[1], ids[2], ids[3] });

        for (const auto id : ids)
        {
            SCOPED_TRACE (id);
            const auto prefetched = cmn::BinResManager::getImage (id);
            ASSERT_TRUE (prefetched.isValid());
            EXPECT_TRUE (samePixels (prefetched, cmn::BinResManager::decodeImage (id)));

            // A reopening editor loads it again: the same pixels, not decoded a second time.
            EXPECT_TRUE (sameStorage (cmn::BinResManager::getImage (id), prefetched));
        }
    }

    // Once the prefetch is gone, a load decodes anew.
    EXPECT_FALSE (cmn::ImagePrefetch::getDecoded (ids[0]).isValid());
    EXPECT_TRUE (samePixels (cmn::BinResManager::getImage (ids[0]), cmn::BinResManager::decodeImage (ids[0])));
}

TEST (ImagePrefetch, idsThatAreNoImageGiveNullImagesAsALoadDoes)
{
    const int absentId = 12345;
    const cmn::ImagePrefetch prefetch ({ absentId, cmn::ResId::regularFont });

    EXPECT_FALSE (cmn::BinResManager::getImage (absentId).isValid());
    EXPECT_FALSE (cmn::BinResManager::getImage (cmn::ResId::regularFont).isValid());
}

TEST (ImagePrefetch, loadsOnTwoThreadsWhileDecodingBothWaitForTheOneImage)
{
    // Loaded at once after the start, as by an editor a host opens right after loading the
    // plug-in: the largest image is surely still being decoded.
    const cmn::ImagePrefetch prefetch ({ cmn::ResId::knobLevelStrip, cmn::ResId::controlPanel });
    juce::Image onOtherThread;
    std::thread other ([&onOtherThread] { onOtherThread = cmn::ImagePrefetch::getDecoded (cmn::ResId::knobLevelStrip); });
    const auto here = cmn::ImagePrefetch::getDecoded (cmn::ResId::knobLevelStrip);
    other.join();

    ASSERT_TRUE (here.isValid());
    EXPECT_TRUE (sameStorage (here, onOtherThread));
    EXPECT_TRUE (samePixels (here, cmn::BinResManager::decodeImage (cmn::ResId::knobLevelStrip)));
}

TEST (ImagePrefetch, everyInstanceSharesTheOneLivePrefetchAndANewOneFollowsTheLast)
{
    auto first = cmn::ImagePrefetch::share ({ cmn::ResId::logo });
    auto second = cmn::ImagePrefetch::share ({ cmn::ResId::logo });
    EXPECT_EQ (first, second);

    const auto image = cmn::ImagePrefetch::getDecoded (cmn::ResId::logo);
    ASSERT_TRUE (image.isValid());

    first.reset();
    EXPECT_TRUE (sameStorage (cmn::ImagePrefetch::getDecoded (cmn::ResId::logo), image));

    second.reset();
    EXPECT_FALSE (cmn::ImagePrefetch::getDecoded (cmn::ResId::logo).isValid());

    const auto third = cmn::ImagePrefetch::share ({ cmn::ResId::logo });
    EXPECT_TRUE (samePixels (cmn::ImagePrefetch::getDecoded (cmn::ResId::logo), image));
}

TEST (ImagePrefetch, aPrefetchEndedAtOnceLeavesLoadsToDecodeThemselves)
{
    {
        // A scanning host's instance: made and ended at once, nothing of it is waited for long.
        const cmn::ImagePrefetch prefetch (std::vector<int> (16, cmn::ResId::knobLevelStrip));
    }

    EXPECT_TRUE (samePixels (cmn::BinResManager::getImage (cmn::ResId::knobLevelStrip),
                             cmn::BinResManager::decodeImage (cmn::ResId::knobLevelStrip)));
}

TEST (ImagePrefetch, aStripFromTheResourceTableSharesThePrefetchedImageAndGivenBytesDoNot)
{
    ASSERT_FALSE (cmn::SpriteSheet::isCached (cmn::ResId::knobStrip));
    const cmn::ImagePrefetch prefetch ({ cmn::ResId::knobStrip });
    const auto prefetched = cmn::ImagePrefetch::getDecoded (cmn::ResId::knobStrip);

    {
        const auto size = (size_t) cmn::BinResManager::getPackedSize (cmn::ResId::knobStrip);
        const cmn::SpriteSheet fromBytes (cmn::ResId::knobStrip, cmn::BinResManager::getResourceData (cmn::ResId::knobStrip), size);
        ASSERT_TRUE (fromBytes.getImage().isValid());
        EXPECT_FALSE (sameStorage (fromBytes.getImage(), prefetched));
    }

    ASSERT_FALSE (cmn::SpriteSheet::isCached (cmn::ResId::knobStrip));

    const cmn::SpriteSheet sheet (cmn::ResId::knobStrip);
    EXPECT_TRUE (samePixels (sheet.getImage(), cmn::BinResManager::decodeImage (cmn::ResId::knobStrip)));
    EXPECT_EQ (sheet.getNumFrames(), 127);
    EXPECT_TRUE (sameStorage (sheet.getImage(), prefetched));
}
