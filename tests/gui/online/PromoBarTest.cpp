// The promotion bar in the real editor: when it appears, where it lies, how it rotates (on and
// off screen), what its banners open and how it goes.
#include "tests/gui/online/OnlineTestSupport.h"

#if JUCE_WINDOWS

TEST (PromoBar, Editor)
{
    GTEST_SKIP() << "The loopback server and the fake opener are Linux test support";
}

#else

#include "cmn/ui/PluginPanel.h"
#include "cmn/ui/PluginStatusBar.h"

using namespace copperhaze::test;
using Rect = juce::Rectangle<int>;

namespace
{
constexpr double hourMs = 3600.0 * 1000.0;

/** Runs the loop until the bar's fade has ended and the switch is complete. */
bool settleBar (cmn::PluginPromoBar& bar)
{
    return pumpUntil ([&] { return ! bar.animator.isAnimating() && bar.nextBanner == nullptr; }, 10000);
}
}

TEST (PromoBar, ShownOnlyWhenThePromotionTimeIsTwelveHoursOld)
{
    struct Case
    {
        const char* name;
        std::optional<double> hoursAgo;
        bool shown;
    };

    for (const auto& c : { Case { "no time stored", {}, false }, Case { "11.9 hours", 11.9, false }, Case { "12 hours", 12.0, true },
                           Case { "a week", 168.0, true } })
    {
        SCOPED_TRACE (c.name);
        OnlineEditor online;
        auto* config = online.processor->getConfigFile();
        ASSERT_NE (config, nullptr);
        config->removeValue ("pb");

        double stored = 0;

        if (c.hoursAgo.has_value())
        {
            stored = (double) juce::Time::currentTimeMillis() - *c.hoursAgo * hourMs;
            config->setValue ("pb", stored);
        }

        const auto before = juce::Time::currentTimeMillis();
        ASSERT_NO_FATAL_FAILURE (online.open());
        auto& editor = *online.editor;
        EXPECT_EQ (editor.promoBar != nullptr, c.shown);

        if (! c.hoursAgo.has_value())
            EXPECT_FALSE (config->containsKey ("pb"));
        else if (c.shown)
            EXPECT_GE (config->getDoubleValue ("pb"), (double) before);
        else
            EXPECT_EQ (config->getDoubleValue ("pb"), stored);

        // The strip lies along the editor's bottom edge, under the status bar.
        const int w = editor.getWidth(), h = editor.getHeight();

        if (c.shown)
        {
            EXPECT_EQ (editor.promoBar->getBounds(), Rect (0, h - 60, w, 60));
            EXPECT_EQ (editor.getStatusBar()->getBounds(), Rect (0, h - 90, w, 30));
            EXPECT_EQ (editor.getMainPanel()->getBottom(), h - 90);
            EXPECT_EQ (editor.promoBar->dismissButton.getBounds(), Rect (w - 22, 2, 20, 20));
        }
        else
        {
            EXPECT_EQ (editor.getStatusBar()->getBounds(), Rect (0, h - 30, w, 30));
            EXPECT_EQ (editor.getMainPanel()->getBottom(), h - 30);
        }
        // Opening the editor asked the network for nothing.
        EXPECT_TRUE (online.server.getRequests().isEmpty());
    }
}

TEST (PromoBar, BannersFitTheirImageFromTheOriginalAtEverySize)
{
    OnlineEditor online;
    online.processor->getConfigFile()->setValue ("pb", 0.0);
    ASSERT_NO_FATAL_FAILURE (online.open());
    auto& bar = *online.editor->promoBar;
    bar.stopTimer();
    auto& first = *bar.banners[0];

    ASSERT_EQ (first.image.getWidth(), 728);
    ASSERT_EQ (first.image.getHeight(), 90);
    saveScreenshot (grabComponent (*online.editor), "promo_bar_editor");

    // 728 x 90 in a 1024 x 60 strip: 485 x 60 at x = 269.
    first.setSize (1024, 60);
    EXPECT_EQ (first.getImageArea(), Rect (269, 0, 485, 60));

    // In the bar's own 400 x 60: 400 x 49 at y = 5; the copy is made from the original each time.
    first.setSize (400, 60);
    EXPECT_EQ (first.getImageArea(), Rect (0, 5, 400, 49));
    first.createComponentSnapshot (first.getLocalBounds());
    EXPECT_EQ (first.scaledImage.getBounds(), Rect (0, 0, 400, 49));

    first.setSize (1024, 60);
    first.createComponentSnapshot (first.getLocalBounds());
    EXPECT_EQ (first.scaledImage.getBounds(), Rect (0, 0, 485, 60));
    EXPECT_EQ (first.image.getBounds(), Rect (0, 0, 728, 90));
    saveScreenshot (first.createComponentSnapshot (first.getLocalBounds()), "promo_bar_banner");
}

