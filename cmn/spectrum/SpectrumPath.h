#pragma once

#include <juce_graphics/juce_graphics.h>

#include "cmn/spectrum/FftAnalyser.h"

namespace cmn
{

class PluginProcessor;

/** The analyser's averaged spectrum as a curve in bounds: frequency on a logarithmic axis from
    minFreq to maxFreq, level in dB from minDb (bottom) to maxDb (top), one point per pixel column,
    starting at the bottom-left corner; corners rounded by cornerSize when it is at least 1.
    Reading counts as a display read (see FftAnalyser::readSpectrum). Without the spectrum the
    path is left unchanged. */
void createSpectrumPath (FftAnalyser<float>& analyser, juce::Path& path, juce::Rectangle<float> bounds,
                         float cornerSize, float minFreq, float maxFreq, double minDb, double maxDb);

/** The curve of the processor's input or output analyser over the processor's grid frequencies,
    -96 to +12 dB; an empty path when that analyser does not exist. Built outside every processor
    lock, from a reference that keeps the analyser alive even if it is replaced meanwhile.
    Always returns true. */
bool getAnalyserPath (PluginProcessor& processor, juce::Path& path, juce::Rectangle<float> bounds,
                      float cornerSize, bool input);

} // namespace cmn
