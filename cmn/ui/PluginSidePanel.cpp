#include "cmn/ui/PluginSidePanel.h"

namespace cmn
{

PluginSidePanel::PluginSidePanel (const juce::String& title)
{
    setName (title);
    setVisible (false);
}

PluginSidePanel::~PluginSidePanel() = default;

void PluginSidePanel::setShown (bool show)
{
    if (getParentComponent() == nullptr)
        return;

    shown = show;
    setBounds (computeBounds (*getParentComponent()));
    setVisible (show);
}

juce::Rectangle<int> PluginSidePanel::computeBounds (const juce::Component& owner) const
{
    const int panelWidth = 250;
    return shown ? juce::Rectangle<int> (0, 0, juce::jmin (owner.getWidth(), panelWidth), owner.getHeight())
                 : juce::Rectangle<int> (-panelWidth, 0, panelWidth, owner.getHeight());
}

void PluginSidePanel::setHeader (juce::Component*) {}
void PluginSidePanel::setContent (juce::Component*) {}
void PluginSidePanel::setDismissOnClickAway (bool) {}

} // namespace cmn
