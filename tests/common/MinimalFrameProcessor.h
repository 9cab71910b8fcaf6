#pragma once

#include "cmn/core/PluginProcessor.h"

#include <functional>

namespace copperhaze::test
{

/** The frame's processor with the given effect parameters and no effect of its own: it
    processes nothing beyond the frame's gains and bypass, opens no editor and fills no preset
    folder. Tests derive from it to watch or replace one override.

    Like an effect, a derived class that wants the message thread's updates calls
    finishConstruction() last in its constructor (this class does not, so until then they wait),
    and one whose members or overrides its teardown reaches calls prepareForDestruction() first
    in its destructor. */
class MinimalFrameProcessor : public cmn::PluginProcessor
{
public:
    using AddParameters = std::function<void (juce::AudioProcessorValueTreeState::ParameterLayout&)>;

    explicit MinimalFrameProcessor (AddParameters addEffectParameters = {});
    ~MinimalFrameProcessor() override;

    /** The effect's four parameter ids ("warmth", "drive", "extra_heat", "level"), 0 to 100 in
        steps of 1 with the effect's defaults: what state and control code sees of the effect,
        for builds without the effect's sources. */
    static void addPlainEffectParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout);

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    void prepareProcessing (double, int) override {}
    void releaseProcessing() override {}
    void processEffect (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    int getIconResourceId() override { return 9; }
    juce::String getPresetFileExtension() override { return ".cz_preset"; }
    void initPresetFolder (const juce::File&) override {}
};

} // namespace copperhaze::test
