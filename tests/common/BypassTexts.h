#pragma once

#include <vector>

namespace copperhaze::test
{

/** A text a host may turn into a bypass value, and the value it must give. */
struct BypassText
{
    const char* text;
    float value;
};

/** Only "On" and "on" turn the bypass on; every other text, "ON" and "1" among them, turns it
    off. In this order a host that kept the last value instead of reading the text fails too. */
inline const std::vector<BypassText>& bypassTexts()
{
    static const std::vector<BypassText> texts {
        { "On", 1.0f },
        { "ON", 0.0f },
        { "on", 1.0f },
        { "yes", 0.0f },
        { "On", 1.0f },
        { "1", 0.0f },
        { "true", 0.0f },
        { "Off", 0.0f },
        { "", 0.0f },
        { " on", 0.0f },
    };

    return texts;
}

} // namespace copperhaze::test
