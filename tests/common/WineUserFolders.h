#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace copperhaze::test
{

/** The Windows counterpart of the fresh HOME each Linux test process gets. Under Wine, points the
    user's Documents, AppData and Local AppData folders at a fresh temporary folder for the life
    of the object, and afterwards restores them and removes the folder. Wine keeps these folders
    in the prefix's registry, which every process of the prefix shares, so the Windows tests run
    one at a time. On a real Windows nothing is redirected: a user's profile is never touched. */
class WineUserFolders
{
public:
    WineUserFolders();
    ~WineUserFolders();

    /** False when running under Wine and the folders could not be redirected. */
    bool isReady() const noexcept { return ready; }

private:
    struct SavedValue
    {
        std::wstring name;
        std::wstring value;
        bool existed = false;
    };

    bool redirect (const std::wstring& name, const std::filesystem::path& folder);
    void restore();

    std::filesystem::path root;
    std::vector<SavedValue> saved;
    bool ready = true;

    WineUserFolders (const WineUserFolders&) = delete;
    WineUserFolders& operator= (const WineUserFolders&) = delete;
};

} // namespace copperhaze::test
