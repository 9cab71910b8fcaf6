#include <gtest/gtest.h>

#include "cmn/spectrum/SpectrumPath.h"
#include "plugin/CopperhazeProcessor.h"
#include "tests/unit/spectrum/SpectrumTestHelpers.h"

#include <atomic>
#include <iostream>

using namespace spectrumtest;

// The display reads the analysers (new-data flag, level, curve) on other threads while the
// audio thread feeds them. A reader must never cost the analysis a block: every dropped block
// leaves a discontinuity in the analysed signal, which shows as leakage around a pure sine.

namespace
{
constexpr int blockSize = 512;
constexpr int numBlocks = 861; // ten seconds
// Announced larger than the blocks sent, so that a stall of the test thread of up to
// a second is not taken for the end of the audio (no silence fill while the sine runs).
constexpr int announcedBlockSize = 44100;

/** Reads the analysers the way the display does, over and over, on its own thread. */
class DisplayReader
{
public:
    explicit DisplayReader (cmn::PluginProcessor& p)
        : processor (p), thread ([this] { run(); }) {}

    ~DisplayReader()
    {
        stop = true;
        thread.join();
    }

    int readsSoFar() const { return reads.load(); }

private:
    void run()
    {
        const juce::Rectangle<float> bounds (0.0f, 0.0f, 1200.0f, 600.0f);
        juce::Path path;

        while (! stop)
        {
            processor.hasNewAnalyserData();
            processor.getAnalyserLevel (true);
            cmn::getAnalyserPath (processor, path, bounds, 10.0f, true);
            cmn::getAnalyserPath (processor, path, bounds, 10.0f, false);
            ++reads;
        }
    }

    cmn::PluginProcessor& processor;
    std::atomic<bool> stop { false };
    std::atomic<int> reads { 0 };
    std::thread thread;
};

struct SineRun
{
    juce::int64 inputAccepted = 0, outputAccepted = 0, inputDropped = 0, outputDropped = 0, skipped = 0;
    double peakDb = minDb;         // level of the sine's bin in the last curve read
    double worstLeakageDb = minDb; // highest level away from the sine over all curves read
    int curvesRead = 0, readerReads = 0;
};

/** The highest level of a curve (built in curveBounds()) outside the columns of the
    sine's bin and its four neighbours on each side. */
double leakageOf (const juce::Path& curve, double width)
{
    const int peakLeft = axisX (binFrequency (sineBin - 4, rate, fftSize), width);
    const int peakRight = axisX (binFrequency (sineBin + 4, rate, fftSize), width);
    const auto points = pointsOf (curve);
    double worst = minDb;

    for (size_t i = 1; i < points.size(); ++i) // point 0 is the bottom-left start
    {
        const auto x = (int) std::lround (points[i].x);
        if (x < peakLeft || x > peakRight)
            worst = std::max (worst, 12.0 - (double) points[i].y);
    }

    return worst;
}

/** Feeds a stereo sine on a bin through the processor, each block only once the input
    analyser has caught up (so no block is dropped for a full FIFO) and, with a reader,
    once the reader has made another full pass, so that every block meets a read. After
    each hop the input curve is read on the audio thread between blocks, which never
    collides with the feeding; the worst leakage of all these curves is kept. */
SineRun runSine (bool withReader)
{
    CopperhazeProcessor processor;
    processor.prepareToPlay (rate, announcedBlockSize);

    const auto inputAnalyser = processor.getAnalyser (true);
    const auto outputAnalyser = processor.getAnalyser (false);
    EXPECT_NE (inputAnalyser, nullptr);
    EXPECT_NE (outputAnalyser, nullptr);
    if (inputAnalyser == nullptr || outputAnalyser == nullptr)
        return {};

    // The analysers work only while a display reads: this test reads them all along.
    auto keepReading = [&] {
        inputAnalyser->noteDisplayRead();
        outputAnalyser->noteDisplayRead();
    };
    keepReading();
    EXPECT_TRUE (waitUntil ([&] { return inputAnalyser->isAnalysing() && outputAnalyser->isAnalysing(); }));

    const double frequency = binFrequency (sineBin, rate, fftSize);
    const auto bounds = curveBounds();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Path curve;
    SineRun result;
    const auto skippedBefore = processor.getNumAnalyserBlocksSkipped();

    std::unique_ptr<DisplayReader> reader;
    if (withReader)
        reader = std::make_unique<DisplayReader> (processor);

    for (int block = 0; block < numBlocks; ++block)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto n = (double) block * blockSize + i;
            const auto x = (float) (0.25 * std::sin (2.0 * pi * frequency * n / rate));
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }

        EXPECT_TRUE (waitUntil ([&] { return inputAnalyser->getNumSamplesWaiting() <= fftSize + 4 * blockSize && outputAnalyser->getNumSamplesWaiting() <= fftSize + 4 * blockSize; }));

        if (reader != nullptr)
        {
            const int readsBefore = reader->readsSoFar();
            EXPECT_TRUE (waitUntil ([&] { return reader->readsSoFar() > readsBefore + 1; }));
        }

        keepReading();
        processor.processBlock (buffer, midi);

