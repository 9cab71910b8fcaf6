/*
 * Turns audio blocks into decibel levels and clip flags and passes them to the registered clients,
 * which hold the loudest level of each channel until takePeak collects it. measureBlock tries the
 * lock of the client list and skips the block if it is taken; writeBlock tries the client's own
 * lock and, if that is taken, parks the result in atomics. The next takePeak, or the next
 * writeBlock that gets the lock, merges what was parked, so the measuring thread waits for neither
 * lock.
 */
#include "cmn/core/LevelMeasurer.h"

#include <cmath>
#include <cstring>

namespace cmn
{

//==============================================================================
void LevelMeasurer::Client::updatePeakLocked (int channel, Level level) noexcept
{
    // The caller holds the lock. An equal level also replaces the old one, so a steady signal
    // keeps its time stamp fresh.
    if (level.levelDb >= slots[channel].levelDb)
        slots[channel] = level;
}

void LevelMeasurer::Client::resetLevelsLocked() noexcept
{
    // Without this the next merge would bring back levels parked before the reset.
    discardPending();

    for (auto& slot : slots)
        slot = { 0, resetLevelDb };

    for (auto& flag : clipFlags)
        flag = false;

    extraSlot = { 0, resetLevelDb };
    levelsReset = true;
}

void LevelMeasurer::Client::updatePeak (int channel, Level level) noexcept
{
    const ScopedLock sl (lock);
    updatePeakLocked (channel, level);
}

void LevelMeasurer::Client::setClipped (int channel) noexcept
{
    const ScopedLock sl (lock);
    clipFlags[channel] = true;
}

void LevelMeasurer::Client::setChannelCount (int count) noexcept
{
    const ScopedLock sl (lock);
    channelCount = count;
}

LevelMeasurer::Level LevelMeasurer::Client::takePeak (int channel) noexcept
{
    const ScopedLock sl (lock);
    // Parked blocks count towards this reading; otherwise their peak would only show up in the
    // next one.
    mergePendingLocked();
    auto result = slots[channel];
    // Only the level is reset, so the slot keeps its last time stamp until a new level arrives.
    slots[channel].levelDb = resetLevelDb;
    return result;
}

void LevelMeasurer::Client::resetLevels() noexcept
{
    const ScopedLock sl (lock);
    resetLevelsLocked();
}

namespace
{
    uint64_t packLevel (LevelMeasurer::Level level) noexcept
    {
        // Time and level share one 64-bit word so that a single atomic exchange moves both
        // together. The time fills the upper half and the float's bits the lower: 1000 ms with 1.0
        // dB packs to 0x000003E8 3F800000.
        uint32_t dbBits = 0;
        std::memcpy (&dbBits, &level.levelDb, sizeof (dbBits));
        return ((uint64_t) level.timeMs << 32) | dbBits;
    }