TEST (PromoBar, RotatesThroughTheFiveBannersOnAndOffScreen)
{
    OnlineEditor online;
    online.processor->getConfigFile()->setValue ("pb", 0.0);
    ASSERT_NO_FATAL_FAILURE (online.open());
    auto& bar = *online.editor->promoBar;
    ASSERT_EQ (bar.banners.size(), 5);

    // The test drives the switches itself, from wherever a busy machine let the timer get to.
    bar.stopTimer();
    ASSERT_TRUE (settleBar (bar));
    const int start = bar.banners.indexOf (bar.currentBanner);
    ASSERT_GE (start, 0);
    const auto banner = [&] (int step) { return bar.banners[(start + step) % 5]; };
    EXPECT_TRUE (banner (0)->isVisible());

    // On screen: the next banner fades in, then becomes the current one.
    bar.timerCallback();
    EXPECT_EQ (bar.nextBanner, banner (1));
    ASSERT_TRUE (settleBar (bar));
    EXPECT_EQ (bar.currentBanner, banner (1));
    EXPECT_FALSE (banner (0)->isVisible());
    // The dismiss button stays on top.
    EXPECT_EQ (bar.getChildren().getLast(), &bar.dismissButton);

    // A resize during the fade ends it at once with the incoming banner current.
    bar.timerCallback();
    online.editor->setSize (online.editor->getWidth() + 10, online.editor->getHeight());
    ASSERT_TRUE (settleBar (bar));
    EXPECT_EQ (bar.currentBanner, banner (2));
    EXPECT_EQ (bar.currentBanner->getBounds(), bar.getLocalBounds());

    // Off screen, once every banner has been shown (each is then opaque): nothing animates and
    // the animator announces no end, so each switch completes at once and the rotation goes on.
    online.editor->setVisible (false);
    for (int step = 3; step < 8; ++step)
    {
        bar.timerCallback();
        ASSERT_TRUE (settleBar (bar));
        EXPECT_EQ (bar.currentBanner, banner (step));
    }

    for (int step = 8; step < 13; ++step)
    {
        SCOPED_TRACE (step);
        bar.timerCallback();
        EXPECT_EQ (bar.nextBanner, nullptr);
        EXPECT_FALSE (bar.animator.isAnimating());
        EXPECT_EQ (bar.currentBanner, banner (step));
    }
}

TEST (PromoBar, ABannerOpensItsPageAndDismissingRemovesTheStrip)
{
    OnlineEditor online;
    const auto stored = (double) juce::Time::currentTimeMillis() - 13.0 * hourMs;
    online.processor->getConfigFile()->setValue ("pb", stored);
    ASSERT_NO_FATAL_FAILURE (online.open());
    auto& editor = *online.editor;
    ASSERT_NE (editor.promoBar, nullptr);
    const auto pbAfterOpening = editor.pluginProcessor->getConfigFile()->getDoubleValue ("pb");

    PeerMouse mouse (editor);
    auto& bar = *editor.promoBar;
    bar.stopTimer();
    pumpUntil ([&] { return ! bar.animator.isAnimating() && bar.nextBanner == nullptr; }, 10000);

    // Pages on the maker's site; the first over https.
    const auto origin = online.server.getHttpOrigin();
    EXPECT_EQ (bar.banners[0]->pageUrl, cmn::OnlineUtils::withScheme (origin, "https") + "/products/discover");
    EXPECT_EQ (bar.banners[1]->pageUrl, origin + "/products/musicians");

    mouse.click (editor.getLocalPoint (&bar, juce::Point<int> (bar.getWidth() / 2, 30)));
    ASSERT_TRUE (pumpUntil ([&] { return online.opener.getRecord().size() == 2; }, 5000));
    EXPECT_EQ (online.opener.getRecord()[1], bar.currentBanner->pageUrl);

    // The dismiss button, pressed: the strip goes, the main panel takes its place, "pb" stays.
    const auto& dismiss = bar.dismissButton;
    mouse.click (editor.getLocalPoint (&dismiss, dismiss.getLocalBounds().getCentre()));
    ASSERT_TRUE (pumpUntil ([&] { return editor.promoBar == nullptr; }, 5000));
    EXPECT_EQ (editor.getMainPanel()->getBottom(), editor.getHeight() - 30);
    EXPECT_EQ (editor.pluginProcessor->getConfigFile()->getDoubleValue ("pb"), pbAfterOpening);
    EXPECT_EQ (online.opener.getRecord().size(), 2);
}

TEST (PromoBar, AnEditorClosedBeforeTheDismissRunsIsLeftAlone)
{
    OnlineEditor online;
    online.processor->getConfigFile()->setValue ("pb", 0.0);
    ASSERT_NO_FATAL_FAILURE (online.open());
    // The click posts the dismissal; the editor goes before it runs.
    online.editor->promoBar->dismissButton.onClick();
    online.close();
    pumpUntil ([] { return false; }, 200);
    SUCCEED();
}

#endif
