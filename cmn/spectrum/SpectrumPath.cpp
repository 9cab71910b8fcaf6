/*
 * Turns averaged FFT bins into a drawable curve. getAnalyserPath empties the path, picks the dB
 * range and the outer grid frequencies, and hands over to createSpectrumPath, which walks the bins
 * upwards and keeps the first one that lands on a new pixel column. The number of points gathered
 * on the way is passed on to the corner rounding at the end.
 */
#include "cmn/spectrum/SpectrumPath.h"

#include "cmn/core/PluginProcessor.h"
#include "cmn/spectrum/PathCornerRounding.h"

#include <cmath>
#include <vector>

namespace cmn
{

void createSpectrumPath (FftAnalyser<float>& analyser, juce::Path& path, juce::Rectangle<float> bounds,
                         float cornerSize, float minFreq, float maxFreq, double minDb, double maxDb)
{
    // A copy of the averaged bins: the analysis thread is held up for the copy only, not for
    // the whole curve build.
    std::vector<float> average;
    const float rate = analyser.readSpectrum (average);

    if (average.empty())
        return;

    const int fftSize = analyser.getFftSize();
    path.clear();
    path.preallocateSpace (3 * fftSize + 12);
    path.startNewSubPath (bounds.getX(), bounds.getBottom());
    int numPoints = 1;

    // With an unusable range the path keeps its single start point; the negated form turns away
    // NaN as well.
    if (! (minFreq > 0.0f && maxFreq > minFreq && maxDb > minDb))
        return;

    const double logRange = std::log ((double) maxFreq / (double) minFreq);
    const double top = bounds.getY(), bottom = bounds.getBottom();
    int lastX = -1;

    for (int k = 0; k <= fftSize / 2; ++k)
    {
        const float f = (float) k * rate / (float) fftSize;

        if (f < minFreq)
            continue;

        if (f > maxFreq)
            break;

        // On a width of 300 pixels from 20 Hz to 20 kHz, 200 Hz gives t = log 10 / log 1000 = 1/3
        // and so x = 100.
        const double t = f > 0.01f ? std::log ((double) f / (double) minFreq) / logRange : 0.0;
        const int x = (int) std::nearbyint ((double) bounds.getWidth() * t);

        if (x <= lastX)
            continue;

        const float v = average[(size_t) k];
        // A silent bin would mean the logarithm of 0, so it goes straight to minDb. With -96 to 12
        // dB over 108 pixels, -42 dB ends 54 pixels above the bottom.
        const double db = v > 0.0f ? juce::jmax (20.0 * std::log10 ((double) v), minDb) : minDb;
        const auto y = (float) (bottom + (db - minDb) * (top - bottom) / (maxDb - minDb));

        if (lastX < 0)
        {
            // The first level is carried to the left edge, since the first bin at or above minFreq
            // may sit some pixels in.
            path.lineTo (bounds.getX(), y);
            ++numPoints;
        }

        path.lineTo (bounds.getX() + (float) x, y);
        ++numPoints;
        lastX = x;
    }

    if (cornerSize >= 1.0f)
        roundPathCorners (path, cornerSize, numPoints);
}

bool getAnalyserPath (PluginProcessor& processor, juce::Path& path, juce::Rectangle<float> bounds, float cornerSize, bool input)
{
    path.clear();
    const auto& grid = processor.gridFrequencies;

    if (const auto analyser = processor.getAnalyser (input); analyser != nullptr && ! grid.empty())
        createSpectrumPath (*analyser, path, bounds, cornerSize, grid.front(), grid.back(), -96.0, 12.0);

    return true;
}

} // namespace cmn
