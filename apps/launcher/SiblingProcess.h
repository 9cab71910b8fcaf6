#pragma once

#include <juce_core/juce_core.h>

namespace launcher
{

/** Starts the sibling program with this program's arguments, without waiting for it; then, for
    up to five seconds, looks for a window of the new process and brings it forward. The
    arguments are JUCE's (the command line without the program itself): Windows starts the
    sibling with makeCommandLine of them; Linux passes this process's own argv on, byte for
    byte, because JUCE's joined text no longer shows where one argument ended.
    0 when the process was started, else the system's error number. */
int launchSiblingProcess (const juce::File& sibling, const juce::String& arguments);

/** True when a message box can be shown (Linux: an X display can be opened). */
bool canShowMessageBox();

/** Tells the user a message where no message box can show (Linux: on stderr). */
void reportWithoutMessageBox (const juce::String& title, const juce::String& message);

/** Ends the process at once with the exit code. */
[[noreturn]] void endProcess (int exitCode);

} // namespace launcher
