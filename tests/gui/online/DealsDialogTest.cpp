// The deals: the checker against a web server on 127.0.0.1, the "Latest Deals" dialog in the
// real editor, its cards and their pictures, and what happens when nothing can be shown.
#include "tests/gui/online/OnlineTestSupport.h"

#if JUCE_WINDOWS

TEST (Deals, Dialog)
{
    GTEST_SKIP() << "The loopback server and the fake opener are Linux test support";
}

#else

#include "cmn/online/PromotionChecker.h"
#include "cmn/ui/PluginLookAndFeel.h"

using namespace copperhaze::test;
using cmn::PromotionChecker;
using Deal = cmn::PromotionInfo::Deal;

namespace
{
// The name doubles as the id and the end of both links, so an opened address tells which card was
// pressed. It goes in unescaped, so a quote in it would break the JSON. The default date lies far
// ahead to keep the offer from expiring.
juce::String dealJson (const juce::String& name, const juce::String& thumb = {}, const juce::String& until = "2099-12-31")
{
    return "{\"id\": \"" + name + "\", \"name\": \"" + name + "\", \"descr\": \"Tube warmth for every track, now for less.\", \"until\": \"" + until + "\", \"reg_price\": \"$100\", \"new_price\": \"$63\", \"thumb_url\": \"" + thumb + "\", \"buy_url\": \"https://www.verkano.com/buy/" + name + "\", \"info_url\": \"https://www.verkano.com/info/" + name + "\"}";
}

// Each entry of deals must already be a JSON object, as dealJson makes it. The id goes in as
// given, spaces included.
juce::String dealsDocument (const juce::String& id, const juce::StringArray& deals)
{
    return "{\"deals_id\": \"" + id + "\", \"deals_name\": \"Spring Sale\", \"deals\": [" + deals.joinIntoString (",") + "]}";
}

// Null both when no dialog is open and when the open one holds something other than the deals.
PromotionChecker::DealsDialog* findDeals (juce::Component& editor)
{
    if (auto* dialog = findOpenDialog (editor))
        return dynamic_cast<PromotionChecker::DealsDialog*> (dialog->getContent());
    return nullptr;
}

juce::MemoryBlock pngOf (int w, int h)
{
    juce::Image image (juce::Image::RGB, w, h, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xffb06020));
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

/** A Latest Deals alert window on the desktop, or null. */
juce::AlertWindow* findAlert()
{
    // Looks at the type only, not the title, so any alert window counts; a test that cares which
    // one it is checks the name.
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            return alert;
    return nullptr;
}
}

// Three checkers run in turn against one config file: a silent one that has not seen the set, a
// silent one that has, and one that was asked for.
TEST (Deals, AFetchedOfferSetShowsOnceWhenSilentAndEveryTimeWhenAsked)
{
    OnlineEditor online;
    ASSERT_TRUE (online.server.isRunning());
    online.server.addFile ("thumb.png", pngOf (320, 200));
    const auto thumb = online.server.getHttpOrigin() + "/thumb.png";
    // The spaces around the id are deliberate: the value stored below is expected without them.
    online.server.addFile ("deals.json", dealsDocument (" spring-17 ", { dealJson ("Warmth", thumb), dealJson ("Detail", thumb),
                                                                         dealJson ("Presets", thumb) }));
    ASSERT_NO_FATAL_FAILURE (online.open());
    auto* config = online.processor->getConfigFile();

    {
        // The checker is destroyed at the end of this block, so the checks that follow also show
        // that the dialog does not depend on it.
        PromotionChecker checker (true);
        ASSERT_TRUE (pumpUntil ([&] { return findDeals (*online.editor) != nullptr; }, 30000));
    }

    auto* deals = findDeals (*online.editor);
    ASSERT_NE (deals, nullptr);
    EXPECT_EQ (config->getValue ("lsdid"), "spring-17");
    EXPECT_EQ (cmn::FullClientDialog::findParentDialog (deals)->getName(), "Latest Deals");
    EXPECT_EQ (deals->getBounds().getWidth(), 840);
    EXPECT_EQ (deals->getHeight(), 720);
    ASSERT_NE (deals->dealsList, nullptr);
    auto* holder = deals->dealsList->getHolder();
    ASSERT_NE (holder, nullptr);
    EXPECT_EQ (holder->getNumChildComponents(), 3);
    EXPECT_EQ (holder->getHeight(), 660);

    // The pictures arrive on the cards' own threads.
    ASSERT_TRUE (pumpUntil ([&] {
        for (auto* card : holder->getChildren())
            if (! dynamic_cast<PromotionChecker::PromoComponent*> (card)->hasThumbnail())
                return false;
        return true;
    },
                            20000));
    saveScreenshot (grabComponent (*online.editor), "deals_dialog");

    // "Buy now" opens its page, as one argument.
    auto* first = dynamic_cast<PromotionChecker::PromoComponent*> (holder->getChildComponent (0));
    first->buyButton.triggerClick();
    // One opened page makes two entries in the record, with the address second. An address split
    // into several arguments would not match.
    ASSERT_TRUE (pumpUntil ([&] { return online.opener.getRecord().size() == 2; }, 5000));
    EXPECT_EQ (online.opener.getRecord()[1], "https://www.verkano.com/buy/Warmth");

    // The dialog must be gone before the next round, or its check for no dialog would find this
    // one.
    deals->cancelButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return findOpenDialog (*online.editor) == nullptr; }, 5000));

    // Silent again with the same set: nothing shown, nothing written.
    config->setValue ("lsdid", "spring-17");
    {
        PromotionChecker checker (true);
        // The first round accounts for four requests, one document and three pictures, so the
        // fifth is this checker's. Without the count, the wait could end before its request was
        // made.
        ASSERT_TRUE (pumpUntil ([&] { return online.server.getRequests().size() >= 5 && ! checker.isThreadRunning(); }, 20000));
        // The condition never holds, so messages run for the full time and a dialog posted late
        // would still appear.
        pumpUntil ([] { return false; }, 500);
    }
    EXPECT_EQ (findOpenDialog (*online.editor), nullptr);

    // Asked for: shown again.
    {
        PromotionChecker checker (false);
        ASSERT_TRUE (pumpUntil ([&] { return findDeals (*online.editor) != nullptr; }, 30000));
    }
    EXPECT_EQ (config->getValue ("lsdid"), "spring-17");
}

