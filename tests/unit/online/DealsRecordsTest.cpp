// The deals document and its offers: what is read, when an offer ends and what discount it shows.
#include <gtest/gtest.h>

#include "cmn/online/PromotionChecker.h"

using cmn::PromotionChecker;
using Deal = cmn::PromotionInfo::Deal;

TEST (DealRecords, AnOfferEndsAt2359LocalTimeOnItsLastDay)
{
    // juce::Time counts months from 0, hence month - 1, and its last argument asks for local time.
    // An offer for 31 May thus runs until 23:59 on the user's own clock.
    const auto lastMinute = [] (int year, int month, int day) { return juce::Time (year, month - 1, day, 23, 59, 0, 0, true); };

    struct Case
    {
        const char* until;
        juce::Time expected;
    };

    // Both the dashed and the eight-digit form are read, and text after the day is ignored. A date
    // that can't be read gives time 0. Days and months past the end roll over instead: 30 February
    // 2024 becomes 1 March, as that February has 29 days, and month 13 becomes January 2025, while
    // month 00 is refused.
    for (const auto& c : { Case { "2024-05-31", lastMinute (2024, 5, 31) }, Case { "20240531", lastMinute (2024, 5, 31) },
                           Case { "2024-05-31T12:00 and more", lastMinute (2024, 5, 31) }, Case { "2024-5-31", juce::Time (0) },
                           Case { "2024-00-10", juce::Time (0) }, Case { "2024-05", juce::Time (0) }, Case { "", juce::Time (0) },
                           Case { "abcd-ef-gh", juce::Time (0) }, Case { "2024-02-30", lastMinute (2024, 3, 1) },
                           Case { "2024-13-01", lastMinute (2025, 1, 1) } })
    {
        Deal d;
        d.until = c.until;
        EXPECT_EQ (d.getUntilTime(), c.expected) << c.until;
    }
}

TEST (DealRecords, TheDiscountIsTheOfferShareRoundedToFiveTakenFromAHundred)
{
    struct Case
    {
        const char *regular, *offer;
        int discount;
    };

    // The share is rounded before it is subtracted: 34.99 of 49.99 is 69.99 percent, rounded to
    // 70, so 30 off. 63 goes up to 65 and gives 35, 62 goes down to 60 and gives 40, and 98 goes
    // up to 100, which leaves no discount to show.
    for (const auto& c : { Case { "$100", "$70", 30 }, Case { "$49.99", "$34.99", 30 }, Case { "$100", "$63", 35 },
                           Case { "$100", "$62", 40 }, Case { "100 EUR", "50 EUR", 50 }, Case { "$100", "$98", 0 },
                           Case { "$100", "$100", 0 },
                           // Nothing to divide by, or no number: no discount rather than a made-up one.
                           Case { "$0", "$10", 0 }, Case { "free", "$5", 0 }, Case { "-$100", "$10", 0 }, Case { "1e-40", "1e30", 0 } })
    {
        Deal d;
        d.reg_price = c.regular;
        d.new_price = c.offer;
        EXPECT_EQ (d.getDiscountPercent(), c.discount) << c.regular << " " << c.offer;
    }
}

TEST (DealRecords, OnlyAValidDocumentGivesOffers)
{
    // Numbers in the JSON come out as text, so the id 17 is "17" and the price 70 is "70". List
    // entries that are not objects are skipped without failing the document, which leaves two
    // deals of five entries.
    const auto valid = PromotionChecker::parseDeals (R"({"deals_id": 17, "deals_name": "Spring", "deals": [
        {"id": 1, "name": "Warmth", "reg_price": "$100", "new_price": 70, "buy_url": "https://www.verkano.com/buy"},
        "not an object", 5, null,
        {"name": "Detail"}]})");
    // Fatal, because the lines below dereference the result; the size check before the indexing is
    // fatal for the same reason.
    ASSERT_NE (valid, nullptr);
    EXPECT_EQ (valid->dealsId, "17");
    EXPECT_EQ (valid->dealsName, "Spring");
    ASSERT_EQ (valid->deals.size(), 2);
    EXPECT_EQ (valid->deals[0].id, "1");
    EXPECT_EQ (valid->deals[0].new_price, "70");
    EXPECT_EQ (valid->deals[0].buy_url, "https://www.verkano.com/buy");
    EXPECT_EQ (valid->deals[0].thumb_url, "");
    EXPECT_EQ (valid->deals[1].name, "Detail");

    // The id must be there and not be empty, the deals must be an array, and the outermost value
    // must be an object. Any one of these missing refuses the whole document.
    for (const auto* invalid : { R"({"deals_id": "", "deals": []})", R"({"deals": []})", R"({"deals_id": "a"})",
                                 R"({"deals_id": "a", "deals": {}})", R"([{"deals_id": "a", "deals": []}])", "<html>", "" })
        EXPECT_EQ (PromotionChecker::parseDeals (invalid), nullptr) << invalid;

    // Nesting that would overflow JUCE's parser is refused before it.
    EXPECT_EQ (PromotionChecker::parseDeals (R"({"deals_id": "a", "deals": )" + juce::String::repeatedString ("[", 100000)), nullptr);
}

TEST (DealRecords, PictureHeadersAreReadWithoutDecoding)
{
    const auto sizeOf = [] (const juce::Image& image, juce::ImageFileFormat& format) {
        juce::MemoryOutputStream out;
        format.writeImageToStream (image, out);
        return PromotionChecker::PromoComponent::readImageHeaderSize (out.getMemoryBlock());
    };

    // Width and height differ so that a reader that swaps them fails.
    const juce::Image image (juce::Image::RGB, 37, 21, true);
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    EXPECT_EQ (sizeOf (image, png), juce::Point<int> (37, 21));
    EXPECT_EQ (sizeOf (image, jpeg), juce::Point<int> (37, 21));

    // A PNG header that announces 100000 x 100000 pixels is read as such, never decoded.
    juce::MemoryOutputStream out;
    png.writeImageToStream (image, out);
    auto block = out.getMemoryBlock();
    auto* bytes = static_cast<juce::uint8*> (block.getData());
    // In a PNG the width starts at byte 16 and the height at byte 20, each as four bytes with the
    // highest first: 00 01 86 a0 is 100000. The header's checksum is left as it was, so the reader
    // must not depend on it.
    for (int i : { 16, 20 })
    {
        bytes[i] = 0;
        bytes[i + 1] = 0x01;
        bytes[i + 2] = 0x86;
        bytes[i + 3] = 0xa0;
    }
    EXPECT_EQ (PromotionChecker::PromoComponent::readImageHeaderSize (block), juce::Point<int> (100000, 100000));

    EXPECT_FALSE (PromotionChecker::PromoComponent::readImageHeaderSize (juce::MemoryBlock ("junk", 4)).has_value());
    EXPECT_FALSE (PromotionChecker::PromoComponent::readImageHeaderSize (juce::MemoryBlock()).has_value());
}
