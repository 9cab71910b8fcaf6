// Verkano Windows Installer: starts the ".data" program beside it.
#include "apps/launcher/LauncherApplication.h"

namespace
{
struct VerkanoInstaller : public launcher::LauncherApplication
{
    VerkanoInstaller() : LauncherApplication (launcher::LauncherBuild::installer()) {}
};
}

START_JUCE_APPLICATION (VerkanoInstaller)
