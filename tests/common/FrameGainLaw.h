#pragma once

// The frame's input and output gain law, written from its level scale, beside the effect's
// reference model (CopperhazeReference.h): the tests compute what the frame does around the
// effect from this, not from the product's code.

#include <cmath>

namespace copperhaze::test
{

/** The linear gain of a gain position p in 0..1: 20 ln p + 6 dB, silence at or below -100 dB. */
inline double gainOfPosition (double position)
{
    if (! (position > 0.0))
        return 0.0;

    const double db = 20.0 * std::log (position) + 6.0;
    return db <= -100.0 ? 0.0 : std::pow (10.0, db / 20.0);
}

} // namespace copperhaze::test
