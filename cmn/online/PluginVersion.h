#pragma once

#include <juce_core/juce_core.h>

namespace cmn
{

/** The version records of this build: names and the version parsed from its text. */
class PluginVersion
{
public:
    explicit PluginVersion (const juce::String& versionText);
    virtual ~PluginVersion() = default;

    juce::String makerName { "Verkano" };
    juce::String productName { "Copperhaze" };
    juce::String shortName { "Copperhaze" };
    juce::String notice { "Copyright (C) 2026 Verkano" };
    juce::String fullName { "Copperhaze" };
    juce::String versionText;
    int major = 0, minor = 0, build = 0;
    juce::String extra;
};

/** Major, minor and build, compared in that order. */
struct VersionTriple
{
    int major = 0, minor = 0, build = 0;

    auto asTuple() const noexcept { return std::make_tuple (major, minor, build); }
    bool operator<(const VersionTriple& other) const noexcept { return asTuple() < other.asTuple(); }
    bool operator> (const VersionTriple& other) const noexcept { return other < *this; }
    bool operator== (const VersionTriple& other) const noexcept { return asTuple() == other.asTuple(); }
    bool operator!= (const VersionTriple& other) const noexcept { return ! (*this == other); }
};

/** True and triple filled when text has exactly three "."-separated parts; triple untouched
    otherwise. Each part reads as JUCE's getIntValue does. */
bool parseVersionTriple (const juce::String& text, VersionTriple& triple);

/** The version of this build. */
VersionTriple currentVersionTriple();

} // namespace cmn
