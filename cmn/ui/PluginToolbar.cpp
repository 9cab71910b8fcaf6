#include "cmn/ui/PluginToolbar.h"

namespace cmn
{

PluginToolbar::PluginToolbar (PluginEditor& editorToUse)
    : editor (editorToUse)
{
    juce::ignoreUnused (editor);
    setInterceptsMouseClicks (false, true);
}

PluginToolbar::~PluginToolbar() = default;

} // namespace cmn
