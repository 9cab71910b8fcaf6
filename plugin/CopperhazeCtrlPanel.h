#pragma once

#include "cmn/ui/PluginControlPanel.h"

class CopperhazeEditor;

/** Copperhaze's control panel: the four knobs and the tubes whose glow follows the tone knobs. */
class CopperhazeCtrlPanel : public cmn::PluginControlPanel
{
public:
    explicit CopperhazeCtrlPanel (CopperhazeEditor& editor);
    ~CopperhazeCtrlPanel() override;

    void createControls() override {}
    void showContextMenu() override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CopperhazeCtrlPanel)
};
