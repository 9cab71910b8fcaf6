#pragma once

namespace cmn
{

/** One vertical grid line of the spectrum display; x is in the display's own coordinates, the
    plot area's offset included. */
struct FrequencyGridLine
{
    int depth = 0;
    float frequency = 0.0f;
    float x = 0.0f;
    float alpha = 1.0f;
};

} // namespace cmn
