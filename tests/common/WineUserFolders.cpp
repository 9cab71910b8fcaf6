/*
 * Redirects three per-user shell folders through the registry and puts them back afterwards.
 * Construction makes a unique root folder and redirects the folders one by one, and each success
 * adds the previous value to the saved list. Destruction works through that list before it deletes
 * the root. Outside Wine the constructor returns with both still empty, so the destructor changes
 * nothing.
 */
#include "tests/common/WineUserFolders.h"

#ifdef _WIN32

#include <windows.h>

#include <random>

namespace copperhaze::test
{

namespace
{
    const wchar_t* const userShellFoldersKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

    bool isRunningUnderWine()
    {
        // Wine's ntdll exports this function and Windows' own does not.
        const auto ntdll = GetModuleHandleW (L"ntdll.dll");
        return ntdll != nullptr && GetProcAddress (ntdll, "wine_get_version") != nullptr;
    }

    std::filesystem::path makeUniqueFolder()
    {
        std::error_code error;
        const auto temp = std::filesystem::temp_directory_path (error);

        if (error)
            return {};

        std::random_device seed;
        std::mt19937 random (seed() ^ (unsigned) GetCurrentProcessId());

        for (int attempt = 0; attempt < 100; ++attempt)
        {
            auto candidate = temp / ("copperhaze-home-" + std::to_string (random()));

            // Gives false for a folder that already exists, so a name in use leads to another
            // number, not to a shared folder.
            if (std::filesystem::create_directory (candidate, error))
                return candidate;
        }

        return {};
    }
}

WineUserFolders::WineUserFolders()
{
    if (! isRunningUnderWine())
        return;

    root = makeUniqueFolder();

    // Stops at the first failure; the destructor still undoes the redirections made before it.
    ready = ! root.empty() && redirect (L"Personal", root / "Documents") && redirect (L"AppData", root / "AppData" / "Roaming") && redirect (L"Local AppData", root / "AppData" / "Local");
}

WineUserFolders::~WineUserFolders()
{
    restore();

    if (! root.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all (root, ignored);
    }
}

bool WineUserFolders::redirect (const std::wstring& name, const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories (folder, error);

    if (error)
        return false;

    SavedValue old { name, {}, false };
    DWORD size = 0;

    // This first call only asks for the size. RRF_NOEXPAND keeps references such as %USERPROFILE%
    // as text, so that restoring does not write back their expansion.
    if (RegGetValueW (HKEY_CURRENT_USER, userShellFoldersKey, name.c_str(), RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                      nullptr, nullptr, &size) == ERROR_SUCCESS)
    {
        // The size is in bytes: 20 bytes are 10 wide characters, and the buffer gets 11.
        std::vector<wchar_t> buffer (size / sizeof (wchar_t) + 1);

        if (RegGetValueW (HKEY_CURRENT_USER, userShellFoldersKey, name.c_str(), RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                          nullptr, buffer.data(), &size) == ERROR_SUCCESS)
        {
            old.value = buffer.data();
            old.existed = true;
        }
    }

    const auto path = folder.wstring();

    if (RegSetKeyValueW (HKEY_CURRENT_USER, userShellFoldersKey, name.c_str(), REG_EXPAND_SZ, path.c_str(),
                         (DWORD) ((path.size() + 1) * sizeof (wchar_t))) != ERROR_SUCCESS)
        return false;

    // Saved only after the write succeeded, so restore touches only values that were changed.
    saved.push_back (std::move (old));
    return true;
}

void WineUserFolders::restore()
{
    for (auto it = saved.rbegin(); it != saved.rend(); ++it)
    {
        if (it->existed)
            RegSetKeyValueW (HKEY_CURRENT_USER, userShellFoldersKey, it->name.c_str(), REG_EXPAND_SZ, it->value.c_str(),
                             (DWORD) ((it->value.size() + 1) * sizeof (wchar_t)));
        else
            RegDeleteKeyValueW (HKEY_CURRENT_USER, userShellFoldersKey, it->name.c_str());
    }

    saved.clear();
}

} // namespace copperhaze::test

#endif
