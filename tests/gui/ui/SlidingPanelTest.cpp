// The sliding panel in a real window: the 600 ms slide by the desktop's animator, a new page
// chosen during a slide, indexes outside the pages, pages deleted elsewhere, and the layout of
// the pages and the dot row with and without dots.
#include <gtest/gtest.h>

#include "cmn/ui/PluginLookAndFeel.h"
#include "cmn/ui/SlidingPanelComponent.h"
#include "tests/gui/ui/GuiTestSupport.h"

#include <vector>

using namespace copperhaze::test;

namespace
{

struct PageRecorder : public cmn::SlidingPanelComponent::Listener
{
    void pageChanged (int index, juce::Component* page) override { heard.push_back ({ index, page }); }

    std::vector<std::pair<int, juce::Component*>> heard;
};

/** A window with a 300 x 200 panel of three owned pages. */
struct PanelFixture
{
    PanelFixture()
    {
        for (int i = 0; i < 3; ++i)
        {
            auto* page = new juce::Component ("page " + juce::String (i));
            pages.push_back (page);
            panel.addPage ("Page " + juce::String (i + 1), page, true);
        }

        panel.setBounds (40, 40, 300, 200);
        window.addAndMakeVisible (panel);
        panel.addListener (&recorder);
    }

    ~PanelFixture() { panel.removeListener (&recorder); }

    bool sliding() { return juce::Desktop::getInstance().getAnimator().isAnimating (&panel.getContent()); }

    PlainWindow window { juce::Colour (0xff204060), 400, 300 };
    cmn::SlidingPanelComponent panel;
    std::vector<juce::Component*> pages;
    PageRecorder recorder;
};
}

TEST (SlidingPanel, slidesToAPageAndTellsItsListenersAtTheEnd)
{
    PanelFixture f;
    EXPECT_EQ (f.panel.getNumPages(), 3);
    EXPECT_EQ (f.panel.getCurrentPage(), 0);
    EXPECT_EQ (f.panel.getContent().getBounds(), juce::Rectangle<int> (0, 0, 900, 200));

    const auto started = juce::Time::getMillisecondCounter();
    f.panel.setCurrentPage (1);
    EXPECT_EQ (f.panel.getCurrentPage(), 1);
    EXPECT_TRUE (f.sliding());
    EXPECT_TRUE (f.recorder.heard.empty());

    // On its way: somewhere between the two pages, nobody told yet.
    ASSERT_TRUE (pumpUntil ([&] { return f.panel.getContent().getX() < 0; }, 2000));
    if (f.sliding())
        EXPECT_TRUE (f.recorder.heard.empty());

    ASSERT_TRUE (pumpUntil ([&] { return ! f.recorder.heard.empty(); }, 5000));
    EXPECT_GE (juce::Time::getMillisecondCounter() - started, 550u); // the animator's 600 ms
    EXPECT_EQ (f.panel.getContent().getX(), -300);
    ASSERT_EQ (f.recorder.heard.size(), 1u);
    EXPECT_EQ (f.recorder.heard[0], std::make_pair (1, f.pages[1]));

    // The page shown, and indexes outside the pages, start nothing and tell nobody.
    for (int index : { 1, -1, 3, 100 })
    {
        f.panel.setCurrentPage (index);
        EXPECT_EQ (f.panel.getCurrentPage(), 1) << index;
        EXPECT_FALSE (f.sliding()) << index;
    }

    juce::Thread::sleep (50);
    dispatchPendingMessages();
    EXPECT_EQ (f.recorder.heard.size(), 1u);

    // A dot button slides to its page.
    f.panel.getDotButton (2)->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return f.recorder.heard.size() == 2; }, 5000));
    EXPECT_EQ (f.recorder.heard[1], std::make_pair (2, f.pages[2]));
    EXPECT_EQ (f.panel.getContent().getX(), -600);
}

