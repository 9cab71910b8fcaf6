#pragma once

#include <cmath>

/** Sine for arguments the stages have already limited to [0, pi/2] (and a hair beyond, up to
    the shaper's clamp 1.57079633). The extra-heat shaper calls it up to ten times per sample
    and channel, so it is an inline polynomial the compiler can vectorise instead of a library
    call: a minimax fit of sin(x)/x in x^2, relative error below 7e-14 on the whole range. */
struct FastSine
{
    static constexpr double halfPi = 1.5707963267948966;

    /** Only for 0 <= |x| <= 1.57079633. */
    static inline double sinUpToHalfPi (double x) noexcept
    {
        const double z = x * x;
        return x * (0.9999999999999376 + z * (-0.1666666666643233 + z * (0.008333333318765516 + z * (-0.0001984126641162227 + z * (2.7556931926601152e-06 + z * (-2.502951886577298e-08 + z * 1.5401170373202594e-10))))));
    }

    /** Any argument; the polynomial where it holds, the library elsewhere. Only a slope term
        in the warmth stage would need it, and its fixed slope drive of 0 leaves that out. */
    static inline double sin (double x) noexcept
    {
        return std::abs (x) <= 1.57079633 ? sinUpToHalfPi (x) : std::sin (x);
    }
};
