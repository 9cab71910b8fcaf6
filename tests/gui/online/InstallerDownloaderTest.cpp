// The installer downloader, constructed directly as only its tests do: names, sizes, progress,
// cancelling, and that Linux never runs what it downloaded.
#include "tests/gui/online/OnlineTestSupport.h"

#if JUCE_WINDOWS

// Outside Windows, these tests serve an installer from a loopback server and check what the
// downloader saves, reports and hands to the opener. Each download test sets the expected size on
// the checker before it constructs a downloader, then reads the outcome from the result message,
// the saved file and the last status. Most call the downloader's work directly on the test thread,
// so results are ready on return. The cancelling test starts a real thread, because it has to
// interrupt a transfer in progress. On Windows one skipped test stands in for them.
TEST (InstallerDownloader, Downloads)
{
    GTEST_SKIP() << "The loopback server and the fake opener are Linux test support";
}

#else

#include <sys/stat.h>

#include "cmn/online/PluginLatestVersionChecker.h"
#include "cmn/online/PluginLatestVersionDownloader.h"

using namespace copperhaze::test;
using Downloader = cmn::PluginLatestVersionDownloader;

namespace
{
// True if the owner, group or others may execute the file. A file that cannot be examined also
// gives false, so callers must first check that it exists.
bool isExecutable (const juce::File& f)
{
    struct stat info
    {};
    return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & 0111) != 0;
}
}

TEST (InstallerDownloader, TheExtensionComesFromThePathsLastSegmentOnly)
{
    struct Case
    {
        const char *address, *extension;
    };

    // The query and fragment are cut off before the last segment is read: "get?file=evil.bat"
    // leaves "get", and "setup.exe#x.sh" leaves "setup.exe". A segment without an extension, or
    // with one other than exe or msi, falls back to "msi", as does an address with only a host
    // name.
    for (const auto& c : { Case { "https://dl.verkano.com/releases/Copperhaze-2.1.0.exe", "exe" },
                           Case { "https://dl.verkano.com/releases/Copperhaze-2.1.0.EXE", "exe" },
                           Case { "https://dl.verkano.com/releases/Copperhaze.msi", "msi" },
                           Case { "https://dl.verkano.com/releases/latest", "msi" },
                           Case { "https://dl.verkano.com/get?file=evil.bat", "msi" },
                           Case { "https://dl.verkano.com/get/tool.bat", "msi" },
                           Case { "https://dl.verkano.com/x.exe/y.sh", "msi" },
                           Case { "https://dl.verkano.com/setup.exe#x.sh", "exe" },
                           Case { "https://dl.verkano.exe", "msi" } })
        EXPECT_EQ (Downloader::getInstallerExtension (c.address), c.extension) << c.address;

    EXPECT_EQ (Downloader::getFolderAddress ("https://dl.verkano.com/releases/setup.exe?x=1"), "https://dl.verkano.com/releases/");
}

TEST (InstallerDownloader, NamesAreNeverReused)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("downloads");
    folder.createDirectory();
    // A free name is used without a suffix.
    EXPECT_EQ (Downloader::makeUniqueInstallerFile (folder, "Copperhaze20", "exe", 0), folder.getChildFile ("Copperhaze20.exe"));
    folder.getChildFile ("Copperhaze20.exe").create();
    // Empty files are enough to occupy a name. With the plain name and "_1" both taken, the search
    // must go on to "_2".
    folder.getChildFile ("Copperhaze20_1.exe").create();
    EXPECT_EQ (Downloader::makeUniqueInstallerFile (folder, "Copperhaze20", "exe", 0), folder.getChildFile ("Copperhaze20_2.exe"));
}

class InstallerDownload : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running without a server.
        ASSERT_TRUE (server.isRunning());
        folder.createDirectory();
        // The expected sizes in the tests refer to this length: 200000 matches it, while 199999
        // and 200001 miss it by one byte.
        installer.setSize (200000);
        installer.fillWith (0x4d);
        server.addFile ("releases/Copperhaze-2.1.0.exe", installer);
    }

    // Must stay the first member: the initialisers of site and checker ask it for its origin, and
    // reverse destruction keeps it alive until they are gone.
    LoopbackServer server;
    FakeOpener opener;
    ScopedEnvironmentVariable site { "VERKANO_SITE_ORIGIN", server.getHttpOrigin() };
    cmn::PluginLatestVersionChecker checker { server.getHttpOrigin() + "/doc.json" };
    // The expected names and file counts hold only if this folder starts without files.
    juce::File folder { juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("downloads") };
    juce::MemoryBlock installer;
};

