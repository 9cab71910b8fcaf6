// "Open preset folder...": the system's opener gets the folder as one argument, no shell reads
// it, and no child process is left behind.
#include "tests/unit/presets/PresetManagerTestSupport.h"

#if JUCE_WINDOWS

TEST (PresetFolderOpener, StartsTheOpenerWithThePathAsOneArgument)
{
    GTEST_SKIP() << "Windows opens the folder through the shell's default action; there is no opener program to fake";
}

#else

#include <cstdlib>

using namespace copperhaze::test;

namespace
{
/** Puts a folder of fake programs first on PATH for the test's life, or PATH alone. */
class ScopedPath
{
public:
    explicit ScopedPath (const juce::String& path)
    {
        if (const auto* old = std::getenv ("PATH"))
            previous = old;

        ::setenv ("PATH", path.toRawUTF8(), 1);
    }

    ~ScopedPath() { ::setenv ("PATH", previous.c_str(), 1); }

private:
    std::string previous;
};

/** No child of this process exists, running or finished but not reaped, other than JUCE's own
    theme query: the desktop starts gsettings once when it is first used and reaps it itself,
    which on a busy machine can take a second or more. */
bool hasNoChildren()
{
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        // The file ends in a blank: a token list of it would end in an empty name.
        juce::StringArray children;
        children.addTokens (task.getChildFile ("children").loadFileAsString(), " \n", {});
        children.removeEmptyStrings();

        for (const auto& pid : children)
            if (juce::File ("/proc/" + pid + "/comm").loadFileAsString().trim() != "gsettings")
                return false;
    }

    return true;
}
}

class PresetFolderOpener : public PresetManagerFixture
{
protected:
    void SetUp() override
    {
        PresetManagerFixture::SetUp();
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        bin = home.getChildFile ("fakebin");
        record = home.getChildFile ("xdg-open-record");
        ASSERT_TRUE (bin.createDirectory().wasOk());
        record.deleteFile();

        // Records how many arguments it got and each one on a line of its own, then ends.
        const auto script = bin.getChildFile ("xdg-open");
        ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\n"
                                             "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                                                 record.getFullPathName() + ".part'\n"
                                                                            "mv '" +
                                                 record.getFullPathName() + ".part' '" + record.getFullPathName() + "'\n",
                                             false, false, "\n"));
        ASSERT_TRUE (script.setExecutePermission (true));
    }

    juce::StringArray recordedArguments()
    {
        juce::StringArray lines;
        lines.addTokens (record.loadFileAsString(), "\n", {});
        lines.removeEmptyStrings (false);
        return lines;
    }

    juce::File bin, record;
};

TEST_F (PresetFolderOpener, StartsTheOpenerWithThePathAsOneArgument)
{
    const ScopedPath path (bin.getFullPathName() + ":/usr/bin:/bin");
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    // Blanks, quotes and shell syntax in the path reach the opener untouched and run nothing.
    const auto odd = home.getChildFile ("it's a \"folder\" $(touch pwned) `touch pwned2`; & |x*");
    MovablePresetManager m (processor);
    m.setPresetFolder (odd);

    m.openPresetFolder();

    ASSERT_TRUE (eventually ([this] { return record.existsAsFile(); }, 10000));
    EXPECT_EQ (recordedArguments(), juce::StringArray (juce::String ("1"), odd.getFullPathName()));
    EXPECT_TRUE (odd.isDirectory()); // made when it was missing
    EXPECT_FALSE (home.getChildFile ("pwned").exists());
    EXPECT_FALSE (home.getChildFile ("pwned2").exists());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());

    // The opener was reaped, and the step between was too.
    EXPECT_TRUE (eventually ([] { return hasNoChildren(); }, 5000));
}

TEST_F (PresetFolderOpener, WithoutAnOpenerNothingHappens)
{
    const auto empty = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("emptybin");
    ASSERT_TRUE (empty.createDirectory().wasOk());
    const ScopedPath path (empty.getFullPathName());

    auto& m = makeManager();
    m.openPresetFolder();

    // JUCE's theme query may be between its fork and its exec of gsettings, under another name,
    // for a moment: a child the opener left behind stays.
    EXPECT_TRUE (eventually ([] { return hasNoChildren(); }, 5000));
    EXPECT_FALSE (record.exists());
    EXPECT_EQ (shownMessage(), juce::String());
}

TEST_F (PresetFolderOpener, AFolderThatCannotBeMadeOpensNothing)
{
    const ScopedPath path (bin.getFullPathName());
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    home.getChildFile ("blocker").replaceWithText ("a file where a folder must be");

    MovablePresetManager m (processor);
    m.setPresetFolder (home.getChildFile ("blocker/presets"));
    m.openPresetFolder();

    juce::Thread::sleep (200);
    EXPECT_FALSE (record.exists());
    EXPECT_TRUE (hasNoChildren());
}

#endif
