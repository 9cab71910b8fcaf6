#include "plugin/CopperhazeCtrlPanel.h"
#include "plugin/CopperhazeEditor.h"

CopperhazeCtrlPanel::CopperhazeCtrlPanel (CopperhazeEditor& editorToUse)
    : cmn::PluginControlPanel (editorToUse, 0.4f)
{
}

CopperhazeCtrlPanel::~CopperhazeCtrlPanel() = default;
