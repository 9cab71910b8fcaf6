// Verkano Launcher: starts the ".dll" program beside it.
#include "apps/launcher/LauncherApplication.h"

namespace
{
struct VerkanoLauncher : public launcher::LauncherApplication
{
    VerkanoLauncher() : LauncherApplication (launcher::LauncherBuild::launcher()) {}
};
}

START_JUCE_APPLICATION (VerkanoLauncher)
