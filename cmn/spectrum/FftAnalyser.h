#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include "cmn/spectrum/FftImpl.h"
#include "cmn/spectrum/MovingAverageBuffer.h"

#include <atomic>
#include <limits>
#include <memory>
#include <vector>

namespace cmn
{

/** Turns the audio the processor sees into an averaged magnitude spectrum (and optionally a
    smoothed level) on its own thread, so that no transform ever runs on the audio thread.

    The audio thread writes each block, summed to mono, into a wait-free FIFO and never wakes
    anyone: the analysis thread sleeps until the next frame's samples are due, transforms
    Hann-windowed frames with 50 % overlap and keeps the mean of the last five magnitude frames.
    When the audio stops, it feeds silence after each update period so the curve falls to the
    floor.

    The analysis runs only while a display reads (readSpectrum within the last second): otherwise
    the thread rests on its event and the audio thread writes nothing, so an instance without an
    open editor costs no analysis at all. A read wakes the resting thread, which drops what the
    FIFO held and starts again from the next audio. The spectrum as a curve is drawn elsewhere
    (SpectrumPath), so the analysis needs nothing of the drawing code. */
template <typename FloatType>
class FftAnalyser : public juce::Thread
{
public:
    enum Flags
    {
        inputAnalyserFlag = 1,  // read by the processor only
        outputAnalyserFlag = 2, // read by the processor only
        spectrumFlag = 4,
        peakHoldFlag = 8,
        levelRmsFlag = 0x10,
        levelPeakFlag = 0x20
    };

    FftAnalyser (int flags, double sampleRate);
    ~FftAnalyser() override;

    /** Stops the analysis thread, resets timing, FIFOs and level, and restarts the thread when
        the spectrum is wanted. Not to be called concurrently with pushSamples. */
    void prepare (double sampleRate, int blockSize);

    /** Stops the analysis thread, waiting for it to end; prepare starts it again. */
    void stopAnalysisThread();

    /** Audio thread: never allocates and never waits. A block that does not fit is dropped. */
    void pushSamples (const juce::AudioBuffer<FloatType>& block, int numChannels);

    /** Reader threads (the display, never the audio thread): copies the averaged magnitudes of
        bins 0 ... fftSize/2 into bins and returns the prepared sample rate (0 before prepare).
        Counts as a display read: the analysis keeps running for readerTimeoutMs more, and a
        resting analysis thread is woken. Shares no lock with pushSamples; with the analysis
        thread it shares spectrumLock only for the copy. Without the spectrum bit bins is empty. */
    float readSpectrum (std::vector<float>& bins);

    /** A display shows this analyser's spectrum: keeps the analysis running for readerTimeoutMs
        more and wakes a resting analysis thread. Any thread but the audio thread. */
    void noteDisplayRead();

    /** True while the analysis thread works (a display has read within readerTimeoutMs). */
    bool isAnalysing() const noexcept { return analysing.load(); }

    /** How long after the last read the analysis goes on. */
    static constexpr int readerTimeoutMs = 1000;

    void run() override;

    int getFftSize() const noexcept { return fftSize; }
    int getUpdatePeriodMs() const noexcept { return updatePeriodMs; }
    int getFifoSize() const noexcept { return spectrumFifo.getTotalSize(); }
    int getNumSamplesWaiting() const noexcept { return spectrumFifo.getNumReady(); }

    /** Audio samples the spectrum FIFO has taken from pushSamples, and the blocks it had to drop
        (FIFO full, or the analysis thread writing its silence fill at that moment). */
    juce::int64 getNumSamplesAccepted() const noexcept { return samplesAccepted.load (std::memory_order_relaxed); }
    juce::int64 getNumBlocksDropped() const noexcept { return blocksDropped.load (std::memory_order_relaxed); }

    const int analysisFlags;
    std::atomic<bool> newDataFlag { false };
    std::atomic<float> levelDb { -100.0f };

private:
    /** Wakes the analysis thread when it is asked to exit, so stopping never waits for its sleep. */
    struct ExitWaker : public juce::Thread::Listener
    {
        explicit ExitWaker (juce::WaitableEvent& e) : event (e) {}
        void exitSignalSent() override { event.signal(); }
        juce::WaitableEvent& event;
    };

    bool wantsSpectrum() const noexcept { return (analysisFlags & spectrumFlag) != 0; }
    bool wantsLevel() const noexcept { return (analysisFlags & (levelRmsFlag | levelPeakFlag)) != 0; }

    static juce::int64 nowMs();
    static int fifoSizeFor (double rate, int blockSize, int fftSize);

    void resetSpectrumFifoStorage (int numSamples);
    void pushLevel (const juce::AudioBuffer<FloatType>& block, int numChannels);
    float measureLevelBlock (int numChannels) const;
    bool writeSpectrum (const juce::AudioBuffer<FloatType>& block, int numChannels, int numSamples);
    void analyseFrame();
    void feedSilence();
    bool isDisplayReading() const noexcept;
    void restUntilRead();
    void resumeAnalysis();
    int msUntilNextFrame() const noexcept;

    bool skipNextFrame = true;
    // Signalled by readers, prepare and the exit waker only: never by the audio thread.
    juce::WaitableEvent wakeEvent { false };
    juce::CriticalSection spectrumLock;
    float sampleRate = 0.0f;
    FftImpl fft;
    juce::AudioBuffer<float> magnitudes;
    juce::AbstractFifo spectrumFifo { 9600 };
    juce::AudioBuffer<float> spectrumFifoBuffer;
    float* spectrumFifoData = nullptr; // the FIFO's samples; see resetSpectrumFifoStorage
    juce::AudioBuffer<float> frameBuffer;
    const int fftSize;
    MovingAverageBuffer spectrumAverage;
    juce::AudioBuffer<float> peakHold;
    std::unique_ptr<juce::dsp::WindowingFunction<float>> window;
    juce::AbstractFifo levelFifo { 9600 };
    juce::AudioBuffer<float> levelFifoBuffer;
    juce::AudioBuffer<float> levelBlock;
    int levelBlockSize = 0;
    juce::int64 lastFrameTimeMs = 0; // written by prepare only while the thread is stopped
    int updatePeriodMs = 100;
    juce::AudioBuffer<float> silenceBlock;
    MovingAverageBuffer levelAverage;

    // The spectrum FIFO has two writers: the audio thread and, for the silence fill, the
    // analysis thread. Whoever takes this flag writes; the other one does not wait but skips
    // its write (the audio thread drops its block, the analysis thread tries again later),
    // so the audio thread never blocks on the analysis thread.
    std::atomic<bool> spectrumWriterActive { false };
    std::atomic<juce::int64> samplesAccepted { 0 }, blocksDropped { 0 };

    // The audio thread writes spectrum samples only while this is set; the analysis thread
    // sets it when a display reads and clears it before it rests.
    std::atomic<bool> analysing { false };
    std::atomic<juce::int64> lastReadMs { std::numeric_limits<juce::int64>::min() / 2 };
    ExitWaker exitWaker { wakeEvent };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FftAnalyser)
};

} // namespace cmn
