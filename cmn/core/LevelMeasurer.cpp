#include "cmn/core/LevelMeasurer.h"

#include <cmath>

namespace cmn
{

//==============================================================================
void LevelMeasurer::Client::updatePeakLocked (int channel, Level level) noexcept
{
    if (level.levelDb >= slots[channel].levelDb)
        slots[channel] = level;
}

void LevelMeasurer::Client::resetLevelsLocked() noexcept
{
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
    auto result = slots[channel];
    slots[channel].levelDb = resetLevelDb;
    return result;
}

void LevelMeasurer::Client::resetLevels() noexcept
{
    const ScopedLock sl (lock);
    resetLevelsLocked();
}

//==============================================================================
LevelMeasurer::LevelMeasurer()
{
    reset();
}

LevelMeasurer::~LevelMeasurer()
{
    masterReference.clear();
}

void LevelMeasurer::addClient (Client* client)
{
    const juce::ScopedLock sl (clientLock);
    clients.add (client);
}

void LevelMeasurer::removeClient (Client* client)
{
    const juce::ScopedLock sl (clientLock);
    clients.removeFirstMatchingValue (client);
}

void LevelMeasurer::reset()
{
    const juce::ScopedLock sl (clientLock);

    for (auto* client : clients)
        client->resetLevels();

    resetFlag = true;
}

float LevelMeasurer::toDecibels (float magnitude) noexcept
{
    if (! (magnitude > 0.0f))
        return silenceLevelDb;

    return juce::jmax (silenceLevelDb, 20.0f * std::log10 (magnitude));
}

void LevelMeasurer::measureBlock (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    const juce::ScopedLock sl (clientLock);

    if (clients.isEmpty())
        return;

    const auto now = juce::Time::getApproximateMillisecondCounter();
    numSamples = juce::jlimit (0, buffer.getNumSamples(), numSamples);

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
    const int numChannels = juce::jmin (buffer.getNumChannels(), maxChannels);

    for (int channel = numChannels - 1; channel >= 0; --channel)
    {
        const auto value = rms ? channelRms (buffer, channel, numSamples)
                               : channelPeak (buffer, channel, numSamples);
        const Level level { now, toDecibels (value) };

        for (auto* client : clients)
        {
            const Client::ScopedLock cl (client->lock);
            client->updatePeakLocked (channel, level);

            if (value > 0.999f)
                client->clipFlags[channel] = true;
        }
    }

    for (auto* client : clients)
        client->setChannelCount (numChannels);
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

    const float mean = numChannels > 0 ? sum / (float) numChannels : 0.0f;
    const float spread = numChannels > 0 ? juce::jmax (0.0f, largest - smallest) : 0.0f;

    for (auto* client : clients)
    {
        const Client::ScopedLock cl (client->lock);
        client->updatePeakLocked (0, { now, toDecibels (mean) });
        client->updatePeakLocked (1, { now, toDecibels (spread) });

        if (mean > 0.999f)
            client->clipFlags[0] = true;
        if (spread > 0.999f)
            client->clipFlags[1] = true;

        client->channelCount = 2;
    }
}

} // namespace cmn
