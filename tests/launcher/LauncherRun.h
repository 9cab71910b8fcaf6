#pragma once

// Runs a copy of a built launcher program from a temporary folder whose path has blanks, with
// a chosen sibling beside it, as a user would start it: own argv, own environment (with or
// without a display), stderr collected, exit code returned.
#include <string>
#include <vector>

namespace copperhaze::test
{

class LauncherRun
{
public:
    /** Copies the program into a fresh folder "... with blanks/" under the test's HOME. */
    LauncherRun (const std::string& builtProgram);
    ~LauncherRun();

    /** Where the copy lies, and its sibling's path (the copy's name plus ".dll" or ".data"). */
    const std::string& program() const noexcept { return programPath; }
    std::string siblingPath (const std::string& extension) const { return programPath + "." + extension; }
    const std::string& folder() const noexcept { return folderPath; }

    struct Result
    {
        int exitCode = -1; // -1: did not end in time, or was killed
        std::string standardError;
    };

    /** Starts the copy with the arguments (raw bytes), DISPLAY kept or removed, and extra
        environment entries; waits up to timeoutMs for it to end. */
    Result run (const std::vector<std::string>& arguments, bool withDisplay,
                const std::vector<std::string>& extraEnvironment = {}, int timeoutMs = 60000) const;

    /** Starts the copy without waiting; its pid. */
    int start (const std::vector<std::string>& arguments, bool withDisplay,
               const std::vector<std::string>& extraEnvironment = {}) const;

    /** Waits for a started copy; its exit code, -1 when it did not end in time. */
    static int wait (int pid, int timeoutMs);

private:
    std::string folderPath, programPath;
};

/** A file's whole content, empty when it is missing. */
std::string readWholeFile (const std::string& path);

/** Waits until a file exists. */
bool waitForFile (const std::string& path, int timeoutMs);

} // namespace copperhaze::test
