/*
 * Turns real samples into bin magnitudes; init must run first, since it sizes the back end and the
 * scratch arrays.
 */
#include "cmn/spectrum/FftImpl.h"

#include "cmn/spectrum/OouraFFT.h"

#include <cmath>

namespace cmn
{

FftImpl::FftImpl() : calc (std::make_unique<OouraFFT>()) {}

FftImpl::~FftImpl() = default;

void FftImpl::init (size_t newSize)
{
    size = newSize;
    calc->init (newSize);
    // For real input the upper bins only mirror these: 4096 samples give 2049.
    numBins = newSize / 2 + 1;
    real.assign (newSize, 0.0f);
    imag.assign (newSize, 0.0f);
}

void FftImpl::forward (const float* input, float* realOut, float* imagOut)
{
    calc->forward (input, realOut, imagOut);
}

void FftImpl::getMagnitudes (const float* input, float* out)
{
    forward (input, real.data(), imag.data());

    // Entries of out from numBins on stay untouched.
    for (size_t k = 0; k < numBins; ++k)
        out[k] = std::sqrt (real[k] * real[k] + imag[k] * imag[k]);
}

} // namespace cmn
