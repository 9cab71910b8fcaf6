#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "apps/launcher/AppLookAndFeel.h"
#include "apps/launcher/LauncherBuild.h"

namespace launcher
{

/** A trampoline: starts the program beside it with the user's arguments, brings its window
    forward, explains a missing or broken installation in a message box, and ends with exit
    code 1 on every path. It opens no window of its own and never enters JUCE's message loop. */
class LauncherApplication : public juce::JUCEApplication
{
public:
    explicit LauncherApplication (const LauncherBuild& build);
    ~LauncherApplication() override;

    const juce::String getApplicationName() override { return build.applicationName; }
    const juce::String getApplicationVersion() override { return build.version; }
    bool moreThanOneInstanceAllowed() override { return false; }
    void initialise (const juce::String& arguments) override;
    void shutdown() override {}
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override { quit(); }

    /** The exit code of every run, also of a second start that JUCE ends before initialise. */
    static constexpr int exitCode = 1;

    /** What to tell the user for the sibling (empty when it started), starting it when it
        exists as a file. */
    static juce::String launch (const LauncherBuild& build, const juce::File& sibling, const juce::String& arguments);

private:
    void showMessage (const juce::String& message);

    const LauncherBuild& build;
    std::unique_ptr<AppLookAndFeel> lookAndFeel;
};

} // namespace launcher
