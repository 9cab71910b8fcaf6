/*
 * Checks a folder or web address, hands it to the shell and turns the shell's answer into a bool.
 */
#include "platform/FolderOpener.h"

#include <windows.h>
#include <shellapi.h>

namespace platform
{

bool openFolderInFileBrowser (const juce::File& folder)
{
    // The default action on a file could run it, so only folders get through.
    if (! folder.isDirectory())
        return false;

    // No verb: the folder's default action, which is to open it in Explorer.
    const auto result = ::ShellExecuteW (nullptr, nullptr, folder.getFullPathName().toWideCharPointer(),
                                         L"", nullptr, SW_SHOWDEFAULT);
    // The result is a number, not a real handle: 2 (file not found) gives false.
    return reinterpret_cast<INT_PTR> (result) > 32;
}

bool openAddressInBrowser (const juce::String& checkedAddress)
{
    if (checkedAddress.isEmpty())
        return false;

    const auto result = ::ShellExecuteW (nullptr, L"open", checkedAddress.toWideCharPointer(), nullptr, nullptr, SW_SHOWDEFAULT);
    return reinterpret_cast<INT_PTR> (result) > 32;
}

} // namespace platform
