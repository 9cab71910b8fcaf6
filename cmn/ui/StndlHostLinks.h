#pragma once

namespace juce
{
class Component;
}

namespace cmn
{

// What the standalone program's windows and application offer the editor they show. The
// standalone host implements these; the editor finds them by walking up its parents (or by
// asking the running application), so that the user interface never depends on the standalone
// host. Inside a plug-in host there is nothing to find, and the editor's call does nothing.

/** The standalone main window: opens its audio settings over a component. */
class StndlFrameWndLink
{
public:
    virtual ~StndlFrameWndLink() = default;
    virtual void showAudioSettingsDialogOver (juce::Component* parent) = 0;
};

/** The standalone content window: answers a click on the toolbar's input-muted button. */
class StndlClientWndLink
{
public:
    virtual ~StndlClientWndLink() = default;
    virtual void handleInputMutedClick() = 0;
};

/** The standalone application: saves the state and quits. */
class StndlAppLink
{
public:
    virtual ~StndlAppLink() = default;
    virtual void systemRequestedQuit() = 0;
};

} // namespace cmn
