#pragma once

#include "cmn/ui/PluginEditor.h"

/** Copperhaze's editor: the spectrum display as its main panel and the effect's control panel. */
class CopperhazeEditor : public cmn::PluginEditor
{
public:
    explicit CopperhazeEditor (cmn::PluginProcessor& processor);
    ~CopperhazeEditor() override;

    int getLogoImageId() override;
    juce::Point<int> getDefaultEditorSize() override { return { 1024, 800 }; }
    cmn::PluginPanel* createMainPanel() override;
    cmn::PluginControlPanel* createControlPanel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CopperhazeEditor)
};
