#include "platform/InstallerLauncher.h"

namespace platform
{

bool startSignedInstaller (const juce::File&, const juce::String&)
{
    // Linux installs through its package manager; a downloaded Windows installer is never run.
    return false;
}

} // namespace platform
