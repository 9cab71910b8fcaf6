#pragma once

#include "cmn/standalone/StndlPluginFrameWnd.h"
#include "cmn/ui/StndlHostLinks.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{

/** The effect as a desktop program: one main window, settings of its own (the user settings
    file of appProperties) and the effect's state saved whenever the user or the system quits. */
class StndlPluginApp : public juce::JUCEApplication,
                       public StndlAppLink
{
public:
    StndlPluginApp();
    ~StndlPluginApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return false; }
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;

    /** Saves the state, then quits once no dialog is open (closing them first). */
    void systemRequestedQuit() override;

    virtual std::unique_ptr<StndlPluginFrameWnd> createWindow();

    /** The options of the program's settings file: the display name with ".cfg" in the maker's
        folder, never the plug-in's own file, which the processor keeps open in the same
        process (two PropertiesFile objects on one file overwrite each other's keys). */
    static juce::PropertiesFile::Options makeSettingsOptions();

    juce::ApplicationProperties appProperties;
    std::unique_ptr<StndlPluginFrameWnd> mainWindow;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StndlPluginApp)
};

} // namespace cmn
