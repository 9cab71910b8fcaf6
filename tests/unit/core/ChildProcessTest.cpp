// JUCE's child processes as a host meets them through the plug-in: JUCE's desktop queries start
// gsettings in the host process whenever a window opens. Destroying a child process closes no
// descriptor it does not own (another thread of the host may have opened one under the number
// its pipe had), and a child that ended, or was killed after its wait ran out, leaves no zombie.
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#if JUCE_LINUX

#include <atomic>
#include <cerrno>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
std::atomic<int> closesOfNothing { 0 };
thread_local bool watchingCloses = false;

/** Children of this process, running or ended and not yet reaped. */
juce::StringArray childrenOfThisProcess()
{
    juce::StringArray children;

    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        children.addTokens (task.getChildFile ("children").loadFileAsString(), " \n", {});

    children.removeEmptyStrings();
    return children;
}

/** True once every child of this process has ended (waits up to 10 s), without reaping any. */
bool allChildrenEnded()
{
    for (int i = 0; i < 1000; ++i)
    {
        bool running = false;

        for (const auto& pid : childrenOfThisProcess())
            running = running || ! juce::File ("/proc/" + pid + "/stat").loadFileAsString().fromLastOccurrenceOf (")", false, false).trim().startsWith ("Z");

        if (! running)
            return true;

        juce::Thread::sleep (10);
    }

    return false;
}

bool eventuallyNoChildren()
{
    for (int i = 0; i < 200; ++i)
    {
        if (childrenOfThisProcess().isEmpty())
            return true;

        juce::Thread::sleep (10);
    }

    return false;
}
} // namespace

// Every close of this test program passes here: a close of a number nothing holds is what a
// second close of one descriptor looks like. Without the other thread it does no harm, which is
// why only counting shows it.
extern "C" int close (int fd)
{
    const auto result = (int) ::syscall (SYS_close, fd);

    if (result != 0 && errno == EBADF && watchingCloses)
        ++closesOfNothing;

    return result;
}

TEST (ChildProcess, ReadingItsOutputThenDestroyingItClosesItsPipeOnce)
{
    closesOfNothing = 0;

    {
        juce::ChildProcess child;
        ASSERT_TRUE (child.start (juce::StringArray { "/bin/echo", "dark" }, juce::ChildProcess::wantStdOut));
        ASSERT_TRUE (child.waitForProcessToFinish (10000));
        EXPECT_EQ (child.readAllProcessOutput().trim(), "dark");
        watchingCloses = true;
    }

    watchingCloses = false;
    EXPECT_EQ (closesOfNothing.load(), 0);
    EXPECT_TRUE (eventuallyNoChildren());
}

TEST (ChildProcess, AChildThatEndedOrWasKilledLeavesNoZombie)
{
    {
        // Ended while nobody looked.
        juce::ChildProcess ended;
        ASSERT_TRUE (ended.start (juce::StringArray { "/bin/true" }, 0));
        ASSERT_TRUE (allChildrenEnded());
    }

    {
        // Outlived its wait, as a slow desktop query does under load, and was killed.
        juce::ChildProcess slow;
        ASSERT_TRUE (slow.start (juce::StringArray { "/bin/sleep", "30" }, juce::ChildProcess::wantStdOut));
        EXPECT_FALSE (slow.waitForProcessToFinish (50));
        EXPECT_TRUE (slow.kill());
    }

    EXPECT_TRUE (eventuallyNoChildren()) << childrenOfThisProcess().joinIntoString (" ");
}

#endif
