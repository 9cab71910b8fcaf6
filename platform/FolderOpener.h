#pragma once

#include <juce_core/juce_core.h>

namespace platform
{

/** The one way this program hands something to the desktop to open, without waiting for it.
    Each answers true only when the opener really started; the caller shows nothing otherwise.

    Linux: starts xdg-open found on PATH with the folder or address as its one argument (no
    shell, so no character of it is ever interpreted), in a session of its own, and leaves no
    zombie behind. Windows: the shell's default action (ShellExecuteW). */

/** Shows a folder in the system's file browser. False for a path that is no folder. */
bool openFolderInFileBrowser (const juce::File& folder);

/** Opens a web address in the default browser. The caller has checked the address
    (cmn::OnlineUtils): it is an absolute http(s) address without blanks, quotes or control
    characters. */
bool openAddressInBrowser (const juce::String& checkedAddress);

} // namespace platform
