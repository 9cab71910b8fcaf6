#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace cmn
{

/** A panel that slides in over its parent from one side edge, darkens the rest while it is out,
    and slides away on a click outside it, its close button, Escape or a swipe back. */
class PluginSidePanel : public juce::Component
{
public:
    explicit PluginSidePanel (const juce::String& title);
    ~PluginSidePanel() override;

    /** Slides in (true) or out (false); does nothing before the panel has a parent. */
    void setShown (bool show);
    bool isShown() const noexcept       { return shown; }

    /** The panel's bounds in the owner for the current shown state. */
    juce::Rectangle<int> computeBounds (const juce::Component& owner) const;

    /** The panel owns the header and content it is given. */
    void setHeader (juce::Component* newHeader);
    void setContent (juce::Component* newContent);
    void setDismissOnClickAway (bool shouldDismiss);

    std::function<void()> onMoved;
    std::function<void (bool shown)> onShownChanged;
    int shadowWidth = 15;
    int headerHeight = 30;
    bool animated = true;

private:
    bool shown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSidePanel)
};

} // namespace cmn
