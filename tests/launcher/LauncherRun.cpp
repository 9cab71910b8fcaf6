/*
 * Each object owns one folder holding a copy of a program, made on construction and removed on
 * destruction. Starting the copy either returns its pid at once, which the caller then hands to
 * the static wait, or goes through run, which reads stderr through a pipe and does the waiting
 * itself. Both use the same spawn helper, and both end in a reaped child as long as wait is
 * called. Two free helpers read and await files.
 */
#include "tests/launcher/LauncherRun.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace copperhaze::test
{

namespace
{
    std::vector<std::string> environmentFor (bool withDisplay, const std::vector<std::string>& extra)
    {
        std::vector<std::string> entries;

        // The compared eight characters include the "=", so a name that merely begins with DISPLAY
        // stays.
        for (char** e = environ; *e != nullptr; ++e)
            if (withDisplay || std::strncmp (*e, "DISPLAY=", 8) != 0)
                entries.emplace_back (*e);

        // Added after the filter, so a DISPLAY entry given here reaches the program even when the
        // inherited one is dropped.
        entries.insert (entries.end(), extra.begin(), extra.end());
        return entries;
    }

    // The pointers borrow the strings' own buffers: the vector must outlive them and not change
    // meanwhile. The closing null marks the end of the list for posix_spawn.
    std::vector<char*> pointersTo (std::vector<std::string>& strings)
    {
        std::vector<char*> pointers;
        for (auto& s : strings)
            pointers.push_back (s.data());
        pointers.push_back (nullptr);
        return pointers;
    }

    int spawn (const std::string& program, std::vector<std::string> arguments, bool withDisplay,
               const std::vector<std::string>& extra, int stderrFd)
    {
        // The program's path becomes argv[0]. This has to come before pointersTo, since inserting
        // moves the strings.
        arguments.insert (arguments.begin(), program);
        auto environment = environmentFor (withDisplay, extra);
        auto argv = pointersTo (arguments);
        auto envp = pointersTo (environment);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        // With -1 the child keeps the inherited stderr. The duplicate at 2 stays open across the
        // exec, although the pipe's own descriptors are close-on-exec.
        if (stderrFd >= 0)
            posix_spawn_file_actions_adddup2 (&actions, stderrFd, 2);

        pid_t pid = -1;
        const auto error = posix_spawn (&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy (&actions);
        return error == 0 ? (int) pid : -1;
    }
}

LauncherRun::LauncherRun (const std::string& builtProgram)
{
    static int counter = 0;
    const auto home = std::filesystem::path (std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "/tmp");
    const auto folder = home / ("launcher run " + std::to_string (++counter) + " with blanks");
    std::filesystem::create_directories (folder);

    const auto copy = folder / std::filesystem::path (builtProgram).filename();
    std::filesystem::copy_file (builtProgram, copy, std::filesystem::copy_options::overwrite_existing);
    folderPath = folder.string();
    programPath = copy.string();
}

LauncherRun::~LauncherRun()
{
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all (folderPath, ignored);
}

int LauncherRun::start (const std::vector<std::string>& arguments, bool withDisplay,
                        const std::vector<std::string>& extraEnvironment) const
{
    return spawn (programPath, arguments, withDisplay, extraEnvironment, -1);
}

int LauncherRun::wait (int pid, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    for (;;)
    {
        int status = 0;
        // WNOHANG returns 0 while the child still runs. A child ended by a signal has no exit code
        // and gives -1, like a timeout.
        if (waitpid (pid, &status, WNOHANG) == pid)
            return WIFEXITED (status) ? WEXITSTATUS (status) : -1;

        if (std::chrono::steady_clock::now() > deadline)
        {
            kill (pid, SIGKILL);
            // SIGKILL cannot be ignored, so this blocking call returns soon and reaps the child.
            waitpid (pid, &status, 0);
            return -1;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

LauncherRun::Result LauncherRun::run (const std::vector<std::string>& arguments, bool withDisplay,
                                      const std::vector<std::string>& extraEnvironment, int timeoutMs) const
{
    int fds[2];
    if (pipe2 (fds, O_CLOEXEC) != 0)
        return {};

    const auto pid = spawn (programPath, arguments, withDisplay, extraEnvironment, fds[1]);
    // While this process held the write end, the pipe would never report its end.
    close (fds[1]);

    Result result;

    if (pid > 0)
    {
        // Read stderr until the program closes it (it ends), then collect its exit code.
        char buffer[4096];
        pollfd readable { fds[0], POLLIN, 0 };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

        // Poll wakes at least every 100 ms, so a silent program cannot hold the loop past the
        // deadline.
        while (std::chrono::steady_clock::now() < deadline && poll (&readable, 1, 100) >= 0)
        {
            if ((readable.revents & (POLLIN | POLLHUP)) == 0)
                continue;

            const auto n = read (fds[0], buffer, sizeof (buffer));
            if (n <= 0)
                break;
            result.standardError.append (buffer, (size_t) n);
        }

        // Stderr may close shortly before the exit. After a timeout too, the program gets two more
        // seconds before it is killed, so 60000 can take about 62 seconds.
        result.exitCode = wait (pid, 2000);
    }

    close (fds[0]);
    return result;
}

std::string readWholeFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool waitForFile (const std::string& path, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    // Only existence counts: the writer may not have finished the content yet.
    while (! std::filesystem::exists (path))
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    return true;
}

} // namespace copperhaze::test
