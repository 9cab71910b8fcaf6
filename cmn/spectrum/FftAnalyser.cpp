#include "cmn/spectrum/FftAnalyser.h"

#include <algorithm>
#include <cmath>

namespace cmn
{

namespace
{
    constexpr int initialFifoSize = 9600;
    constexpr int levelChannels = 2; // the processor's buses are mono or stereo
    // The longest and shortest sleep of a working analysis thread: long enough that a late
    // frame costs no CPU in wake-ups, short enough to notice the end of reading in time.
    constexpr int maxSleepMs = 100;
    constexpr int minSleepMs = 5;

    /** A FIFO region in two parts, as prepareToRead and prepareToWrite report it. */
    struct FifoRegion
    {
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    };
}

template <typename FloatType>
FftAnalyser<FloatType>::FftAnalyser (int flags, double rate)
    : juce::Thread ("Oscilloscope"),
      analysisFlags (flags),
      fftSize (rate > 48000.0 ? (1 << 14) : (1 << 12))
{
    addListener (&exitWaker);
    levelDb = -100.0f;

    if (wantsLevel())
    {
        levelFifoBuffer.setSize (levelChannels, initialFifoSize);
        levelFifoBuffer.clear();
    }

    if (! wantsSpectrum())
        return;

    frameBuffer.setSize (1, 2 * fftSize);
    frameBuffer.clear();
    fft.init ((size_t) fftSize);
    magnitudes.setSize (1, fftSize);
    magnitudes.clear();
    spectrumAverage.setSize (6, fftSize);

    if ((analysisFlags & peakHoldFlag) != 0)
    {
        peakHold.setSize (1, fftSize);
        peakHold.clear();
    }

    // Hann of fftSize points, scaled so that its samples sum to fftSize.
    window = std::make_unique<juce::dsp::WindowingFunction<float>> ((size_t) fftSize,
                                                                    juce::dsp::WindowingFunction<float>::hann,
                                                                    true, 0.0f);
    resetSpectrumFifoStorage (initialFifoSize);

    // Long enough to complete any frame in one write; see feedSilence.
    silenceBlock.setSize (1, fftSize);
    silenceBlock.clear();
}

template <typename FloatType>
FftAnalyser<FloatType>::~FftAnalyser()
{
    stopAnalysisThread();
    removeListener (&exitWaker);
}

template <typename FloatType>
juce::int64 FftAnalyser<FloatType>::nowMs()
{
    // A monotonic clock: a wall-clock change must neither stall nor rush the silence fill.
    return (juce::int64) juce::Time::getMillisecondCounterHiRes();
}

template <typename FloatType>
int FftAnalyser<FloatType>::fifoSizeFor (double rate, int blockSize, int fftSize)
{
    // One second of audio, but at least room for a whole frame waiting to be read plus two
    // announced blocks, so that neither large blocks nor low rates can starve the analysis.
    const int oneSecond = (int) juce::jlimit (0.0, 1536000.0, rate);
    const int block = juce::jlimit (0, 1 << 22, blockSize);
    return juce::jmax (oneSecond, fftSize + 2 * block);
}

template <typename FloatType>
void FftAnalyser<FloatType>::stopAnalysisThread()
{
    // The exit waker signals wakeEvent, so the loop ends at once instead of after its sleep.
    // No time limit: the loop checks for exit after every frame and never blocks for long, but
    // a starved thread on a loaded machine can miss a second, and JUCE would then kill it by
    // force, leaving its locks held.
    stopThread (-1);
}

template <typename FloatType>
void FftAnalyser<FloatType>::resetSpectrumFifoStorage (int numSamples)
{
    // The audio thread and the analysis thread share the FIFO's samples through this raw
    // pointer only: the buffer's own copy and clear operations read and write its "is clear"
    // flag, which would make the two threads race on it.
    spectrumFifoBuffer.setSize (1, numSamples);
    spectrumFifoData = spectrumFifoBuffer.getWritePointer (0);
    juce::FloatVectorOperations::clear (spectrumFifoData, numSamples);
}

//==============================================================================
template <typename FloatType>
void FftAnalyser<FloatType>::prepare (double newSampleRate, int blockSize)
{
    // The FIFO storage is replaced below, so the only reader must not be running meanwhile.
    stopAnalysisThread();

    const double rate = (std::isfinite (newSampleRate) && newSampleRate > 0.0) ? newSampleRate : 0.0;
    blockSize = juce::jmax (0, blockSize);

    lastFrameTimeMs = nowMs();
    updatePeriodMs = rate > 0.0 ? juce::jmax (100, juce::roundToInt ((double) blockSize * 1000.0 / rate)) : 100;

    {
        const juce::ScopedLock sl (spectrumLock);
        sampleRate = (float) rate;
    }

    skipNextFrame = true;
    const int fifoSize = fifoSizeFor (rate, blockSize, fftSize);

    if (wantsLevel())
    {
        levelBlockSize = 1024;
        levelFifo.setTotalSize (fifoSize);
        levelFifoBuffer.setSize (levelChannels, fifoSize);
        levelFifoBuffer.clear();
        levelBlock.setSize (levelChannels, levelBlockSize);
        levelBlock.clear();
    }

    if (wantsSpectrum())
    {
        resetSpectrumFifoStorage (fifoSize);
        spectrumFifo.setTotalSize (fifoSize);
        spectrumWriterActive = false;
        startThread (juce::Thread::Priority::normal);
    }

    levelDb = -100.0f;
    levelAverage.setSize (3, 1);
}

//==============================================================================
template <typename FloatType>
void FftAnalyser<FloatType>::pushSamples (const juce::AudioBuffer<FloatType>& block, int numChannels)
{
    numChannels = juce::jmin (numChannels, block.getNumChannels());

    if (wantsLevel())
        pushLevel (block, numChannels);

    // While no display reads nothing is written: the analysis thread rests and would only
    // throw these samples away when it resumes.
    if (wantsSpectrum() && numChannels > 0 && block.getNumSamples() > 0 && analysing.load (std::memory_order_acquire))
    {
        if (writeSpectrum (block, numChannels, block.getNumSamples()))
            samplesAccepted.fetch_add (block.getNumSamples(), std::memory_order_relaxed);
        else
            blocksDropped.fetch_add (1, std::memory_order_relaxed);
    }
}

template <typename FloatType>
void FftAnalyser<FloatType>::pushLevel (const juce::AudioBuffer<FloatType>& block, int numChannels)
{
    const int numSamples = block.getNumSamples();

    if (levelBlockSize <= 0 || numSamples <= 0)
        return;

    if (numSamples <= levelFifo.getFreeSpace())
    {
        FifoRegion r;
        levelFifo.prepareToWrite (numSamples, r.start1, r.size1, r.start2, r.size2);

        for (int ch = 0; ch < levelFifoBuffer.getNumChannels(); ++ch)
        {
            if (ch < numChannels)
            {
                levelFifoBuffer.copyFrom (ch, r.start1, block, ch, 0, r.size1);
                if (r.size2 > 0)
                    levelFifoBuffer.copyFrom (ch, r.start2, block, ch, r.size1, r.size2);
            }
            else
            {
                levelFifoBuffer.clear (ch, r.start1, r.size1);
                if (r.size2 > 0)
                    levelFifoBuffer.clear (ch, r.start2, r.size2);
            }
        }

        levelFifo.finishedWrite (r.size1 + r.size2);
    }

    while (levelFifo.getNumReady() >= levelBlockSize)
    {
        levelBlock.clear();

        FifoRegion r;
        levelFifo.prepareToRead (levelBlockSize, r.start1, r.size1, r.start2, r.size2);

        for (int ch = 0; ch < levelBlock.getNumChannels(); ++ch)
        {
            levelBlock.copyFrom (ch, 0, levelFifoBuffer, ch, r.start1, r.size1);
            if (r.size2 > 0)
                levelBlock.copyFrom (ch, r.size1, levelFifoBuffer, ch, r.start2, r.size2);
        }

        levelFifo.finishedRead (r.size1 + r.size2);

        levelAverage.pushValue (measureLevelBlock (numChannels));
        const float average = levelAverage.getAverage (0);
        levelDb = average > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (average)) : -100.0f;
    }
}

