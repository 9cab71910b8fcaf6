// What the built libraries export on Linux: their format's entry points and
// nothing else, so that a host loading two plug-ins built on the same libraries
// (JUCE, NanoVG, fontstash) never binds one plug-in's calls to the other's
// code.
#include <gtest/gtest.h>

#include "tests/host/PluginHost.h"

#if JUCE_LINUX

using namespace copperhaze::test;

namespace
{
/** The names of the defined dynamic symbols, as nm lists them. */
juce::StringArray listExportedSymbols (const juce::File& binary)
{
    juce::ChildProcess nm;

    if (! nm.start (juce::StringArray { "nm", "-D", "--defined-only",
                                        binary.getFullPathName() }))
    {
        ADD_FAILURE() << "nm could not be started";
        return {};
    }

    const auto output = nm.readAllProcessOutput();
    EXPECT_EQ (nm.getExitCode(), 0u) << output;

    // Each line: value, type, name.
    juce::StringArray names;

    for (const auto& line : juce::StringArray::fromLines (output))
    {
        const auto fields = juce::StringArray::fromTokens (line, " ", {});

        if (fields.size() >= 3)
            names.add (fields[fields.size() - 1]);
    }

    names.sort (false);
    return names;
}
} // namespace

TEST (ExportedSymbols, TheVst3ModuleExportsOnlyItsEntryPoints)
{
    EXPECT_EQ (listExportedSymbols (PluginHost::getBuiltBinary (PluginFormat::vst3))
                   .joinIntoString (" "),
               "GetPluginFactory ModuleEntry ModuleExit");
}

TEST (ExportedSymbols, TheVst2LibraryExportsOnlyItsEntryPoints)
{
    // "main" is the name older Linux hosts look up.
    EXPECT_EQ (listExportedSymbols (PluginHost::getBuiltBinary (PluginFormat::vst2))
                   .joinIntoString (" "),
               "VSTPluginMain main");
}

#endif