TEST (Deals, OnlyValidOffersGetCardsAndNeverMoreThanFifty)
{
    // No editor is opened here to set the look, so the test sets it and takes it back at its end,
    // before other tests run.
    cmn::PluginLookAndFeel::makeDefault();
    juce::Array<Deal> deals;

    Deal valid;
    valid.name = "Valid";
    valid.until = "2099-01-01";
    valid.reg_price = "$100";
    valid.new_price = "$70";
    valid.buy_url = "https://www.verkano.com/buy";

    // Each copy breaks one condition: a past date, a price only 1 percent lower ($99 for $100,
    // against 30 percent for the valid offer), or no page to buy from.
    auto expired = valid, noDiscount = valid, noPage = valid;
    expired.until = "2001-01-01";
    noDiscount.new_price = "$99";
    noPage.buy_url = {};

    for (const auto& d : { valid, expired, noDiscount, noPage })
        deals.add (d);

    {
        PromotionChecker::DealsComponent list (deals);
        ASSERT_NE (list.getHolder(), nullptr);
        EXPECT_EQ (list.getHolder()->getNumChildComponents(), 1);
    }

    // Brings the list to 64 offers, 61 of them valid, so that the limit decides the number of
    // cards and not the supply.
    for (int i = 0; i < 60; ++i)
        deals.add (valid);

    {
        PromotionChecker::DealsComponent list (deals);
        EXPECT_EQ (list.getHolder()->getNumChildComponents(), PromotionChecker::maxCards);
    }

    // Without a valid offer there is no list: the dialog shows its notice.
    PromotionChecker::DealsDialog none ("Spring", { expired, noPage });
    EXPECT_EQ (none.dealsList, nullptr);
    EXPECT_EQ (none.getWidth(), 720);
    EXPECT_EQ (none.getHeight(), 240);
    saveScreenshot (none.createComponentSnapshot (none.getLocalBounds()), "deals_none");
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST (Deals, HugeOrBrokenPicturesAreNotDecoded)
{
    LoopbackServer server;
    ASSERT_TRUE (server.isRunning());

    // A real picture over 2048 pixels wide, a forged header, junk, and one too large to read.
    server.addFile ("wide.png", pngOf (2049, 4));
    auto forged = pngOf (8, 8);
    // A PNG's width starts at byte 16, highest byte first, after the signature, chunk length and
    // type. Changing byte 17 turns a width of 8 into 0x7f0008, or 8323080, in a file that holds
    // only 8 by 8 pixels.
    static_cast<juce::uint8*> (forged.getData())[17] = 0x7f;
    server.addFile ("forged.png", forged);
    server.addFile ("junk.png", "not a picture");
    server.addFile ("ok.png", pngOf (100, 60));

    // The last entry is the control: it shows that the others fail because of what they are, and
    // not because no picture loads at all.
    for (const auto& [name, decoded] : { std::pair<const char*, bool> { "wide.png", false }, { "forged.png", false }, { "junk.png", false }, { "endless", false }, { "missing.png", false }, { "ok.png", true } })
    {
        SCOPED_TRACE (name);
        Deal deal;
        deal.thumb_url = server.getHttpOrigin() + "/" + name;
        PromotionChecker::PromoComponent card (deal);
        // Only once the thread has ended does a missing thumbnail mean that the picture was
        // refused, and not that it is still on its way.
        ASSERT_TRUE (pumpUntil ([&] { return ! card.isThreadRunning(); }, 20000));
        EXPECT_EQ (card.hasThumbnail(), decoded);
    }
}

TEST (Deals, FailuresAreReportedOnTheMessageThreadUnlessSilent)
{
    OnlineEditor online;
    ASSERT_TRUE (online.server.isRunning());
    ASSERT_NO_FATAL_FAILURE (online.open());

    {
        PromotionChecker silent (true, online.server.getHttpOrigin() + "/status/404");
        ASSERT_TRUE (pumpUntil ([&] { return ! silent.isThreadRunning(); }, 20000));
        // A report would reach the message thread after the checker's thread has ended, so
        // messages run a little longer before the absence of an alert counts.
        pumpUntil ([] { return false; }, 300);
        EXPECT_EQ (findAlert(), nullptr);
    }

    // Not in a block of its own, so this checker stays alive while its alert is examined and
    // closed.
    PromotionChecker loud (false, online.server.getHttpOrigin() + "/status/500");
    ASSERT_TRUE (pumpUntil ([] { return findAlert() != nullptr; }, 20000));
    auto* alert = findAlert();
    EXPECT_EQ (alert->getName(), "Verkano Server Communication Error");
    // The text names the host alone, without the path of the request that failed.
    EXPECT_TRUE (cmn::PromotionChecker::getFailureText().endsWith ("If this problem persists you can check promotions from 127.0.0.1"));
    // A failed check must not store an id, since a stored id is what keeps a silent check from
    // showing its set.
    EXPECT_FALSE (online.processor->getConfigFile()->containsKey ("lsdid"));
    alert->exitModalState (0);
    // Lets the alert close before the test ends, so that findAlert in a later test does not pick
    // it up.
    pumpUntil ([] { return findAlert() == nullptr; }, 5000);
}

// The three launches share one editor and opener, and their order matters: the record must be
// empty before the second, and the opener stays broken after the third.
TEST (Deals, NothingValidOpensTheHomePageOrShowsTheNotice)
{
    OnlineEditor online;
    ASSERT_TRUE (online.server.isRunning());
    ASSERT_NO_FATAL_FAILURE (online.open());
    const juce::Array<Deal> nothing;

    // Silent: nothing at all.
    PromotionChecker::DealsDialog::launch ("Spring", nothing, true);
    pumpUntil ([] { return false; }, 300);
    EXPECT_EQ (findOpenDialog (*online.editor), nullptr);
    EXPECT_TRUE (online.opener.getRecord().isEmpty());

    // Asked for: the maker's home page.
    PromotionChecker::DealsDialog::launch ("Spring", nothing, false);
    ASSERT_TRUE (pumpUntil ([&] { return online.opener.getRecord().size() == 2; }, 5000));
    // The home page expected here is the loopback server's root, so the test needs no outside
    // site.
    EXPECT_EQ (online.opener.getRecord()[1], online.server.getHttpOrigin() + "/");
    EXPECT_EQ (findOpenDialog (*online.editor), nullptr);

    // No browser: the notice in the editor.
    online.opener.breakOpener();
    PromotionChecker::DealsDialog::launch ("Spring", nothing, false);
    ASSERT_TRUE (pumpUntil ([&] { return findDeals (*online.editor) != nullptr; }, 5000));
    EXPECT_EQ (findDeals (*online.editor)->dealsList, nullptr);
}

TEST (Deals, DeletingTheCheckerDuringAStalledRequestEndsAtOnceAndPostsNothing)
{
    LoopbackServer server;
    ASSERT_TRUE (server.isRunning());
    auto checker = std::make_unique<PromotionChecker> (false, server.getHttpOrigin() + "/silent");
    // The request has to reach the server first; otherwise the deletion could come before there
    // was anything to interrupt.
    ASSERT_TRUE (eventually ([&] { return server.getRequests().contains ("http GET /silent"); }, 10000));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    checker.reset();
    // The bound leaves room for a slow machine, yet fails if the destructor sits out a long
    // network timeout.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 2500.0);
    // This checker is not silent, so a failure posted despite the deletion would open an alert
    // during this wait.
    pumpUntil ([] { return false; }, 300);
    EXPECT_EQ (findAlert(), nullptr);
}

#endif
