#include "cmn/ui/PluginPresetCombo.h"

namespace cmn
{

PluginPresetCombo::PluginPresetCombo (juce::Component* ownerEditorToUse)
    : ownerEditor (ownerEditorToUse)
{
    setOpaque (true);
}

PluginPresetCombo::~PluginPresetCombo() = default;

} // namespace cmn