TEST (SlidingPanel, aNewPageDuringASlideContinuesFromWhereItIs)
{
    PanelFixture f;
    f.panel.setCurrentPage (2);
    ASSERT_TRUE (pumpUntil ([&] { return f.panel.getContent().getX() < -60; }, 2000));
    ASSERT_TRUE (f.sliding());

    const auto x = f.panel.getContent().getX();
    f.panel.setCurrentPage (1);
    EXPECT_EQ (f.panel.getContent().getX(), x); // no jump
    EXPECT_TRUE (f.sliding());

    ASSERT_TRUE (pumpUntil ([&] { return ! f.recorder.heard.empty(); }, 5000));
    juce::Thread::sleep (100);
    dispatchPendingMessages();
    ASSERT_EQ (f.recorder.heard.size(), 1u); // only the slide that ended
    EXPECT_EQ (f.recorder.heard[0], std::make_pair (1, f.pages[1]));
    EXPECT_EQ (f.panel.getContent().getX(), -300);
}

TEST (SlidingPanel, laysOutPagesAndDots)
{
    PanelFixture f;
    const int W = 300, H = 200, n = 3;

    for (int dotSize : { 16, 30 })
    {
        SCOPED_TRACE (dotSize);
        f.panel.setDotSize (dotSize);

        const auto a = juce::roundToInt (cmn::PluginLookAndFeel::getScaledFontHeight (1.0f));
        const auto b = juce::roundToInt (cmn::PluginLookAndFeel::getScaledFontHeight (0.5f));
        ASSERT_GT (a, 0);
        const int row = juce::jmin (H, a + dotSize);
        const int start = (W - n * dotSize) / 2;

        for (int i = 0; i < n; ++i)
        {
            EXPECT_EQ (f.pages[(size_t) i]->getBounds(), juce::Rectangle<int> (W * i, 0, W, H - row));
            auto* dot = f.panel.getDotButton (i);
            EXPECT_TRUE (dot->isVisible());
            EXPECT_EQ (dot->getBounds(), juce::Rectangle<int> (start + i * dotSize, H - row + b, dotSize, juce::jmax (row - 2 * b, 0)));
        }
    }

    // Without dots the pages take the whole height.
    f.panel.setShowDots (false);
    for (int i = 0; i < n; ++i)
    {
        EXPECT_EQ (f.pages[(size_t) i]->getBounds(), juce::Rectangle<int> (W * i, 0, W, H));
        EXPECT_FALSE (f.panel.getDotButton (i)->isVisible());
    }

    // The panel fills itself with the look-and-feel's background.
    const auto image = f.panel.createComponentSnapshot ({ 0, 0, W, H }, false, 1.0f);
    EXPECT_EQ (image.getPixelAt (5, 5), cmn::PluginLookAndFeel::getInstance()->backgroundColour);
}

TEST (SlidingPanel, pageDeletedElsewhereLeavesItsPlaceEmpty)
{
    PlainWindow window { juce::Colour (0xff204060), 400, 300 };
    cmn::SlidingPanelComponent panel;
    PageRecorder recorder;
    panel.addListener (&recorder);

    juce::Component kept, owned;
    auto gone = std::make_unique<juce::Component>();
    panel.addPage ("One", &kept, false);
    panel.addPage ("Two", gone.get(), false);
    panel.setShowDots (false);
    panel.setBounds (0, 0, 200, 100);
    window.addAndMakeVisible (panel);

    gone.reset();
    panel.setSize (240, 100); // lays out the pages left
    EXPECT_EQ (kept.getBounds(), juce::Rectangle<int> (0, 0, 240, 100));

    panel.setCurrentPage (1);
    ASSERT_TRUE (pumpUntil ([&] { return ! recorder.heard.empty(); }, 5000));
    EXPECT_EQ (recorder.heard[0], std::make_pair (1, (juce::Component*) nullptr));
    panel.removeListener (&recorder);
}
