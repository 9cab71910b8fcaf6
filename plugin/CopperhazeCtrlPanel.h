#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

#include "cmn/core/FlaggedAsyncUpdater.h"
#include "cmn/ui/PluginControlPanel.h"

class CopperhazeEditor;

/** Copperhaze's control panel: the four knobs on the panel artwork and, between them, two
    tubes behind a grille whose glow grows with warmth, drive and extra heat and goes dark
    while the effect is bypassed. Bypass also disables the knobs.

    Message thread, except parameterChanged, which any thread may call: it only marks the
    update due. */
class CopperhazeCtrlPanel : public cmn::PluginControlPanel,
                            public juce::Slider::Listener,
                            public juce::AudioProcessorValueTreeState::Listener,
                            public FlaggedAsyncUpdater
{
public:
    explicit CopperhazeCtrlPanel (CopperhazeEditor& editor);
    ~CopperhazeCtrlPanel() override;

    void paint (juce::Graphics& g) override;
    void createControls() override;
    /** The effect offers no context menu. */
    void showContextMenu() override {}

    /** The glow follows three of the knobs: the whole panel is repainted. */
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override {}

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;

    /** Knobs enabled exactly while the effect is not bypassed; the tubes repainted. */
    void updateEnabledState();

    juce::Rectangle<float> getTubeArea() const noexcept { return tubeArea; }

    /** The opacity of the glow: (drive + warmth + extra heat) / 300, held in 0 ... 1; 0 while
        bypassed. */
    float getGlowOpacity() const;

    bool isBypassed() const;

private:
    juce::Image tubeImage, glowImage, grilleImage;
    juce::Rectangle<float> tubeArea;
    const juce::StringArray watchedParameters { "bypass" };
    std::atomic<bool> updatePending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CopperhazeCtrlPanel)
};
