#include "cmn/spectrum/OouraFFT.h"

#include <cmath>

namespace cmn
{

namespace
{
    bool isPowerOfTwoAtLeastTwo (size_t n) noexcept { return n >= 2 && (n & (n - 1)) == 0; }
}

void OouraFFT::init (size_t n)
{
    if (n == size)
        return;

    if (! isPowerOfTwoAtLeastTwo (n))
    {
        size = 0;
        bitReversalTable.clear();
        trigTable.clear();
        workBuffer.clear();
        return;
    }

    const size_t half = n / 2;
    size = n;

    bitReversalTable.resize (half);
    int bits = 0;
    while (((size_t) 1 << bits) < half)
        ++bits;

    for (size_t i = 0; i < half; ++i)
    {
        size_t reversed = 0;
        for (int b = 0; b < bits; ++b)
            if ((i >> b) & 1)
                reversed |= (size_t) 1 << (bits - 1 - b);
        bitReversalTable[i] = (int) reversed;
    }

    // e^(-2 pi i k/n) for k < n/2: the split step uses every entry, the n/2-point complex
    // transform every second one.
    const double pi = 3.14159265358979323846;
    trigTable.resize (n);
    for (size_t k = 0; k < half; ++k)
    {
        const double angle = -2.0 * pi * (double) k / (double) n;
        trigTable[2 * k] = std::cos (angle);
        trigTable[2 * k + 1] = std::sin (angle);
    }

    workBuffer.assign (n, 0.0);
}

void OouraFFT::transformComplex (bool inverseDirection) noexcept
{
    const size_t half = size / 2;
    double* z = workBuffer.data();

    for (size_t i = 0; i < half; ++i)
    {
        const auto j = (size_t) bitReversalTable[i];
        if (j > i)
        {
            std::swap (z[2 * i], z[2 * j]);
            std::swap (z[2 * i + 1], z[2 * j + 1]);
        }
    }

    const double sign = inverseDirection ? -1.0 : 1.0;

    for (size_t length = 2; length <= half; length <<= 1)
    {
        const size_t halfLength = length / 2;
        const size_t stride = 2 * (half / length); // index step in e^(-2 pi i k/n)

        for (size_t start = 0; start < half; start += length)
        {
            for (size_t m = 0; m < halfLength; ++m)
            {
                const double wr = trigTable[2 * m * stride];
                const double wi = sign * trigTable[2 * m * stride + 1];

                double* a = z + 2 * (start + m);
                double* b = z + 2 * (start + m + halfLength);
                const double tr = b[0] * wr - b[1] * wi;
                const double ti = b[0] * wi + b[1] * wr;

                b[0] = a[0] - tr;
                b[1] = a[1] - ti;
                a[0] += tr;
                a[1] += ti;
            }
        }
    }
}

void OouraFFT::forward (const float* input, float* real, float* imag)
{
    if (size == 0)
        return;

    const size_t half = size / 2;
    double* z = workBuffer.data();

    for (size_t j = 0; j < size; ++j)
        z[j] = (double) input[j];

    transformComplex (false);

    // X[k] = E[k] + w^k O[k], where E and O are the transforms of the even and odd samples:
    // E[k] = (Z[k] + conj Z[h-k]) / 2 and O[k] = (Z[k] - conj Z[h-k]) / 2i.
    for (size_t k = 0; k <= half; ++k)
    {
        const size_t a = k % half, b = (half - k) % half;
        const double zr = z[2 * a], zi = z[2 * a + 1];
        const double cr = z[2 * b], ci = -z[2 * b + 1];

        const double er = 0.5 * (zr + cr), ei = 0.5 * (zi + ci);
        const double orr = 0.5 * (zi - ci), oi = -0.5 * (zr - cr);

        const double wr = k < half ? trigTable[2 * k] : -1.0;
        const double wi = k < half ? trigTable[2 * k + 1] : 0.0;

        real[k] = (float) (er + wr * orr - wi * oi);
        imag[k] = (float) (ei + wr * oi + wi * orr);
    }

    imag[0] = 0.0f;
    imag[half] = 0.0f;
}

void OouraFFT::inverse (const float* real, const float* imag, float* output, bool scale)
{
    if (size == 0)
        return;

    const size_t half = size / 2;
    double* z = workBuffer.data();

    auto binReal = [&] (size_t k) { return (double) real[k]; };
    auto binImag = [&] (size_t k) { return (k == 0 || k == half) ? 0.0 : (double) imag[k]; };

    // Rebuild Z[k] = E[k] + i O[k] from the half spectrum, with E[k] = (X[k] + conj X[h-k]) / 2
    // and O[k] = (X[k] - conj X[h-k]) conj(w^k) / 2.
    for (size_t k = 0; k < half; ++k)
    {
        const double xr = binReal (k), xi = binImag (k);
        const double cr = binReal (half - k), ci = -binImag (half - k);

        const double er = 0.5 * (xr + cr), ei = 0.5 * (xi + ci);
        const double dr = 0.5 * (xr - cr), di = 0.5 * (xi - ci);
        const double wr = trigTable[2 * k], wi = -trigTable[2 * k + 1];
        const double orr = dr * wr - di * wi, oi = dr * wi + di * wr;

        z[2 * k] = er - oi;
        z[2 * k + 1] = ei + orr;
    }

    transformComplex (true);

    // The unscaled n/2-point transform gives n/2 times the signal; scale = true undoes that.
    const double gain = scale ? 2.0 / (double) size : 1.0;

    for (size_t j = 0; j < size; ++j)
        output[j] = (float) (z[j] * gain);
}

} // namespace cmn
