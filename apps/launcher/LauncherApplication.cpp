/*
 * Runs the whole program inside initialise: find the sibling, start it, report a failure, end the
 * process. An empty string from launch means success and is the only thing that decides whether a
 * message is shown.
 */
#include "apps/launcher/LauncherApplication.h"

#include "apps/launcher/SiblingProcess.h"

namespace launcher
{

LauncherApplication::LauncherApplication (const LauncherBuild& b) : build (b)
{
    // JUCE returns this when its single-instance check ends a second start before initialise.
    setApplicationReturnValue (exitCode);
}

LauncherApplication::~LauncherApplication() = default;

juce::String LauncherApplication::launch (const LauncherBuild& build, const juce::File& sibling, const juce::String& arguments)
{
    // A folder of the sibling's name counts as missing.
    if (! sibling.existsAsFile())
        return build.missingSiblingMessage (sibling.getFileName());

    // Every nonzero error number gives the same message; the number itself is dropped.
    return launchSiblingProcess (sibling, arguments) == 0 ? juce::String() : build.startFailedMessage();
}

void LauncherApplication::initialise (const juce::String& arguments)
{
    lookAndFeel = std::make_unique<AppLookAndFeel>();
    // Has to be in place before showMessage, because the alert box is created and drawn by the
    // default look.
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());

    const auto sibling = siblingFileFor (juce::File::getSpecialLocation (juce::File::currentExecutableFile), build);
    const auto message = launch (build, sibling, arguments);

    if (message.isNotEmpty())
        showMessage (message);

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    endProcess (exitCode);
}

void LauncherApplication::showMessage (const juce::String& message)
{
    const auto title = build.messageTitle();

    if (! canShowMessageBox())
    {
        reportWithoutMessageBox (title, message);
        return;
    }

    // Blocks until the user dismisses the box; initialise ends the process right afterwards, which
    // would take a box that did not block down with it.
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, title, message, "OK");
}

} // namespace launcher
