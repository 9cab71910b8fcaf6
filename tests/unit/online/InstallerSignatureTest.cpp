// The downloaded installer's signature check on Windows (under Wine): an unsigned installer and
// one signed with a certificate that names the maker but chains to no trusted root are never
// started. Wine's WinVerifyTrust answers success for the latter (0x800B0100, no signature, for
// the former), so only the chain policy keeps it from starting there. The stand-ins and the
// certificate are made by the Wine run's fixture (tests/wine/online-fixture.sh); a stand-in that
// starts records its arguments at once.
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#if JUCE_WINDOWS

#include <windows.h>

#include <shellapi.h>

#include "platform/InstallerLauncher.h"
#include "tests/common/MessageLoop.h"
#include "tests/common/OnlineTestSupport.h"

using namespace copperhaze::test;

namespace
{
/** Starts the file through the shell as the launcher would, for the control case; ends it. */
bool startAndEnd (const juce::File& program, const juce::File& record)
{
    const auto path = program.getFullPathName();
    SHELLEXECUTEINFOW info {};
    info.cbSize = sizeof (info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = path.toWideCharPointer();
    info.nShow = SW_SHOWDEFAULT;

    if (! ::ShellExecuteExW (&info) || info.hProcess == nullptr)
        return false;

    const auto recorded = eventually ([&] { return record.existsAsFile(); }, 20000);
    ::TerminateProcess (info.hProcess, 0);
    ::WaitForSingleObject (info.hProcess, 10000);
    ::CloseHandle (info.hProcess);
    return recorded;
}
}

TEST (InstallerSignature, UnsignedAndSelfSignedInstallersAreNeverStarted)
{
    const auto fixture = juce::File (COPPERHAZE_WINE_ONLINE_FIXTURE).getChildFile ("installers");
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("installers", {});
    ASSERT_TRUE (folder.createDirectory());
    const auto record = folder.getChildFile ("started");
    const ScopedEnvironmentVariable recorder { "COPPERHAZE_ARGS_OUT", record.getFullPathName() };

    for (const auto* name : { "unsigned.exe", "selfsigned.exe" })
    {
        SCOPED_TRACE (name);
        const auto installer = folder.getChildFile (name);
        ASSERT_TRUE (fixture.getChildFile (name).copyFileTo (installer));

        EXPECT_FALSE (platform::startSignedInstaller (installer, "Verkano"));
    }

    // A started stand-in records at once; give a wrongly started one time to show.
    pumpMessagesFor (1000);
    EXPECT_FALSE (record.exists());

    // The control: the same stand-in started through the shell is seen.
    EXPECT_TRUE (startAndEnd (folder.getChildFile ("selfsigned.exe"), record));
    folder.deleteRecursively();
}

#endif
