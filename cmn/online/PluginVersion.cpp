/*
 * Reads version texts in two ways: PluginVersion is lenient, dropping empty parts and leaving
 * missing ones at 0, while parseVersionTriple insists on three parts.
 */
#include "cmn/online/PluginVersion.h"

namespace cmn
{

PluginVersion::PluginVersion (const juce::String& text) : versionText (text)
{
    juce::StringArray tokens;
    tokens.addTokens (text, ",.", {});
    tokens.trim();
    // Later parts move up: "2..3" becomes major 2, minor 3, build 0, whereas parseVersionTriple
    // reads it as 2, 0, 3.
    tokens.removeEmptyStrings (true);

    if (tokens.size() >= 3)
        build = tokens[2].getIntValue();
    if (tokens.size() >= 2)
        minor = tokens[1].getIntValue();
    if (tokens.size() >= 1)
        major = tokens[0].getIntValue();
}

bool parseVersionTriple (const juce::String& text, VersionTriple& triple)
{
    // Empty parts are kept: "2..3" has three parts, "3.0" two.
    juce::StringArray parts;
    parts.addTokens (text, ".", {});

    if (text.isEmpty() || parts.size() != 3)
        return false;

    triple = { parts[0].getIntValue(), parts[1].getIntValue(), parts[2].getIntValue() };
    return true;
}

VersionTriple currentVersionTriple()
{
    const PluginVersion first (JucePlugin_VersionString), second (JucePlugin_VersionString), third (JucePlugin_VersionString);
    return { first.major, second.minor, third.build };
}

} // namespace cmn
