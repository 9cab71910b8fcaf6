#pragma once

#include "cmn/core/PluginProcessor.h"
#include "plugin/DriveStage.h"
#include "plugin/ExtraHeatStage.h"
#include "plugin/WarmthStage.h"

/** The Copperhaze effect: drive and extra heat in series on the signal, warmth in parallel on
    a copy of the input, the two summed and scaled by Level. */
class CopperhazeProcessor : public cmn::PluginProcessor
{
public:
    /** Both analysers, the spectrum computed on each. */
    static constexpr int analyserFlags = cmn::FftAnalyser<float>::inputAnalyserFlag | cmn::FftAnalyser<float>::outputAnalyserFlag | cmn::FftAnalyser<float>::spectrumFlag;

    CopperhazeProcessor();
    ~CopperhazeProcessor() override;

    juce::AudioProcessorEditor* createEditor() override;

    /** Starts decoding the editor's artwork and warming up the OpenGL driver in the background,
        once for the process, and keeps both while this instance lives: the plug-in's entry
        calls it as a host loads the plug-in, so that the editor's first opening finds the
        artwork decoded and the driver started. Made beside the editor. */
    void prepareEditorArtwork();

    void prepareProcessing (double newSampleRate, int newBlockSize) override;
    void releaseProcessing() override {}
    void processEffect (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    int getIconResourceId() override;
    juce::String getPresetFileExtension() override { return ".cz_preset"; }
    void initPresetFolder (const juce::File&) override {}
    int getAnalyserFlags() const override { return analyserFlags; }

    static void addEffectParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout);

    static std::unique_ptr<juce::AudioParameterFloat> createWarmthParameter (const juce::String& suffix);
    static std::unique_ptr<juce::AudioParameterFloat> createDriveParameter (const juce::String& suffix);
    static std::unique_ptr<juce::AudioParameterFloat> createExtraHeatParameter (const juce::String& suffix);
    static std::unique_ptr<juce::AudioParameterFloat> createLevelParameter (const juce::String& suffix);

private:
    /** May grow workBuffer, when a block is longer than any announced. */
    void processCopperhaze (const float* const* inputs, float* const* outputs, int numSamples);

    std::unique_ptr<DriveStageState> driveState;
    std::unique_ptr<WarmthStageState> warmthState;
    std::unique_ptr<ExtraHeatStageState> extraHeatState;
    juce::AudioBuffer<float> workBuffer;

    ParamState* warmthParam = nullptr;
    ParamState* driveParam = nullptr;
    ParamState* extraHeatParam = nullptr;
    ParamState* levelParam = nullptr;

    // The editor's artwork, decoded once for the process (a shared cmn::ImagePrefetch).
    std::shared_ptr<void> editorArtwork;
    // The OpenGL driver, started once for the process (a shared cmn::OpenGLDriverWarmUp).
    std::shared_ptr<void> openGLWarmUp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CopperhazeProcessor)
};
