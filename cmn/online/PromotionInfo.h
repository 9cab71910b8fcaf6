#pragma once

#include <juce_core/juce_core.h>

namespace cmn
{

/** One set of the maker's special offers, as the deals document gives it. */
struct PromotionInfo
{
    /** One offer; every member is the document's text of the same name, empty when missing. */
    struct Deal
    {
        juce::String id, name, descr, until, reg_price, new_price, bk_url, thumb_url, buy_url, info_url;

        /** Reads the ten members from one element of "deals". */
        static Deal fromVar (const juce::var& element);

        /** 23:59 local time on the day of until (YYYY-MM-DD, dashes optional); time 0 (long
            expired) when a digit is missing or the month is 0. */
        juce::Time getUntilTime() const;

        /** 100 minus the offer's share of the regular price, rounded to a multiple of 5; 0 when
            the regular price is not positive or the share is no number. */
        int getDiscountPercent() const;
    };

    juce::String dealsId, dealsName;
    juce::Array<Deal> deals;
};

} // namespace cmn
