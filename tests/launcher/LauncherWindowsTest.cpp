// The cross-built launcher and installer under Wine: from a folder with blanks, the sibling (a
// fixture given the sibling's name) gets the arguments and its window is found; a missing
// sibling is explained in an alert titled as the program; and each program carries one
// manifest, its two icon groups and one version block, read back through the Windows API.
#include <gtest/gtest.h>

#include "tests/common/TestEnvironment.h"

#include <windows.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{

const std::wstring launcherProgram = L"" VERKANO_LAUNCHER_PROGRAM;
const std::wstring installerProgram = L"" VERKANO_INSTALLER_PROGRAM;
const std::wstring siblingFixture = L"" VERKANO_SIBLING_FIXTURE;

std::wstring temporaryFolder (const std::wstring& name)
{
    wchar_t base[MAX_PATH] {};
    GetTempPathW (MAX_PATH, base);
    const auto folder = std::wstring (base) + name + L" " + std::to_wstring (GetCurrentProcessId()) + L" with blanks";
    CreateDirectoryW (folder.c_str(), nullptr);
    return folder;
}

std::wstring fileNameOf (const std::wstring& path)
{
    return path.substr (path.find_last_of (L"\\/") + 1);
}

/** A copy of a program in a folder with blanks; its path. */
std::wstring copyInto (const std::wstring& folder, const std::wstring& program)
{
    const auto copy = folder + L"\\" + fileNameOf (program);
    CopyFileW (program.c_str(), copy.c_str(), FALSE);
    return copy;
}

struct Started
{
    PROCESS_INFORMATION process {};
    bool ok = false;

    ~Started()
    {
        if (ok)
        {
            CloseHandle (process.hThread);
            CloseHandle (process.hProcess);
        }
    }

    DWORD waitForExit (DWORD timeoutMs)
    {
        DWORD code = 0xffffffff;
        if (WaitForSingleObject (process.hProcess, timeoutMs) == WAIT_OBJECT_0)
            GetExitCodeProcess (process.hProcess, &code);
        else
            TerminateProcess (process.hProcess, 99);
        return code;
    }
};

void start (Started& s, const std::wstring& program, const std::wstring& arguments)
{
    auto commandLine = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup {};
    startup.cb = sizeof (startup);
    s.ok = CreateProcessW (program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &s.process) != 0;
}