TEST_F (InstallerDownload, SavesANewFileThatLinuxNeverRunsAndOpensItsFolderPage)
{
    const auto address = server.getHttpOrigin() + "/releases/Copperhaze-2.1.0.exe";

    // Two earlier downloads: the third is saved with "_2"; an earlier file is never appended to.
    folder.getChildFile ("Copperhaze20.exe").replaceWithText ("first");
    folder.getChildFile ("Copperhaze20_1.exe").replaceWithText ("second");

    // Size 0 means that no size is known, so the length goes unchecked; 200000 must match exactly.
    // The first pass saves "_2", which then pushes the second pass on to "_3".
    for (const juce::int64 size : { (juce::int64) 0, (juce::int64) 200000 })
    {
        SCOPED_TRACE (size);
        checker.downloadSize = size;
        Downloader downloader (checker, address, folder);
        downloader.run();
        EXPECT_EQ (downloader.resultMessage, "");
        // Fatal, because a missing file would also pass the check for execute permission below.
        ASSERT_TRUE (downloader.savedInstaller.existsAsFile());
        EXPECT_EQ (downloader.savedInstaller.getFileName(), size == 0 ? "Copperhaze20_2.exe" : "Copperhaze20_3.exe");

        juce::MemoryBlock saved;
        downloader.savedInstaller.loadFileAsData (saved);
        EXPECT_EQ (saved, installer);
        EXPECT_FALSE (isExecutable (downloader.savedInstaller));
        EXPECT_EQ (downloader.getLastStatus(), "Downloading complete...");
    }

    EXPECT_EQ (folder.getChildFile ("Copperhaze20.exe").loadFileAsString(), "first");

    // Instead of running it: the folder's page, one argument per start.
    ASSERT_TRUE (pumpUntil ([&] { return opener.getRecord().size() == 4; }, 5000));
    EXPECT_EQ (opener.getRecord(), juce::StringArray ("1", server.getHttpOrigin() + "/releases/", "1", server.getHttpOrigin() + "/releases/"));
}

TEST_F (InstallerDownload, ProgressShowsThePercentageOrTheSizeSoFar)
{
    const auto address = server.getHttpOrigin() + "/releases/Copperhaze-2.1.0.exe";
    juce::MemoryBlock block;

    checker.downloadSize = 200000;
    Downloader known (checker, address, folder);
    // Calling this step alone leaves the progress text as the last status; a full run would
    // replace it with the completion text.
    EXPECT_EQ (known.downloadInstaller (block), "");
    EXPECT_EQ (known.getLastStatus(), "Downloading...  100%");

    checker.downloadSize = 0;
    Downloader unknown (checker, address, folder);
    // The block was already used for the first download, yet the size shown is 200000 and not
    // 400000: progress counts this transfer alone.
    EXPECT_EQ (unknown.downloadInstaller (block), "");
    EXPECT_EQ (unknown.getLastStatus(), "Downloading...  " + juce::File::descriptionOfSizeInBytes (200000));
}

TEST_F (InstallerDownload, WrongSizesStatusesAndAddressesFail)
{
    const auto origin = server.getHttpOrigin();

    struct Case
    {
        juce::String address;
        juce::int64 size;
    };

    // The first two expect one byte less and one byte more than is served. The others expect no
    // particular size, so the status or the address itself must cause the failure.
    for (const auto& c : { Case { origin + "/releases/Copperhaze-2.1.0.exe", 199999 }, Case { origin + "/releases/Copperhaze-2.1.0.exe", 200001 },
                           Case { origin + "/releases/missing.exe", 0 }, Case { origin + "/status/500", 0 },
                           Case { "http://dl.verkano.com/setup.exe", 0 }, Case { "file:///etc/passwd", 0 },
                           Case { server.getHttpsOrigin() + "/releases/Copperhaze-2.1.0.exe", 0 } })
    {
        SCOPED_TRACE (c.address.toStdString());
        checker.downloadSize = c.size;
        Downloader downloader (checker, c.address, folder);
        downloader.run();
        EXPECT_EQ (downloader.resultMessage, "Failed to download from: " + c.address);
        EXPECT_FALSE (downloader.savedInstaller.exists());
    }

    // Counted after all the cases, so a partial file left by any of them would show.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);
    EXPECT_FALSE (server.getRequests().contains ("http GET /etc/passwd"));
}

TEST_F (InstallerDownload, CancellingDuringAStalledDownloadSavesNothing)
{
    Downloader downloader (checker, server.getHttpOrigin() + "/trickle", folder);
    downloader.launchThread();
    // Waiting for the request to arrive makes sure that the cancel meets a transfer under way and
    // not a thread that has yet to start.
    ASSERT_TRUE (pumpUntil ([&] { return server.getRequests().contains ("http GET /trickle"); }, 10000));

    downloader.signalThreadShouldExit();
    // The thread has to notice the signal although the transfer is stalled. The results are read
    // only once it has stopped, so nothing is still writing them.
    ASSERT_TRUE (pumpUntil ([&] { return ! downloader.isThreadRunning(); }, 5000));
    EXPECT_EQ (downloader.resultMessage, "Canceled by user");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);
}

#endif