template <typename FloatType>
float FftAnalyser<FloatType>::measureLevelBlock (int numChannels) const
{
    const bool rms = (analysisFlags & levelRmsFlag) != 0;
    float level = 0.0f;

    for (int ch = 0; ch < juce::jmin (numChannels, levelBlock.getNumChannels()); ++ch)
    {
        const float* samples = levelBlock.getReadPointer (ch);
        float value = 0.0f;

        if (rms)
        {
            double sumOfSquares = 0.0;
            for (int i = 0; i < levelBlockSize; ++i)
                sumOfSquares += (double) samples[i] * (double) samples[i];

            value = (float) std::sqrt (sumOfSquares / (double) levelBlockSize);
        }
        else
        {
            value = levelBlock.getMagnitude (ch, 0, levelBlockSize);
        }

        level = juce::jmax (level, value);
    }

    return level;
}

template <typename FloatType>
bool FftAnalyser<FloatType>::writeSpectrum (const juce::AudioBuffer<FloatType>& block, int numChannels, int numSamples)
{
    if (numSamples <= 0 || numChannels <= 0)
        return false;

    if (spectrumWriterActive.exchange (true, std::memory_order_acquire))
        return false;

    bool written = false;

    if (numSamples <= spectrumFifo.getFreeSpace())
    {
        FifoRegion r;
        spectrumFifo.prepareToWrite (numSamples, r.start1, r.size1, r.start2, r.size2);

        // Mono as the sum of the channels, not their mean.
        auto writePart = [&] (int destStart, int sourceStart, int count) {
            if (count <= 0)
                return;

            auto* dest = spectrumFifoData + destStart;
            juce::FloatVectorOperations::copy (dest, block.getReadPointer (0, sourceStart), count);
            for (int ch = 1; ch < numChannels; ++ch)
                juce::FloatVectorOperations::add (dest, block.getReadPointer (ch, sourceStart), count);
        };

        writePart (r.start1, 0, r.size1);
        writePart (r.start2, r.size1, r.size2);
        spectrumFifo.finishedWrite (r.size1 + r.size2);
        written = true;
    }

    spectrumWriterActive.store (false, std::memory_order_release);
    return written;
}

