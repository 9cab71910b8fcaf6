#pragma once

#include "cmn/ui/LevelFader.h"

namespace cmn
{
class PluginEditor;

/** A horizontal level fader of the editor's status bar: a text label at its left end, the
    bars and the slider to its right, all on an opaque background. */
class HorzLevelFader : public LevelFader
{
public:
    HorzLevelFader (PluginEditor& editor, const juce::String& label, juce::Colour labelColour);

    /** The label's width in the bold font, with a quarter added for air. */
    int getLabelWidth() const;

    /** Removes the label's strip from the left of area and returns it, less 2 px each side. */
    juce::Rectangle<float> getLabelArea (juce::Rectangle<float>& area) const;

    void paint (juce::Graphics& g) override;
    juce::Rectangle<float> getBarArea() override;

    PluginEditor& editor;
    juce::String label;
    juce::Colour labelColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HorzLevelFader)
};

} // namespace cmn
