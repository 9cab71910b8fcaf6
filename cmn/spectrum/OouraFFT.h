#pragma once

#include "cmn/spectrum/FftImpl.h"

#include <vector>

namespace cmn
{

/** Real-input FFT in double precision. A real sequence of n points is transformed as a complex
    sequence of n/2 points (even samples real, odd samples imaginary) by an iterative radix-2
    transform, then split into the n/2 + 1 bins of the real spectrum. n must be a power of two,
    at least 2; any other size leaves the transform empty (size 0), and calls then do nothing. */
class OouraFFT : public FftImpl::FFTCalc
{
public:
    OouraFFT() = default;

    void init (size_t n) override;
    void forward (const float* input, float* real, float* imag) override;
    void inverse (const float* real, const float* imag, float* output, bool scale) override;

    size_t getSize() const noexcept { return size; }

private:
    void transformComplex (bool inverseDirection) noexcept;

    size_t size = 0;
    std::vector<int> bitReversalTable; // permutation of the n/2-point complex transform
    std::vector<double> trigTable;     // cos and sin of -2 pi k/n, interleaved, k < n/2
    std::vector<double> workBuffer;    // n/2 complex values, interleaved
};

} // namespace cmn
