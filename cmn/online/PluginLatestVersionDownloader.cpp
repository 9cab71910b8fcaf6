/*
 * Fetches an installer into memory on the worker thread, writes it to a new file and hands it to
 * the platform's launcher, or opens the download folder's address when the launch does not happen.
 * run() chains the two steps, each returning an empty text for success or a message that ends up
 * in resultMessage. The Cancel button asks the thread to exit, which makes request end the stream.
 */
#include "cmn/online/PluginLatestVersionDownloader.h"

#include "cmn/online/PluginLatestVersionChecker.h"
#include "platform/InstallerLauncher.h"

namespace cmn
{

PluginLatestVersionDownloader::PluginLatestVersionDownloader (const PluginLatestVersionChecker& checker, const juce::String& address,
                                                              const juce::File& folder, const juce::String& headers)
    : juce::ThreadWithProgressWindow ("Downloading New Version", true, true),
      downloadAddress (address),
      targetFolder (folder),
      extraHeaders (headers),
      expectedSize (checker.downloadSize)
{
}

// Ending the stream first lets a blocked read return, so the thread can finish within the 3
// seconds before stopThread() would kill it.
PluginLatestVersionDownloader::~PluginLatestVersionDownloader()
{
    request.cancel();
    stopThread (3000);
}

void PluginLatestVersionDownloader::setStatus (const juce::String& text)
{
    {
        const juce::ScopedLock sl (statusLock);
        lastStatus = text;
    }

    setStatusMessage (text);
}

juce::String PluginLatestVersionDownloader::getLastStatus() const
{
    const juce::ScopedLock sl (statusLock);
    return lastStatus;
}

void PluginLatestVersionDownloader::run()
{
    // A value outside 0 to 1 shows the bar as busy without a percentage; the figures appear in the
    // status text.
    setProgress (-1.0);
    juce::MemoryBlock block;
    resultMessage = downloadInstaller (block);

    if (resultMessage.isEmpty() && ! threadShouldExit())
    {
        setStatus ("Downloading complete...");
        resultMessage = saveAndStartInstaller (block, targetFolder);
    }
}

juce::String PluginLatestVersionDownloader::downloadInstaller (juce::MemoryBlock& block)
{
    setStatus ("Downloading...");
    const auto failed = "Failed to download from: " + downloadAddress;

    // Checked before the fetch, which by itself would also accept plain http to hosts other than
    // loopback.
    if (! OnlineUtils::isDocumentAddress (downloadAddress))
        return failed;

    OnlineUtils::FetchOptions options;
    options.connectionTimeoutMs = 10000;
    options.maxRedirects = 5;
    options.extraHeaders = extraHeaders;
    // A known size must be met exactly; an unknown one is capped.
    options.expectedBytes = expectedSize > 0 ? expectedSize : 0;
    options.maxBytes = maxInstallerBytes;
    options.onProgress = [this] (juce::int64 total) {
        // With an expected size of 40000000, 10000000 bytes read show as 25%; without one the byte
        // count itself is shown.
        const auto progress = expectedSize < 1 ? juce::File::descriptionOfSizeInBytes (total)
                                               : juce::String (juce::roundToInt ((double) total * 100.0 / (double) expectedSize)) + "%";
        setStatus (juce::String ("Downloading...  _PRG_").replace ("_PRG_", progress));
    };

    auto answer = OnlineUtils::fetch (downloadAddress, options, request);

    // Tested before isOk(), since a cancelled fetch would otherwise be reported as a failed
    // download.
    if (answer.cancelled || threadShouldExit())
        return "Canceled by user";

    if (! answer.isOk())
        return failed;

    // Moved, not copied: the installer can be hundreds of megabytes.
    block = std::move (answer.body);
    return {};
}

// For the path /dl/App.EXE?v=2 the query is cut, the segment is App.EXE and the result is exe; a
// bare host has no path and falls back to msi.
juce::String PluginLatestVersionDownloader::getInstallerExtension (const juce::String& address)
{
    // The path's last segment only: never the host, the query or the fragment.
    auto path = address.fromFirstOccurrenceOf ("://", false, false);
    path = path.containsChar ('/') ? path.fromFirstOccurrenceOf ("/", true, false) : juce::String();
    path = path.upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
    const auto segment = path.fromLastOccurrenceOf ("/", false, false);

    if (! segment.containsChar ('.'))
        return "msi";

    const auto extension = segment.fromLastOccurrenceOf (".", false, false).toLowerCase();
    return extension == "exe" ? extension : juce::String ("msi");
}

juce::String PluginLatestVersionDownloader::getFolderAddress (const juce::String& address)
{
    // The query goes first because it may hold a slash: dl/a.exe?p=b/c must give dl/.
    const auto withoutQuery = address.upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
    return withoutQuery.upToLastOccurrenceOf ("/", true, false);
}

juce::File PluginLatestVersionDownloader::makeUniqueInstallerFile (const juce::File& folder, const juce::String& baseName,
                                                                   const juce::String& extension, int attempt)
{
    for (;; ++attempt)
    {
        const auto name = attempt >= 1 ? baseName + "_" + juce::String (attempt) : baseName;
        const auto candidate = folder.getChildFile (name).withFileExtension (extension);

        if (candidate.getFullPathName().isEmpty() || ! candidate.exists())
            return candidate;
    }
}

juce::String PluginLatestVersionDownloader::saveAndStartInstaller (const juce::MemoryBlock& block, const juce::File& folder)
{
    const PluginVersion version (JucePlugin_VersionString);
    const auto baseName = version.productName + juce::String (version.major) + juce::String (version.minor);
    const auto file = makeUniqueInstallerFile (folder, baseName, getInstallerExtension (downloadAddress), 0);

    if (file.getFullPathName().isEmpty() || ! file.create().wasOk() || ! file.existsAsFile())
        return "Couldn't create a file to write the new version!";

    {
        // The inner scope closes the stream before the launcher opens the file.
        juce::FileOutputStream out (file, 32768);

        if (! out.openedOk())
            return "Couldn't create a file!";

        // Never appended to: whatever the name held (another process may have been quicker)
        // is replaced.
        if (! out.setPosition (0) || ! out.truncate().wasOk() || ! out.write (block.getData(), block.getSize()))
            return "Couldn't write to a new file!";

        // Small writes may wait in the 32768-byte buffer, so a full disk can first show up at this
        // flush.
        out.flush();

        if (out.getStatus().failed())
            return "Couldn't write to a new file!";
    }

    savedInstaller = file;

    // A refused or failed start is no error here: the installer stays saved, the folder's page is
    // tried and the result is still empty.
    if (! (file.existsAsFile() && platform::startSignedInstaller (file, version.makerName)))
        OnlineUtils::openDocumentAddress (getFolderAddress (downloadAddress));

    return {};
}

} // namespace cmn
