#pragma once

#include "cmn/ui/PluginEditor.h"

/** Copperhaze's editor: the spectrum display as its main panel and the effect's control panel. */
class CopperhazeEditor : public cmn::PluginEditor
{
public:
    explicit CopperhazeEditor (cmn::PluginProcessor& processor);
    ~CopperhazeEditor() override;

    /** The images the first frame shows, largest first, to decode side by side in the
        background once for the process (see cmn::ImagePrefetch). */
    static std::vector<int> getImagesToPrefetch();

    int getLogoImageId() override;
    juce::Point<int> getDefaultEditorSize() override { return { 1024, 800 }; }
    cmn::PluginPanel* createMainPanel() override;
    cmn::PluginControlPanel* createControlPanel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CopperhazeEditor)
};
