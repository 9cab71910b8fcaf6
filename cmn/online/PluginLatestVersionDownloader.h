#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "cmn/online/OnlineUtils.h"

namespace cmn
{
class PluginLatestVersionChecker;

/** Downloads the newer release's installer with a progress window, saves it under a name of
    its own and starts it only when its signature names the maker (Windows); otherwise, and
    always on Linux, the download folder's page opens in the browser. The plug-in builds do not
    construct it. */
class PluginLatestVersionDownloader : public juce::ThreadWithProgressWindow
{
public:
    /** The largest installer read when the check gave no size. */
    static constexpr juce::int64 maxInstallerBytes = 512 * 1024 * 1024;

    /** address: an https address (loopback http under the test override); the expected size
        is the checker's downloadSize, copied now. */
    PluginLatestVersionDownloader (const PluginLatestVersionChecker& checker, const juce::String& address, const juce::File& targetFolder,
                                   const juce::String& extraHeaders = {});
    ~PluginLatestVersionDownloader() override;

    void run() override;
    void threadComplete (bool) override {}

    juce::String downloadInstaller (juce::MemoryBlock& block);
    juce::String saveAndStartInstaller (const juce::MemoryBlock& block, const juce::File& folder);

    /** folder/base.ext, else base_1.ext, base_2.ext...: the first that does not exist. */
    static juce::File makeUniqueInstallerFile (const juce::File& folder, const juce::String& baseName, const juce::String& extension,
                                               int attempt);
    /** "exe" or "msi" from the last segment of the address's path; "msi" for anything else. */
    static juce::String getInstallerExtension (const juce::String& address);
    /** The address of the folder that holds the file. */
    static juce::String getFolderAddress (const juce::String& address);

    /** The last status message set (any thread). */
    juce::String getLastStatus() const;

    juce::String resultMessage;
    const juce::String downloadAddress;
    const juce::File targetFolder;
    const juce::String extraHeaders;
    const juce::int64 expectedSize;
    /** The installer saved by the last run, when it was saved. */
    juce::File savedInstaller;

private:
    void setStatus (const juce::String& text);

    OnlineUtils::Request request { this };
    juce::CriticalSection statusLock;
    juce::String lastStatus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginLatestVersionDownloader)
};

} // namespace cmn
