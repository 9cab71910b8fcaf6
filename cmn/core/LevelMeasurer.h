#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>
#include <cstdint>

namespace cmn
{

/** Turns audio blocks into per-channel levels in dB and hands them to any number of readers.
    Measuring runs on the audio thread; each reader owns a Client record that the measurer writes
    under the record's own spin lock, which the audio thread only ever tries: when a reader holds
    it, the block's values go to the record's pending atomics instead and the reader merges them
    under the lock. So the audio thread never spins, yields or waits, and no peak or clip is lost. */
class LevelMeasurer : public juce::ReferenceCountedObject
{
public:
    static constexpr int maxChannels = 6;
    static constexpr float resetLevelDb = -100.0f; // below anything a measurement writes
    static constexpr float silenceLevelDb = -96.0f;

    struct Level
    {
        uint32_t timeMs;
        float levelDb;
    };

    /** A reader's record. Plain data with a spin lock; readers embed it and register it. */
    struct Client
    {
        Level slots[maxChannels] { { 0, resetLevelDb }, { 0, resetLevelDb }, { 0, resetLevelDb }, { 0, resetLevelDb }, { 0, resetLevelDb }, { 0, resetLevelDb } };
        bool clipFlags[maxChannels] {};
        Level extraSlot { 0, resetLevelDb };
        int32_t channelCount = 0;
        bool levelsReset = true;

        /** Guards every field above. Readers hold it for a handful of stores only; the audio
            thread only tries it (writeBlock). */
        juce::SpinLock lock;

        /** Audio thread: one block's levels, clips and channel count. Written at once when the
            lock is free, else kept pending for the reader's next takePeak. Never waits. */
        void writeBlock (const Level* levels, const bool* clipped, int numLevels, int count) noexcept;

        void updatePeak (int channel, Level level) noexcept;
        void setClipped (int channel) noexcept;
        void setChannelCount (int count) noexcept;
        Level takePeak (int channel) noexcept;
        void resetLevels() noexcept;

        /** Holds a record's spin lock for the lifetime of the object. */
        using ScopedLock = juce::SpinLock::ScopedLockType;

        // The bodies of the operations above, for callers already holding the lock.
        void updatePeakLocked (int channel, Level level) noexcept;
        void resetLevelsLocked() noexcept;

    private:
        // What the audio thread could not write while a reader held the lock: per channel the
        // loudest level packed with its time (emptyPending when none), the clipped channels as
        // bits, and the channel count (-1 when none).
        static constexpr uint64_t emptyPending = ~(uint64_t) 0;
        std::atomic<uint64_t> pendingPeaks[maxChannels] { { emptyPending }, { emptyPending }, { emptyPending }, { emptyPending }, { emptyPending }, { emptyPending } };
        std::atomic<uint32_t> pendingClips { 0 };
        std::atomic<int32_t> pendingChannelCount { -1 };

        void writeBlockLocked (const Level* levels, const bool* clipped, int numLevels, int count) noexcept;
        void deferBlock (const Level* levels, const bool* clipped, int numLevels, int count) noexcept;
        void mergePendingLocked() noexcept;
        void discardPending() noexcept;
    };

    LevelMeasurer();
    ~LevelMeasurer() override;

    void addClient (Client* client);
    void removeClient (Client* client);
    void reset();
    void measureBlock (const juce::AudioBuffer<float>& buffer, int numSamples);

    /** dB of a linear magnitude: never below the silence level, so a measured level always
        stands above the reset value. */
    static float toDecibels (float magnitude) noexcept;

    int mode = 0; // 0 = peak per channel, 1 = RMS per channel, 2 = mean peak and spread
    bool resetFlag = true;

    using Ptr = juce::ReferenceCountedObjectPtr<LevelMeasurer>;

private:
    void measurePerChannel (const juce::AudioBuffer<float>& buffer, int numSamples, uint32_t now, bool rms);
    void measureMeanAndSpread (const juce::AudioBuffer<float>& buffer, int numSamples, uint32_t now);

    juce::Array<Client*> clients;
    juce::SpinLock clientLock; // the audio thread only tries it: a block is not measured while a reader registers

    JUCE_DECLARE_WEAK_REFERENCEABLE (LevelMeasurer)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeasurer)
};

} // namespace cmn
