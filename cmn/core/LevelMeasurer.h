#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <cstdint>

namespace cmn
{

/** Turns audio blocks into per-channel levels in dB and hands them to any number of readers.
    Measuring runs on the audio thread; each reader owns a Client record that the measurer writes
    under the record's own spin lock, so a reader never blocks the audio thread for long. */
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

        /** Guards every field above. Each side holds it for a handful of stores only, so JUCE's
            spin lock suits: it tries once and 20 more times at once, then yields the thread
            between attempts. */
        juce::SpinLock lock;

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
    juce::CriticalSection clientLock;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LevelMeasurer)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeasurer)
};

} // namespace cmn