//==============================================================================
template <typename FloatType>
void FftAnalyser<FloatType>::run()
{
    while (! threadShouldExit())
    {
        if (! isDisplayReading())
        {
            restUntilRead();
            continue;
        }

        if (! analysing.load())
            resumeAnalysis();

        if (spectrumFifo.getNumReady() >= fftSize)
        {
            analyseFrame();
            continue;
        }

        if (nowMs() - lastFrameTimeMs > updatePeriodMs)
            feedSilence();

        // No signal from the audio thread: sleep until the next frame's samples are due.
        if (spectrumFifo.getNumReady() < fftSize)
            wakeEvent.wait (msUntilNextFrame());
    }

    analysing = false;
}

template <typename FloatType>
bool FftAnalyser<FloatType>::isDisplayReading() const noexcept
{
    return nowMs() - lastReadMs.load() <= readerTimeoutMs;
}

template <typename FloatType>
void FftAnalyser<FloatType>::restUntilRead()
{
    analysing = false;

    // The audio after a rest is a new stream whose first frame is shown: only the frame right
    // after prepare is dropped.
    skipNextFrame = false;

    // A reader stores its time before it looks at the flag, so either this sees the read or
    // the reader sees the flag cleared and signals: a read is never slept through.
    if (! isDisplayReading())
        wakeEvent.wait (-1);
}

