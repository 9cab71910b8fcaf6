// Windows: the sibling starts through CreateProcessW with the quoted command line; its first
// top-level window is put on top and given the focus.
#include "apps/launcher/SiblingProcess.h"
#include "apps/launcher/LauncherBuild.h"

#include <windows.h>

#include <vector>

namespace launcher
{

namespace
{
    constexpr ULONGLONG waitMs = 5000;
    constexpr DWORD pollMs = 250;

    /** The window found by findProcessWindow; lives only during launchSiblingProcess. */
    HWND foundWindow = nullptr;

    BOOL CALLBACK findProcessWindow (HWND window, LPARAM processId)
    {
        DWORD owner = 0;
        GetWindowThreadProcessId (window, &owner);

        if (owner != (DWORD) processId)
            return TRUE;

        foundWindow = window;
        return FALSE;
    }
}

int launchSiblingProcess (const juce::File& sibling, const juce::String& arguments)
{
    foundWindow = nullptr;

    STARTUPINFOW startup {};
    startup.cb = sizeof (startup);
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_FORCEONFEEDBACK;

    // CreateProcessW may write into the command line, so it gets a copy of its own.
    const auto commandLine = makeCommandLine (sibling, arguments);
    std::vector<wchar_t> buffer;
    if (commandLine.isNotEmpty())
    {
        const auto wide = commandLine.toWideCharPointer();
        buffer.assign (wide, wide + wcslen (wide) + 1);
    }

    PROCESS_INFORMATION process {};

    if (! CreateProcessW (nullptr, buffer.empty() ? nullptr : buffer.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          nullptr, &startup, &process))
    {
        const auto error = GetLastError();
        return error != 0 ? (int) error : -1;
    }

    const auto deadline = GetTickCount64() + waitMs;

    for (;;)
    {
        if (GetTickCount64() >= deadline)
            break;

        EnumWindows (findProcessWindow, (LPARAM) process.dwProcessId);

        if (foundWindow != nullptr)
            break;

        Sleep (pollMs);
    }

    if (foundWindow != nullptr)
    {
        SetWindowPos (foundWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetFocus (foundWindow);
    }

    // The child runs on its own; the handles are not waited on.
    CloseHandle (process.hThread);
    CloseHandle (process.hProcess);
    return 0;
}

bool canShowMessageBox()
{
    return true;
}

void reportWithoutMessageBox (const juce::String&, const juce::String&)
{
}

void endProcess (int exitCode)
{
    ExitProcess ((UINT) exitCode);
}

} // namespace launcher
