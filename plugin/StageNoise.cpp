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
    the integer %. Moved half a unit away from zero, w / m lies at least 0.5 / m from any
    whole number, far more than the rounding of the product with 1 / m can move it, so it
    truncates to the true quotient. Every value is a whole number below 2^53 (plus the
    half), so every product and difference is exact. */
inline double remainder (double w, double m, double inverse) noexcept
{
    return w - (double) (int32_t) ((w + std::copysign (0.5, w)) * inverse) * m;
}

/** The noise for the seeds first, first + 1, ... in turn, count of them; first lies
    within the seed's period, and count is far shorter than the period, so the seeds turn
    over from the period's end to 1 at most once. Each value is the five
    squaring-and-remainder steps of nearZero on its seed. A square only needs wrapping
    where it can reach 2^31: after the first two steps the values are below 17011 in
    magnitude, and 17011^2 is far below it. */
PLATFORM_VECTOR_CLONES
void nearZeroRun (int32_t first, double* values, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        double x = (double) first + (double) i;
        x = x > (double) seedPeriod ? x - (double) seedPeriod : x;

        x = remainder (wrapTo32 (x * x), 170003.0, 1.0 / 170003.0);
        x = remainder (wrapTo32 (x * x), 17011.0, 1.0 / 17011.0);
        x = remainder (x * x, 1709.0, 1.0 / 1709.0);
        x = remainder (x * x, 173.0, 1.0 / 173.0);
        x = remainder (x * x, 17.0, 1.0 / 17.0);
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
    const auto first = seed.load (std::memory_order_relaxed) % seedPeriod + 1;
    const auto last = (int64_t) first + count - 1;
    seed.store ((int32_t) (last > seedPeriod ? last - seedPeriod : last), std::memory_order_relaxed);

    nearZeroRun (first, values, count);
}
