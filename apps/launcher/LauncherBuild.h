#pragma once

#include <juce_core/juce_core.h>

namespace launcher
{

/** What tells the two builds of the program apart: their names, the sibling they start and
    what they say when it is missing or will not start. */
struct LauncherBuild
{
    /** Verkano Launcher: starts the ".dll" beside it. */
    static const LauncherBuild& launcher();

    /** Verkano Windows Installer: starts the ".data" beside it. */
    static const LauncherBuild& installer();

    /** The whole message for a sibling that does not exist as a file. */
    juce::String missingSiblingMessage (const juce::String& siblingFileName) const;

    /** The whole message for a sibling that exists but could not be started. */
    juce::String startFailedMessage() const;

    /** The message box title: the product title from the file name (launcher), or the fixed
        application name (installer). */
    juce::String messageTitle() const;

    juce::String applicationName;
    juce::String version;
    juce::String siblingExtension; // without the dot
    bool isInstaller;
};

/** The sibling program: this program's file with its extension replaced by the build's, or
    given one when the file has none (as Linux programs do). */
juce::File siblingFileFor (const juce::File& executable, const LauncherBuild& build);

/** The command line that starts the sibling: its full path in double quotes, a blank and the
    arguments, trimmed at both ends. */
juce::String makeCommandLine (const juce::File& sibling, const juce::String& arguments);

/** The launcher's message box title from an executable's file name without folders: "Win",
    "x64", "x32", "64" and "32" dropped, "_" and "-" made blanks, "vk " dropped (all ignoring
    case), trimmed, and "Verkano " put in front when the maker's name is not in it. */
juce::String makeProductTitleFor (const juce::String& executableFileName);

/** makeProductTitleFor this program's own executable. */
juce::String makeProductTitle();

} // namespace launcher