        if (block % 4 == 3 && block > 2 * fftSize / blockSize)
        {
            // Let the analysis thread finish the frames this block completed.
            waitUntil ([&] { return inputAnalyser->getNumSamplesWaiting() < fftSize; });
            cmn::getAnalyserPath (processor, curve, bounds, 0.0f, true);
            result.worstLeakageDb = std::max (result.worstLeakageDb, leakageOf (curve, bounds.getWidth()));
            ++result.curvesRead;
        }
    }

    if (reader != nullptr)
        result.readerReads = reader->readsSoFar();

    reader.reset();

    result.peakDb = levelAtColumn (curve, axisX (frequency, bounds.getWidth()));
    result.inputAccepted = inputAnalyser->getNumSamplesAccepted();
    result.outputAccepted = outputAnalyser->getNumSamplesAccepted();
    result.inputDropped = inputAnalyser->getNumBlocksDropped();
    result.outputDropped = outputAnalyser->getNumBlocksDropped();
    result.skipped = processor.getNumAnalyserBlocksSkipped() - skippedBefore;
    processor.releaseResources();
    return result;
}

void print (const char* name, const SineRun& r)
{
    std::cout << name << ": blocks skipped " << r.skipped << ", dropped " << r.inputDropped << "/" << r.outputDropped
              << ", samples analysed " << r.inputAccepted << "/" << r.outputAccepted << " of "
              << (juce::int64) numBlocks * blockSize << ", peak " << r.peakDb << " dB, worst leakage "
              << r.worstLeakageDb << " dB over " << r.curvesRead << " curves, reader passes " << r.readerReads
              << std::endl;
}
}

TEST (AnalyserReaders, AReaderNeverCostsTheAnalysisABlockOrCleanliness)
{
    const auto alone = runSine (false);
    const auto withReader = runSine (true);
    print ("without reader", alone);
    print ("with reader", withReader);

    const auto pushed = (juce::int64) numBlocks * blockSize;

    for (const auto* run : { &alone, &withReader })
    {
        EXPECT_EQ (run->skipped, 0);
        EXPECT_EQ (run->inputDropped, 0);
        EXPECT_EQ (run->outputDropped, 0);
        EXPECT_EQ (run->inputAccepted, pushed);
        EXPECT_EQ (run->outputAccepted, pushed);
        EXPECT_GT (run->curvesRead, 150);
        // Two channels of 0.25 summed: a sine of 0.5, shown at -12 dB.
        EXPECT_NEAR (run->peakDb, 20.0 * std::log10 (0.25), 0.1);
    }

    // Every block met a reader at work, and the curve stayed as clean as without one.
    EXPECT_GE (withReader.readerReads, numBlocks);
    EXPECT_LT (alone.worstLeakageDb, -85.0);
    EXPECT_LE (withReader.worstLeakageDb, alone.worstLeakageDb + 1.0);
}

TEST (AnalyserReaders, AReferenceOutlivesTheAnalysersDeletionAndTheLastHolderFreesIt)
{
    CopperhazeProcessor processor;
    processor.prepareToPlay (rate, blockSize);

    auto held = processor.getAnalyser (true);
    ASSERT_NE (held, nullptr);
    std::weak_ptr<cmn::FftAnalyser<float>> watch = held;
    ASSERT_TRUE (held->isThreadRunning());

    // Replaced by a new one: the holder keeps the old one, its thread stopped, still readable.
    processor.createAnalysers (false);
    EXPECT_NE (processor.getAnalyser (true), held);
    EXPECT_FALSE (held->isThreadRunning());
    juce::Path path;
    cmn::createSpectrumPath (*held, path, curveBounds (400.0f), 10.0f, 20.0f, 20000.0f, minDb, maxDb);
    EXPECT_FALSE (path.isEmpty());

    auto current = processor.getAnalyser (false);
    processor.releaseResources();
    EXPECT_EQ (processor.getAnalyser (true), nullptr);
    EXPECT_EQ (processor.getAnalyser (false), nullptr);
    EXPECT_FALSE (current->isThreadRunning());

    held.reset();
    EXPECT_TRUE (watch.expired());
    current.reset();
}

TEST (AnalyserReaders, ReadersKeepReadingWhileAnalysersAreReplacedAndDeleted)
{
    // Readers on two threads, audio on a third, while this thread creates, re-prepares and
    // deletes the analysers as an editor does when it opens and closes.
    CopperhazeProcessor processor;
    processor.prepareToPlay (rate, blockSize);

    std::atomic<bool> stopAudio { false };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        while (! stopAudio)
        {
            buffer.clear();
            buffer.setSample (0, 0, 0.5f);
            processor.processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    {
        DisplayReader first (processor), second (processor);

        for (int i = 0; i < 60; ++i)
        {
            switch (i % 3)
            {
                case 0: processor.createAnalysers (false); break;
                case 1: processor.createAnalysers (true); break;
                default: processor.deleteAnalysers(); break;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }

        EXPECT_GT (first.readsSoFar() + second.readsSoFar(), 40);
    }

    stopAudio = true;
    audio.join();

    processor.createAnalysers (false);
    ASSERT_NE (processor.getAnalyser (true), nullptr);
    EXPECT_TRUE (processor.getAnalyser (true)->isThreadRunning());
    processor.releaseResources();
}