template <typename FloatType>
void FftAnalyser<FloatType>::resumeAnalysis()
{
    // What the FIFO still holds is from before the rest (the audio thread stops writing only
    // after it sees the flag): start from the next audio.
    spectrumFifo.finishedRead (spectrumFifo.getNumReady());
    lastFrameTimeMs = nowMs();
    analysing = true;
}

template <typename FloatType>
int FftAnalyser<FloatType>::msUntilNextFrame() const noexcept
{
    const auto now = nowMs();
    const auto untilSilence = lastFrameTimeMs + updatePeriodMs + 1 - now;
    const auto missing = fftSize - spectrumFifo.getNumReady();
    const auto untilSamples = sampleRate > 0.0f ? (juce::int64) std::ceil ((double) missing * 1000.0 / (double) sampleRate)
                                                : (juce::int64) maxSleepMs;

    return (int) juce::jlimit ((juce::int64) minSleepMs, (juce::int64) maxSleepMs, juce::jmin (untilSilence, untilSamples));
}

template <typename FloatType>
void FftAnalyser<FloatType>::analyseFrame()
{
    FifoRegion r;
    spectrumFifo.prepareToRead (fftSize, r.start1, r.size1, r.start2, r.size2);

    auto* frameData = frameBuffer.getWritePointer (0);
    juce::FloatVectorOperations::copy (frameData, spectrumFifoData + r.start1, r.size1);
    if (r.size2 > 0)
        juce::FloatVectorOperations::copy (frameData + r.size1, spectrumFifoData + r.start2, r.size2);
    juce::FloatVectorOperations::clear (frameData + fftSize, frameBuffer.getNumSamples() - fftSize);

    // Release only half of what was read: frames overlap by 50 %.
    spectrumFifo.finishedRead (fftSize / 2);

    if (skipNextFrame)
    {
        skipNextFrame = false;
    }
    else
    {
        float* frame = frameBuffer.getWritePointer (0);
        window->multiplyWithWindowingTable (frame, (size_t) fftSize);
        fft.getMagnitudes (frame, magnitudes.getWritePointer (0));

        {
            const juce::ScopedLock sl (spectrumLock);
            spectrumAverage.push (magnitudes);

            if ((analysisFlags & peakHoldFlag) != 0)
                juce::FloatVectorOperations::max (peakHold.getWritePointer (0), peakHold.getReadPointer (0),
                                                  spectrumAverage.getAverage(), fftSize);

            // Raised before the lock is let go: a reader that sees the new spectrum also sees
            // the flag, and a flag taken always has its spectrum ready.
            if (analysisFlags != 0)
                newDataFlag.exchange (true);
        }
    }

    lastFrameTimeMs = nowMs();
}

template <typename FloatType>
void FftAnalyser<FloatType>::feedSilence()
{
    // Exactly the zeros that complete the next frame, so one silence write per update period
    // yields one frame, whatever block size the host announced (including none).
    const int missing = fftSize - spectrumFifo.getNumReady();
    writeSpectrum (silenceBlock, 1, juce::jmin (missing, silenceBlock.getNumSamples()));
}

//==============================================================================
template <typename FloatType>
float FftAnalyser<FloatType>::readSpectrum (std::vector<float>& bins)
{
    if (! wantsSpectrum())
    {
        bins.clear();
        return 0.0f;
    }

    noteDisplayRead();
    bins.resize ((size_t) (fftSize / 2 + 1));
    const juce::ScopedLock sl (spectrumLock);
    std::copy_n (spectrumAverage.getAverage(), bins.size(), bins.begin());
    return sampleRate;
}

template <typename FloatType>
void FftAnalyser<FloatType>::noteDisplayRead()
{
    lastReadMs = nowMs();

    if (wantsSpectrum() && ! analysing.load())
        wakeEvent.signal();
}

template class FftAnalyser<float>;

} // namespace cmn
