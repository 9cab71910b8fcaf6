#include "cmn/spectrum/FftAnalyser.h"
namespace cmn {
template <typename F> struct FftAnalyser<F>::Impl {};
template <typename F> FftAnalyser<F>::FftAnalyser (int flags, double) : juce::Thread ("Oscilloscope"), analysisFlags (flags) {}
template <typename F> FftAnalyser<F>::~FftAnalyser() { stopThread (1000); }
template <typename F> void FftAnalyser<F>::prepare (double, int) {}
template <typename F> void FftAnalyser<F>::pushSamples (const juce::AudioBuffer<F>&, int) {}
template <typename F> void FftAnalyser<F>::createSpectrumPath (juce::Path&, juce::Rectangle<float>, float, float, float, double, double) {}
template <typename F> void FftAnalyser<F>::run() {}
template class FftAnalyser<float>;
}