    LevelMeasurer::Level unpackLevel (uint64_t packed) noexcept
    {
        const auto dbBits = (uint32_t) packed;
        LevelMeasurer::Level level { (uint32_t) (packed >> 32), 0.0f };
        std::memcpy (&level.levelDb, &dbBits, sizeof (dbBits));
        return level;
    }
}

void LevelMeasurer::Client::writeBlock (const Level* levels, const bool* clipped, int numLevels, int count) noexcept
{
    if (lock.tryEnter())
    {
        // Older parked values go in first: merged after this block, they could replace its channel
        // count with an outdated one.
        mergePendingLocked();
        writeBlockLocked (levels, clipped, numLevels, count);
        lock.exit();
    }
    else
    {
        deferBlock (levels, clipped, numLevels, count);
    }
}

void LevelMeasurer::Client::writeBlockLocked (const Level* levels, const bool* clipped, int numLevels, int count) noexcept
{
    for (int channel = 0; channel < numLevels; ++channel)
    {
        updatePeakLocked (channel, levels[channel]);

        if (clipped[channel])
            clipFlags[channel] = true;
    }

    channelCount = count;
}

void LevelMeasurer::Client::deferBlock (const Level* levels, const bool* clipped, int numLevels, int count) noexcept
{
    uint32_t clips = 0;

    for (int channel = 0; channel < numLevels; ++channel)
    {
        // The loudest of the deferred blocks wins, as under the lock. Only takePeak's exchange
        // competes with this loop, so it ends after a retry or two.
        auto& pending = pendingPeaks[channel];
        const auto packed = packLevel (levels[channel]);
        auto old = pending.load();

        // A failed exchange reloads old, so the comparison runs again on the current value; if the
        // slot was emptied in between, this level goes in whatever its size.
        while ((old == emptyPending || levels[channel].levelDb >= unpackLevel (old).levelDb) && ! pending.compare_exchange_weak (old, packed))
        {
        }

        // One bit per channel: clips on channels 0 and 2 give 5.
        if (clipped[channel])
            clips |= 1u << channel;
    }

    // Combined with the bits already there, so clips from earlier deferred blocks survive until
    // the merge.
    if (clips != 0)
        pendingClips.fetch_or (clips);

    pendingChannelCount.store (count);
}

void LevelMeasurer::Client::mergePendingLocked() noexcept
{
    // The exchange reads and empties the slot in one step, so a level parked at the same moment is
    // either taken now or left for the next merge.
    for (int channel = 0; channel < maxChannels; ++channel)
        if (const auto packed = pendingPeaks[channel].exchange (emptyPending); packed != emptyPending)
            updatePeakLocked (channel, unpackLevel (packed));

    const auto clips = pendingClips.exchange (0);

    for (int channel = 0; channel < maxChannels; ++channel)
        if ((clips & (1u << channel)) != 0)
            clipFlags[channel] = true;

    // -1 means that no count was parked, which leaves 0 usable as a real count.
    if (const auto count = pendingChannelCount.exchange (-1); count >= 0)
        channelCount = count;
}

void LevelMeasurer::Client::discardPending() noexcept
{
    for (auto& pending : pendingPeaks)
        pending.store (emptyPending);

    pendingClips.store (0);
    pendingChannelCount.store (-1);
}

//==============================================================================
LevelMeasurer::LevelMeasurer()
{
    reset();
}

LevelMeasurer::~LevelMeasurer()
{
    // Weak references to this object turn null here, before its members are destroyed.
    masterReference.clear();
}

void LevelMeasurer::addClient (Client* client)
{
    const juce::SpinLock::ScopedLockType sl (clientLock);
    clients.add (client);
}

void LevelMeasurer::removeClient (Client* client)
{
    // measureBlock holds this lock while it writes to clients, so once this returns no running
    // block still uses the removed one.
    const juce::SpinLock::ScopedLockType sl (clientLock);
    clients.removeFirstMatchingValue (client);
}

void LevelMeasurer::reset()
{
    // Held across all the client resets: a block that arrives meanwhile goes unmeasured.
    const juce::SpinLock::ScopedLockType sl (clientLock);

    for (auto* client : clients)
        client->resetLevels();

    resetFlag = true;
}

float LevelMeasurer::toDecibels (float magnitude) noexcept
{
    // Written as a negation so that NaN, like zero and negative values, ends up as silence.
    if (! (magnitude > 0.0f))
        return silenceLevelDb;

    // A magnitude of 0.5 gives about -6.02 dB; very small ones stop at the silence level.
    return juce::jmax (silenceLevelDb, 20.0f * std::log10 (magnitude));
}

void LevelMeasurer::measureBlock (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    const juce::SpinLock::ScopedTryLockType sl (clientLock);

    if (! sl.isLocked() || clients.isEmpty())
        return;

    const auto now = juce::Time::getApproximateMillisecondCounter();
    // A negative count becomes 0, which the helpers below report as silence.
    numSamples = juce::jlimit (0, buffer.getNumSamples(), numSamples);

    // Mode 2 sends mean and spread, mode 1 the RMS of each channel, any other value the peak of
    // each channel.
    if (mode == 2)
        measureMeanAndSpread (buffer, numSamples, now);
    else
        measurePerChannel (buffer, numSamples, now, mode == 1);
}

static float channelPeak (const juce::AudioBuffer<float>& buffer, int channel, int numSamples)
{
    if (buffer.hasBeenCleared() || numSamples <= 0)
        return 0.0f;

    return buffer.getMagnitude (channel, 0, numSamples);
}

static float channelRms (const juce::AudioBuffer<float>& buffer, int channel, int numSamples)
{
    if (buffer.hasBeenCleared() || numSamples <= 0)
        return 0.0f;

    return buffer.getRMSLevel (channel, 0, numSamples);
}

void LevelMeasurer::measurePerChannel (const juce::AudioBuffer<float>& buffer, int numSamples,
                                       uint32_t now, bool rms)
{
    // Channels past maxChannels are ignored, and clients are told the capped count.
    const int numChannels = juce::jmin (buffer.getNumChannels(), maxChannels);
    Level levels[maxChannels] {};
    bool clipped[maxChannels] {};

    for (int channel = numChannels - 1; channel >= 0; --channel)
    {
        const auto value = rms ? channelRms (buffer, channel, numSamples)
                               : channelPeak (buffer, channel, numSamples);
        levels[channel] = { now, toDecibels (value) };
        // Tested on the linear value, a hair below full scale: 0.999 is about -0.009 dB.
        clipped[channel] = value > 0.999f;
    }

    for (auto* client : clients)
        client->writeBlock (levels, clipped, numChannels, numChannels);
}

void LevelMeasurer::measureMeanAndSpread (const juce::AudioBuffer<float>& buffer, int numSamples, uint32_t now)
{
    const int numChannels = buffer.getNumChannels();
    float sum = 0.0f, smallest = 1.0f, largest = 0.0f;

    for (int channel = numChannels - 1; channel >= 0; --channel)
    {
        const auto peak = channelPeak (buffer, channel, numSamples);
        sum += peak;
        smallest = juce::jmin (smallest, peak);
        largest = juce::jmax (largest, peak);
    }

    // Mean and spread take the places of channels 0 and 1, however many channels the buffer has.
    // Peaks of 0.8 and 0.4 give a mean of 0.6 (about -4.4 dB) and a spread of 0.4 (about -8 dB).
    // Without channels both are 0, which avoids a division by zero.
    const float mean = numChannels > 0 ? sum / (float) numChannels : 0.0f;
    const float spread = numChannels > 0 ? juce::jmax (0.0f, largest - smallest) : 0.0f;
    const Level levels[] { { now, toDecibels (mean) }, { now, toDecibels (spread) } };
    const bool clipped[] { mean > 0.999f, spread > 0.999f };

    for (auto* client : clients)
        client->writeBlock (levels, clipped, 2, 2);
}

} // namespace cmn
