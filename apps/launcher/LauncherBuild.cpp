/*
 * Holds the fixed data of the two builds and derives from it the texts, the sibling's path and the
 * command line. The isInstaller flag picks the wording, and wrap adds the launcher's common start
 * and end.
 */
#include "apps/launcher/LauncherBuild.h"

namespace launcher
{

namespace
{
    const juce::String crlf ("\r\n");
    const juce::String reinstall ("Please reinstall the software to correct the problem.");
    const juce::String problem ("A problem was detected with the application.");

    /** The launcher's messages share their start and end; the installer's stand alone. */
    juce::String wrap (const LauncherBuild& build, const juce::String& reason)
    {
        return build.isInstaller ? reason : "Unable to run software: " + reason + crlf + reinstall;
    }
}

const LauncherBuild& LauncherBuild::launcher()
{
    // Built on first use and kept until the program ends, so LauncherApplication can hold a
    // reference to it.
    static const LauncherBuild build { "Verkano Launcher", "1.0.0", "dll", false };
    return build;
}

const LauncherBuild& LauncherBuild::installer()
{
    static const LauncherBuild build { "Verkano Windows Installer", "1.0.0", "data", true };
    return build;
}

juce::String LauncherBuild::missingSiblingMessage (const juce::String& siblingFileName) const
{
    if (isInstaller)
        return "An installation data (" + siblingFileName + ") could not be found!" + crlf + crlf + "For the installer to run properly, be sure that you" + crlf + "first extract all files from the install zip-archive.";

    return wrap (*this, "a file " + siblingFileName + " not found.");
}

juce::String LauncherBuild::startFailedMessage() const
{
    // wrap returns the installer's reason unchanged, so the reinstall line is added here for the
    // installer only; adding it for both would show it twice in the launcher.
    return wrap (*this, isInstaller ? problem + crlf + reinstall : problem);
}

juce::String LauncherBuild::messageTitle() const
{
    return isInstaller ? applicationName : makeProductTitle();
}

juce::File siblingFileFor (const juce::File& executable, const LauncherBuild& build)
{
    return executable.withFileExtension (build.siblingExtension);
}

juce::String makeCommandLine (const juce::File& sibling, const juce::String& arguments)
{
    // The quotes keep a path with blanks together as one program name. Without arguments, trim
    // removes the blank left after the closing quote.
    return ("\"" + sibling.getFullPathName() + "\" " + arguments).trim();
}

juce::String makeProductTitleFor (const juce::String& executableFileName)
{
    const auto dot = executableFileName.lastIndexOfChar ('.');
    auto title = dot >= 0 ? executableFileName.substring (0, dot) : executableFileName;

    // The order matters: "x64" goes before "64", which would leave an "x" behind, and "_" becomes
    // a blank before "vk " is looked for. "VK_Copper_Win_x64.exe" thus ends as "Copper", and then
    // as "Verkano Copper".
    for (const auto& [from, to] : { std::pair<const char*, const char*> { "Win", "" }, { "x64", "" }, { "x32", "" }, { "64", "" }, { "32", "" }, { "_", " " }, { "-", " " }, { "vk ", "" } })
        title = title.replace (from, to, true);

    title = title.trim();

    if (! title.containsIgnoreCase ("verkano"))
        title = "Verkano " + title;

    return title;
}

juce::String makeProductTitle()
{
    return makeProductTitleFor (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileName());
}

} // namespace launcher
