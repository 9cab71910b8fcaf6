/*
 * Runs the standalone program from start to quit: initialise checks for a display, routes quit
 * signals and creates the window; shutdown destroys it and writes the settings file. appProperties
 * owns the settings that the window and its holder write to, so it has to outlive both. A quit
 * request saves the effect's state first and repeats itself while dialogs are still open.
 */
#include "cmn/standalone/StndlPluginApp.h"

#include "cmn/core/PluginConfig.h"
#include "cmn/ui/PluginLookAndFeel.h"
#include "platform/QuitSignals.h"

#include <cstdio>

namespace cmn
{

StndlPluginApp::StndlPluginApp()
{
    appProperties.setStorageParameters (makeSettingsOptions());
}

StndlPluginApp::~StndlPluginApp() = default;

juce::PropertiesFile::Options StndlPluginApp::makeSettingsOptions()
{
    return makePluginConfigOptions ({}, ".cfg");
}

const juce::String StndlPluginApp::getApplicationName()
{
    return pluginDisplayNameText;
}

const juce::String StndlPluginApp::getApplicationVersion()
{
    return JucePlugin_VersionString;
}

void StndlPluginApp::initialise (const juce::String&)
{
    // Without a display JUCE has nothing to put a window on, and would fail later and worse.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::fputs ("Verkano-CopperhazeEx: no display to show the window on (is DISPLAY set?)\n", stderr);
        setApplicationReturnValue (1);
        quit();
        return;
    }

    platform::routeQuitSignalsToMessageThread ([] {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    });

    // A former window goes before its successor is built, so the two do not overlap.
    mainWindow = nullptr;
    mainWindow = createWindow();
    mainWindow->setVisible (true);
}

void StndlPluginApp::shutdown()
{
    // The window's destructor still puts its position and the audio setup into the settings, so
    // the file is saved after it.
    mainWindow = nullptr;
    appProperties.saveIfNeeded();
}

void StndlPluginApp::anotherInstanceStarted (const juce::String&)
{
    if (mainWindow == nullptr)
        return;

    if (auto* content = mainWindow->getContentComponent())
    {
        if (auto* peer = content->getPeer())
        {
            peer->toFront (true);
            peer->grabFocus();
        }
    }
}

void StndlPluginApp::systemRequestedQuit()
{
    // There is no window when initialise gave up for lack of a display.
    if (mainWindow != nullptr)
        mainWindow->getPluginHolder()->savePluginState();

    // Open dialogs close first; the quit is tried again (saving again) once they have gone.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        // The application is looked up again when the timer fires, as it may be gone by then.
        juce::Timer::callAfterDelay (100, [] {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
        return;
    }

    quit();
}

std::unique_ptr<StndlPluginFrameWnd> StndlPluginApp::createWindow()
{
    const auto backgroundColour = PluginLookAndFeel::getInstance()->backgroundColour;
    auto* settings = openUserConfigFile (appProperties);

    return std::make_unique<StndlPluginFrameWnd> (getApplicationName(), backgroundColour, settings);
}

} // namespace cmn
