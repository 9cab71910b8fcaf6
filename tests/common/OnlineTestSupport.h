#pragma once

// What the online tests share: environment overrides for one test, and a fake xdg-open first on
// PATH that records the arguments of every start. Linux only.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace copperhaze::test
{

/** Sets (or, with an empty value, removes) an environment variable for the object's life. */
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (const char* nameToUse, const juce::String& value) : name (nameToUse)
    {
        if (const auto* old = std::getenv (name))
        {
            hadValue = true;
            previous = old;
        }

        set (name, value.isEmpty() ? nullptr : value.toRawUTF8());
    }

    ~ScopedEnvironmentVariable() { set (name, hadValue ? previous.c_str() : nullptr); }

private:
    /** A null value removes the variable. */
    static void set (const char* variable, const char* value)
    {
#if JUCE_WINDOWS
        _putenv_s (variable, value != nullptr ? value : "");
#else
        if (value != nullptr)
            ::setenv (variable, value, 1);
        else
            ::unsetenv (variable);
#endif
    }

    const char* name;
    bool hadValue = false;
    std::string previous;
};

/** A folder of HOME with an xdg-open that appends its argument count and each argument, one a
    line, to a record file, put first on PATH for the object's life. */
class FakeOpener
{
public:
    FakeOpener()
        : bin (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("fake-opener-bin")),
          record (bin.getSiblingFile ("fake-opener-record")),
          path ("PATH", bin.getFullPathName() + ":/usr/bin:/bin")
    {
        bin.createDirectory();
        record.deleteFile();
        const auto script = bin.getChildFile ("xdg-open");
        script.replaceWithText ("#!/bin/sh\n{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >> '" + record.getFullPathName() + "'\n",
                                false, false, "\n");
        script.setExecutePermission (true);
    }

    /** Every line recorded so far: for each start its argument count, then its arguments. */
    juce::StringArray getRecord() const
    {
        juce::StringArray lines;
        lines.addLines (record.loadFileAsString());
        lines.removeEmptyStrings (false);
        return lines;
    }

    /** Replaces the opener by one whose start fails after fork (its interpreter is missing). */
    void breakOpener() const
    {
        bin.getChildFile ("xdg-open").replaceWithText ("#!/nonexistent/interpreter\n", false, false, "\n");
    }

    const juce::File bin, record;

private:
    ScopedEnvironmentVariable path;
};

} // namespace copperhaze::test