std::string readFile (const std::wstring& path)
{
    auto file = CreateFileW (path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string bytes (GetFileSize (file, nullptr), '\0');
    DWORD read = 0;
    ReadFile (file, bytes.data(), (DWORD) bytes.size(), &read, nullptr);
    CloseHandle (file);
    return bytes;
}

std::string utf8 (const std::wstring& text)
{
    const auto size = WideCharToMultiByte (CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string result ((size_t) (size > 0 ? size - 1 : 0), '\0');
    if (size > 1)
        WideCharToMultiByte (CP_UTF8, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
    return result;
}

std::vector<std::string> splitAtNuls (const std::string& bytes)
{
    std::vector<std::string> parts;
    size_t begin = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\0')
        {
            parts.push_back (bytes.substr (begin, i - begin));
            begin = i + 1;
        }
    return parts;
}

struct WindowSearch
{
    DWORD processId;
    HWND found = nullptr;
};

BOOL CALLBACK findVisibleWindow (HWND window, LPARAM data)
{
    auto& search = *reinterpret_cast<WindowSearch*> (data);
    DWORD owner = 0;
    GetWindowThreadProcessId (window, &owner);

    // JUCE's drop shadows are visible windows of their own, without a title.
    if (owner != search.processId || ! IsWindowVisible (window) || GetWindowTextLengthW (window) == 0)
        return TRUE;

    search.found = window;
    return FALSE;
}

/** Waits for a visible window of the process; its title, after trying to close it with the
    return key. */
std::wstring closeAlertOf (DWORD processId)
{
    WindowSearch search { processId };
    for (int i = 0; i < 1500 && search.found == nullptr; ++i)
    {
        EnumWindows (findVisibleWindow, (LPARAM) &search);
        if (search.found == nullptr)
            Sleep (20);
    }

    if (search.found == nullptr)
        return L"(no alert)";

    Sleep (300);
    wchar_t title[256] {};
    GetWindowTextW (search.found, title, 256);
    // The return key presses the alert's one button, as a person would.
    PostMessageW (search.found, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW (search.found, WM_KEYUP, VK_RETURN, (LPARAM) 0xc0000001);
    return title;
}

//==============================================================================
/** A program's resources as Explorer and the loader see them. */
class ProgramResources
{
public:
    explicit ProgramResources (const std::wstring& path)
        : module (LoadLibraryExW (path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)),
          file (path)
    {
    }

    ~ProgramResources()
    {
        if (module != nullptr)
            FreeLibrary (module);
    }

    int count (LPCWSTR type) const
    {
        int n = 0;
        EnumResourceNamesW (
            module, type, [] (HMODULE, LPCWSTR, LPWSTR, LONG_PTR counter) -> BOOL {
                ++*reinterpret_cast<int*> (counter);
                return TRUE;
            },
            (LONG_PTR) &n);
        return n;
    }

    std::string bytes (LPCWSTR name, LPCWSTR type) const
    {
        auto resource = FindResourceW (module, name, type);
        if (resource == nullptr)
            return {};
        auto* data = static_cast<const char*> (LockResource (LoadResource (module, resource)));
        return data != nullptr ? std::string (data, SizeofResource (module, resource)) : std::string();
    }

    /** Images in an icon group, -1 when there is no such group. */
    int iconsIn (LPCWSTR group) const
    {
        const auto header = bytes (group, RT_GROUP_ICON);
        return header.size() >= 6 ? (int) (unsigned char) header[4] | ((int) (unsigned char) header[5] << 8) : -1;
    }

    std::wstring versionString (const std::wstring& name) const
    {
        DWORD ignored = 0;
        std::vector<char> block (GetFileVersionInfoSizeW (file.c_str(), &ignored));
        if (block.empty() || ! GetFileVersionInfoW (file.c_str(), 0, (DWORD) block.size(), block.data()))
            return {};

        void* value = nullptr;
        UINT length = 0;
        const auto key = L"\\StringFileInfo\\040904B0\\" + name;
        if (! VerQueryValueW (block.data(), key.c_str(), &value, &length) || length == 0)
            return {};
        return static_cast<const wchar_t*> (value);
    }

    HMODULE module;
    std::wstring file;
};
}

testing::Environment* copperhaze::test::createEnvironment()
{
    return new testing::Environment();
}

TEST (LauncherWindows, siblingGetsTheArgumentsAndItsWindowIsFound)
{
    const auto folder = temporaryFolder (L"launcher run");
    const auto launcher = copyInto (folder, launcherProgram);
    const auto sibling = folder + L"\\Verkano Launcher.dll";
    ASSERT_TRUE (CopyFileW (siblingFixture.c_str(), sibling.c_str(), FALSE));

    const auto record = folder + L"\\arguments";
    SetEnvironmentVariableW (L"COPPERHAZE_ARGS_OUT", record.c_str());

    const auto shown = folder + L"\\shown";
    SetEnvironmentVariableW (L"COPPERHAZE_SHOWN_OUT", shown.c_str());

    Started run;
    start (run, launcher, L"plain \"two words\" -flag \"say \\\"hi\\\"\" \"C:\\a folder\\b.txt\"  ");
    ASSERT_TRUE (run.ok);
    EXPECT_EQ (run.waitForExit (20000), 1u);

    const std::vector<std::string> expected { utf8 (sibling), "plain", "two words", "-flag", "say \"hi\"",
                                              "C:\\a folder\\b.txt" };
    EXPECT_EQ (splitAtNuls (readFile (record)), expected);

    // The fixture's window was found: the launcher ended soon after it showed (it polls every
    // 250 ms), not five seconds after the start. Times as the system recorded them.
    FILETIME created {}, exited {}, kernel {}, user {};
    ASSERT_TRUE (GetProcessTimes (run.process.hProcess, &created, &exited, &kernel, &user));
    auto shownAt = readFile (shown);
    for (int i = 0; i < 250 && shownAt.size() != sizeof (FILETIME); ++i, Sleep (20))
        shownAt = readFile (shown); // the window may be found before the record is written
    ASSERT_EQ (shownAt.size(), sizeof (FILETIME));
    ULARGE_INTEGER exit, window;
    exit.LowPart = exited.dwLowDateTime;
    exit.HighPart = exited.dwHighDateTime;
    std::memcpy (&window, shownAt.data(), sizeof (FILETIME));
    EXPECT_LT ((long long) (exit.QuadPart - window.QuadPart) / 10000, 2500); // 100 ns units
}

TEST (LauncherWindows, missingSiblingIsExplainedInAnAlert)
{
    const auto folder = temporaryFolder (L"missing sibling");
    const std::pair<std::wstring, std::wstring> programs[] = { { launcherProgram, L"Verkano Launcher" },
                                                               { installerProgram, L"Verkano Windows Installer" } };

    for (const auto& [program, title] : programs)
    {
        SCOPED_TRACE (utf8 (title));
        Started run;
        start (run, copyInto (folder, program), L"");
        ASSERT_TRUE (run.ok);
        EXPECT_EQ (closeAlertOf (run.process.dwProcessId), title);

        // Under Wine a key posted to JUCE's alert does not reach its button, so the program is
        // ended here; the exit code after the alert is checked on Linux.
        run.waitForExit (3000);
    }
}

TEST (LauncherWindows, programsCarryOneManifestTheirIconsAndOneVersionBlock)
{
    struct Case
    {
        std::wstring program, name;
        const char* level;
    };

    const Case cases[] = { { launcherProgram, L"Verkano Launcher", "level=\"asInvoker\" uiAccess=\"false\"" },
                           { installerProgram, L"Verkano Windows Installer", "level=\"requireAdministrator\" uiAccess=\"false\"" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (utf8 (c.name));
        ProgramResources resources (c.program);
        ASSERT_NE (resources.module, nullptr);

        EXPECT_EQ (resources.count (RT_MANIFEST), 1);
        const auto manifest = resources.bytes (MAKEINTRESOURCEW (1), RT_MANIFEST);
        EXPECT_NE (manifest.find (c.level), std::string::npos) << manifest;
        EXPECT_NE (manifest.find ("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos) << manifest;

        EXPECT_EQ (resources.count (RT_GROUP_ICON), 2);
        EXPECT_EQ (resources.iconsIn (L"IDI_ICON1"), 4);
        EXPECT_EQ (resources.iconsIn (L"IDI_ICON2"), 4);
        EXPECT_EQ (resources.count (RT_ICON), 8);

        EXPECT_EQ (resources.count (RT_VERSION), 1);
        EXPECT_EQ (resources.versionString (L"FileDescription"), c.name);
        EXPECT_EQ (resources.versionString (L"ProductName"), c.name);
        EXPECT_EQ (resources.versionString (L"CompanyName"), L"Verkano");
        EXPECT_EQ (resources.versionString (L"FileVersion"), L"1.0.0");
        EXPECT_EQ (resources.versionString (L"ProductVersion"), L"1.0.0");
    }
}
