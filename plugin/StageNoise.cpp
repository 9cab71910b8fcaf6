#include "plugin/StageNoise.h"
#include "platform/CpuDispatch.h"

namespace
{
    constexpr int32_t seedPeriod = 1700021;

    /** The low 32 bits of a whole number 0 <= w < 2^53, read as signed. */
    inline double wrapTo32 (double w) noexcept
    {
        const double turns = (double) (int32_t) ((w + 2147483648.0) * (1.0 / 4294967296.0));
        return w - turns * 4294967296.0;
    }

    /** The remainder of a whole number |w| < 2^31 divided by m, truncated toward zero like
        the integer %. The quotient w * (1 / m) is off by far less than 1 / m, so it truncates
        to the true one except where it lands a hair below an exact multiple: the two
        corrections take that case back. All values are whole numbers below 2^53, so every
        product and difference is exact. */
    inline double remainder (double w, double m, double inverse) noexcept
    {
        double r = w - (double) (int32_t) (w * inverse) * m;
        r = r >= m ? r - m : r;
        r = r <= -m ? r + m : r;
        return r;
    }

    /** The same for 0 <= w < 2^31, where only the first correction can apply. */
    inline double remainderOfPositive (double w, double m, double inverse) noexcept
    {
        const double r = w - (double) (int32_t) (w * inverse) * m;
        return r >= m ? r - m : r;
    }

    /** The five squaring-and-remainder steps of nearZero for the seed values in place. A
        square only needs wrapping where it can reach 2^31: after the first two steps the
        values are below 17011 in magnitude, and 17011^2 is far below it. */
    PLATFORM_VECTOR_CLONES
    void nearZeroChain (double* values, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            double x = values[i];
            x = remainder (wrapTo32 (x * x), 170003.0, 1.0 / 170003.0);
            x = remainder (wrapTo32 (x * x), 17011.0, 1.0 / 17011.0);
            x = remainderOfPositive (x * x, 1709.0, 1.0 / 1709.0);
            x = remainderOfPositive (x * x, 173.0, 1.0 / 173.0);
            x = remainderOfPositive (x * x, 17.0, 1.0 / 17.0);
            values[i] = x * 1e-8 * 1e-8;
        }
    }
}

void StageNoise::fillNearZero (std::atomic<int32_t>& seed, double* values, int count) noexcept
{
    if (count <= 0)
        return;

    // After its first step the seed lies within the period, where "mod, then + 1" is a plain
    // increment that turns over from the period's end to 1.
    auto s = seed.load (std::memory_order_relaxed) % seedPeriod + 1;
    values[0] = (double) s;

    for (int i = 1; i < count; ++i)
    {
        s = s == seedPeriod ? 1 : s + 1;
        values[i] = (double) s;
    }

    seed.store (s, std::memory_order_relaxed);
    nearZeroChain (values, count);
}
