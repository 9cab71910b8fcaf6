/*
 * Reads one offer of the deals document into plain text members and works out from them when the
 * offer ends and how large its discount is. Nothing is checked while reading: the two getters
 * parse the text anew on each call, and return time 0 or 0 when they get no usable date or share.
 */
#include "cmn/online/PromotionInfo.h"

#include <cmath>
#include <ctime>

namespace cmn
{

PromotionInfo::Deal PromotionInfo::Deal::fromVar (const juce::var& element)
{
    const auto text = [&element] (const char* name) { return element[juce::Identifier (name)].toString(); };
    return { text ("id"), text ("name"), text ("descr"), text ("until"), text ("reg_price"),
             text ("new_price"), text ("bk_url"), text ("thumb_url"), text ("buy_url"), text ("info_url") };
}

juce::Time PromotionInfo::Deal::getUntilTime() const
{
    const auto s = until.toStdString();
    size_t pos = 0;

    // Both lambdas move the shared pos, so they must run in the order of the text; a failed read
    // leaves pos at the offending character.
    const auto readDigits = [&] (int count, int& value) {
        value = 0;

        for (int i = 0; i < count; ++i, ++pos)
        {
            if (pos >= s.size() || s[pos] < '0' || s[pos] > '9')
                return false;

            value = value * 10 + (s[pos] - '0');
        }

        return true;
    };

    const auto skipDash = [&] {
        if (pos < s.size() && s[pos] == '-')
            ++pos;
    };

    int year = 0, month = 0, day = 0;

    if (! readDigits (4, year))
        return juce::Time (0);
    skipDash();
    if (! readDigits (2, month))
        return juce::Time (0);
    skipDash();
    if (! readDigits (2, day) || month == 0)
        return juce::Time (0);

    // The C library's local-time conversion, so that a day past the month's end rolls over.
    std::tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 23;
    t.tm_min = 59;
    // A negative value lets mktime find out whether daylight saving applies on that day.
    t.tm_isdst = -1;
    const auto seconds = std::mktime (&t);
    return seconds == (std::time_t) -1 ? juce::Time (0) : juce::Time ((juce::int64) seconds * 1000);
}

int PromotionInfo::Deal::getDiscountPercent() const
{
    const auto price = [] (const juce::String& text) { return (float) text.removeCharacters ("$%^&@!").getDoubleValue(); };
    const auto regular = price (reg_price);
    const auto offer = price (new_price);

    if (! (regular > 0.0f))
        return 0;

    const auto share = offer * 100.0f / regular;

    if (! std::isfinite (share))
        return 0;

    // Halves to even, as the current rounding mode does; limited so that the cast is defined.
    const auto p = (int) std::nearbyint (juce::jlimit (-100000.0f, 100000.0f, share));
    // Adding 2 before the integer division rounds to the nearest 5: a share of 67 gives 65 and so
    // 35 percent, 68 gives 70 and so 30.
    return 100 - 5 * ((p + 2) / 5);
}

} // namespace cmn
