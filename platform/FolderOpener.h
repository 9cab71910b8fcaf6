#pragma once

#include <juce_core/juce_core.h>

namespace platform
{

/** Shows a folder in the system's file browser, without waiting for it. False when nothing
    could be started (no such folder, no opener installed); the caller shows nothing then.

    Linux: starts xdg-open found on PATH with the path as its one argument (no shell, so no
    character of the path is ever interpreted) and leaves no zombie behind. Windows: the shell's
    default action on the folder (ShellExecuteW). */
bool openFolderInFileBrowser (const juce::File& folder);

} // namespace platform
