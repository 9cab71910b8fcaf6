#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace cmn
{

/** Front end of the real-input transform used by the analyser: holds the result arrays and
    hands the work to an exchangeable back end. */
class FftImpl
{
public:
    /** A real-input transform back end. forward gives X[k] = sum x[j] e^(-2 pi i jk/n), unscaled,
        for k = 0 ... n/2; inverse undoes it (with scale = true) from those n/2 + 1 bins. */
    class FFTCalc
    {
    public:
        virtual ~FFTCalc() = default;
        virtual void init (size_t n) = 0;
        virtual void forward (const float* input, float* real, float* imag) = 0;
        virtual void inverse (const float* real, const float* imag, float* output, bool scale) = 0;
    };

    FftImpl();
    virtual ~FftImpl();

    void init (size_t newSize);

    /** out[k] = |X[k]| for k < getNumBins(). */
    void getMagnitudes (const float* input, float* out);
    void forward (const float* input, float* realOut, float* imagOut);

    size_t getSize() const noexcept { return size; }
    size_t getNumBins() const noexcept { return numBins; }

    float* getReal() noexcept { return real.data(); }
    float* getImag() noexcept { return imag.data(); }

private:
    std::unique_ptr<FFTCalc> calc;
    size_t size = 0;
    size_t numBins = 0;
    std::vector<float> real, imag;

    FftImpl (const FftImpl&) = delete;
    FftImpl& operator= (const FftImpl&) = delete;
};

} // namespace cmn
