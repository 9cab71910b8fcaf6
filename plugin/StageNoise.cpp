#include "plugin/StageNoise.h"
#include "platform/CpuDispatch.h"

#include <algorithm>
#include <mutex>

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
void lastRemainderRun (int32_t first, double* values, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        double x = (double) first + (double) i;
        x = x > (double) seedPeriod ? x - (double) seedPeriod : x;

        x = remainder (wrapTo32 (x * x), 170003.0, 1.0 / 170003.0);
        x = remainder (wrapTo32 (x * x), 17011.0, 1.0 / 17011.0);
        x = remainder (x * x, 1709.0, 1.0 / 1709.0);
        x = remainder (x * x, 173.0, 1.0 / 173.0);
        values[i] = remainder (x * x, 17.0, 1.0 / 17.0);
    }
}

// The last remainder (a whole number 0 ... 16) for every seed of the period, filled once per
// process by prepareTable. Silence makes the drive and warmth stages draw the noise for every
// sample of both channels; a table look-up costs a fraction of the five remainders.
int8_t lastRemainders[seedPeriod + 1];
std::atomic<bool> lastRemaindersReady { false };

/** The noise for count consecutive entries of the table, from the first given. */
PLATFORM_VECTOR_CLONES
void tableRun (const int8_t* remainders, double* values, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        values[i] = (double) remainders[i] * 1e-8 * 1e-8;
}

void nearZeroRun (int32_t first, double* values, int count) noexcept
{
    if (lastRemaindersReady.load (std::memory_order_acquire))
    {
        // The seeds fillNearZero hands on: two runs of the table at most, the second from the
        // period's start.
        if (first >= 1 && first <= seedPeriod)
        {
            const auto head = std::min (count, seedPeriod - first + 1);
            tableRun (lastRemainders + first, values, head);
            tableRun (lastRemainders + 1, values + head, count - head);
            return;
        }

        // A seed the sequence never holds (a negative one) squares like its magnitude.
        for (int i = 0; i < count; ++i)
        {
            const auto s = first + i;
            values[i] = (double) lastRemainders[s < 0 ? -s : (s > seedPeriod ? s - seedPeriod : s)] * 1e-8 * 1e-8;
        }

        return;
    }

    lastRemainderRun (first, values, count);

    for (int i = 0; i < count; ++i)
        values[i] = values[i] * 1e-8 * 1e-8;
}
}

void StageNoise::prepareTable()
{
    static std::once_flag once;

    std::call_once (once, [] {
        constexpr int run = 4096;
        double values[run];

        for (int32_t first = 1; first <= seedPeriod; first += run)
        {
            const auto count = (int) std::min<int32_t> (run, seedPeriod - first + 1);
            lastRemainderRun (first, values, count);

            for (int i = 0; i < count; ++i)
                lastRemainders[first + i] = (int8_t) values[i];
        }

        lastRemaindersReady.store (true, std::memory_order_release);
    });
}

namespace
{
/** The noise of ditherA for each sample, and whether any sample's exponent needs frexp.
    Without the library call the loop vectorises. */
PLATFORM_VECTOR_CLONES
bool ditherANoise (const double* y, const int* draws, double* noise, int count) noexcept
{
    int special = 0;

    for (int i = 0; i < count; ++i)
    {
        const auto exponent = StageNoise::plainFloatExponent ((float) y[i], special);
        noise[i] = (double) draws[2 * i] / 2.5352238292040035e30 * StageNoise::powerOfTwo (exponent + 62);
    }

    return special != 0;
}
}

void StageNoise::ditherARun (const double* y, const int* draws, double& previous, double* out, int count) noexcept
{
    if (count <= 0)
        return;

    double noise[maxDitherRun];

    if (ditherANoise (y, draws, noise, count))
        for (int i = 0; i < count; ++i)
            noise[i] = (double) draws[2 * i] / 2.5352238292040035e30 * powerOfTwo (floatExponent ((float) y[i]) + 62);

    out[0] = y[0] + noise[0] - previous;

    for (int i = 1; i < count; ++i)
        out[i] = y[i] + noise[i] - noise[i - 1];

    previous = noise[count - 1];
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
