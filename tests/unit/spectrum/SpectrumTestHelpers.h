#pragma once

// Helpers shared by the analyser tests: a reference of what the analyser must show, computed
// straight from the formulas, and ways to read the curve and wait for the analysis thread.

#include <juce_graphics/juce_graphics.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace spectrumtest
{
constexpr double pi = 3.14159265358979323846;
constexpr double minDb = -96.0, maxDb = 12.0;
constexpr double minFreq = 20.0, maxFreq = 20000.0;

/** The analysers' rate and window in these tests, and a bin whose sine falls exactly on it
    (about 1001 Hz). */
constexpr double rate = 44100.0;
constexpr int fftSize = 4096, sineBin = 93;

/** Curve bounds 108 pixels high for -96 ... +12 dB, so a point's level is 12 - y. */
inline juce::Rectangle<float> curveBounds (float width = 20000.0f) { return { 0.0f, 0.0f, width, 108.0f }; }

inline double binFrequency (int bin, double sampleRate, int fftSize) { return bin * sampleRate / fftSize; }

/** x of a frequency on the logarithmic 20 Hz ... 20 kHz axis, relative to the bounds' left. */
inline int axisX (double frequency, double width)
{
    return (int) std::nearbyint (width * std::log (frequency / minFreq) / std::log (maxFreq / minFreq));
}

inline std::vector<float> sine (int numSamples, double frequency, double sampleRate, double amplitude)
{
    std::vector<float> s ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        s[(size_t) i] = (float) (amplitude * std::sin (2.0 * pi * frequency * i / sampleRate));
    return s;
}

/** Symmetric Hann of n points, scaled so that it sums to n. */
inline std::vector<double> hannWindow (int n)
{
    std::vector<double> w ((size_t) n);
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (w[(size_t) i] = 0.5 - 0.5 * std::cos (2.0 * pi * i / (n - 1)));
    for (auto& v : w)
        v *= n / sum;
    return w;
}

/** |X[bin]| of the windowed frame starting at `start`, by a direct DFT sum. */
inline double windowedBinMagnitude (const std::vector<float>& signal, int start, int fftSize, int bin)
{
    const auto w = hannWindow (fftSize);
    double re = 0.0, im = 0.0;
    for (int j = 0; j < fftSize; ++j)
    {
        const double x = signal[(size_t) (start + j)] * w[(size_t) j];
        re += x * std::cos (2.0 * pi * bin * j / fftSize);
        im -= x * std::sin (2.0 * pi * bin * j / fftSize);
    }
    return std::sqrt (re * re + im * im);
}

/** The averaged level in dB of a bin once the analyser has seen the frames at the given
    starts (the last five count, each divided by fftSize, an empty slot counting as zero). */
inline double expectedAveragedDb (const std::vector<float>& signal, const std::vector<int>& frameStarts,
                                  int fftSize, int bin)
{
    double sum = 0.0;
    const size_t first = frameStarts.size() > 5 ? frameStarts.size() - 5 : 0;
    for (size_t i = first; i < frameStarts.size(); ++i)
        sum += windowedBinMagnitude (signal, frameStarts[i], fftSize, bin) / fftSize;
    return std::max (minDb, 20.0 * std::log10 (sum / 5.0));
}

/** The points of a path, in order. */
inline std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.push_back ({ it.x1, it.y1 });
    return points;
}

/** The level shown at pixel column x of a curve built in curveBounds(), or NaN when none. */
inline double levelAtColumn (const juce::Path& path, int x)
{
    const auto points = pointsOf (path);
    for (size_t i = 1; i < points.size(); ++i) // point 0 is the bottom-left start
        if ((int) std::lround (points[i].x) == x)
            return 12.0 - points[i].y;
    return std::nan ("");
}

/** Polls a condition with short sleeps until it holds or a generous deadline passes. */
inline bool waitUntil (const std::function<bool()>& condition, double deadlineSeconds = 30.0)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (deadlineSeconds);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return condition();
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return true;
}

/** Prepares the analyser as a display reads it: the analysis works only while one reads, and
    a read before prepare keeps the stream that prepare starts (its first frame is dropped).
    Returns once the analysis runs (at once without the spectrum). */
template <typename Analyser>
bool prepareReading (Analyser& analyser, double sampleRate, int blockSize)
{
    analyser.noteDisplayRead();
    analyser.prepare (sampleRate, blockSize);
    return (analyser.analysisFlags & Analyser::spectrumFlag) == 0 || waitUntil ([&] { return analyser.isAnalysing(); });
}

/** CPU time a running thread has used so far, in seconds (ThreadCpuTime.cpp). */
double threadCpuSeconds (juce::Thread& thread);
}
