// The VST3 module seen through its raw factory, as a VST3 host scans it.
#include <gtest/gtest.h>

#include <cstring>

#include <pluginterfaces/base/ipluginbase.h>

#include "tests/host/PluginHost.h"
#include "tests/host/PluginIdentifiers.h"

using namespace copperhaze::test;

namespace
{
#if JUCE_WINDOWS
// The entry's name and signature depend on the platform: on Windows it takes no argument, in the
// other branch it takes the module's native handle, which SetUp passes in.
const char* const moduleEntryName = "InitDll";
const char* const moduleExitName = "ExitDll";
using ModuleEntry = bool (*)();
using ModuleExit = bool (*)();
#else
const char* const moduleEntryName = "ModuleEntry";
const char* const moduleExitName = "ModuleExit";
using ModuleEntry = bool (*) (void*);
using ModuleExit = bool (*)();
#endif

using GetFactory = Steinberg::IPluginFactory* (*) ();

/** Loads the module, enters it and takes its factory; the reverse on destruction. */
class Vst3FactoryTest : public testing::Test
{
protected:
    // The steps keep the order a host must keep: load, enter, then ask for the factory. A failed
    // ASSERT here makes GoogleTest skip the test body but still run TearDown, so the members have
    // to tell how far the set-up got.
    void SetUp() override
    {
        ASSERT_TRUE (library.open (PluginHost::getBuiltBinary (PluginFormat::vst3).getFullPathName()));

        auto entry = (ModuleEntry) library.getFunction (moduleEntryName);
        exitModule = (ModuleExit) library.getFunction (moduleExitName);
        auto getFactory = (GetFactory) library.getFunction ("GetPluginFactory");
        ASSERT_TRUE (entry != nullptr && exitModule != nullptr && getFactory != nullptr);

#if JUCE_WINDOWS
        ASSERT_TRUE (entry());
#else
        ASSERT_TRUE (entry (library.getNativeHandle()));
#endif
        // Set only after the entry has returned true, so that TearDown does not call the exit of a
        // module that refused to start.
        entered = true;

        factory = getFactory();
        ASSERT_NE (factory, nullptr);

        // A successful queryInterface hands out a reference of its own, so factory2 needs its own
        // release besides the one for factory, even if both point to the same object.
        void* queried = nullptr;
        ASSERT_EQ (factory->queryInterface (Steinberg::IPluginFactory2_iid, &queried), Steinberg::kResultOk);
        factory2 = static_cast<Steinberg::IPluginFactory2*> (queried);
    }

    void TearDown() override
    {
        // Both references go before exitModule, because the factory's code and data live in the
        // module. The library is closed later still, when its member is destroyed. The null checks
        // cover a SetUp that stopped half-way.
        if (factory2 != nullptr)
            factory2->release();
        if (factory != nullptr)
            factory->release();
        if (entered)
            exitModule();
    }

    juce::DynamicLibrary library;
    ModuleExit exitModule = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::IPluginFactory2* factory2 = nullptr;
};
}

TEST_F (Vst3FactoryTest, FactoryNamesTheMakerAndIsUnicode)
{
    Steinberg::PFactoryInfo info;
    ASSERT_EQ (factory->getFactoryInfo (&info), Steinberg::kResultOk);

    EXPECT_STREQ (info.vendor, "Verkano");
    EXPECT_STREQ (info.url, "https://www.verkano.com");
    EXPECT_STREQ (info.email, "support@verkano.com");
    EXPECT_NE (info.flags & Steinberg::PFactoryInfo::kUnicode, 0);
}

TEST_F (Vst3FactoryTest, ComponentAndControllerClassesWithIdsDerivedFromTheVst2Id)
{
    // JUCE 7.0.5 registers the component and the controller; a separate compatibility class
    // came with later JUCE versions.
    ASSERT_EQ (factory->countClasses(), 2);

    // Indexed by class number, so the order of registration is tested too: the component at 0, the
    // controller at 1.
    const struct
    {
        const char* category;
        bool controller;
    } expected[] = {
        { "Audio Module Class", false },
        { "Component Controller Class", true },
    };

    for (int i = 0; i < 2; ++i)
    {
        Steinberg::PClassInfo2 info;
        ASSERT_EQ (factory2->getClassInfo2 (i, &info), Steinberg::kResultOk);
        SCOPED_TRACE (info.category);

        EXPECT_STREQ (info.category, expected[i].category);
        EXPECT_STREQ (info.name, "Verkano-CopperhazeEx");
        EXPECT_STREQ (info.vendor, "Verkano");
        EXPECT_STREQ (info.version, "2.0.2");
        EXPECT_STREQ (info.subCategories, "Fx");
        EXPECT_EQ (info.cardinality, (Steinberg::int32) Steinberg::PClassInfo::kManyInstances);
        EXPECT_TRUE (juce::String (info.sdkVersion).startsWith ("VST 3.")) << info.sdkVersion;

        const auto id = expectedClassId (expected[i].controller);
        // A class id is 16 raw bytes that may include zeros, so it is compared with memcmp rather
        // than as a string, which would stop at the first zero.
        EXPECT_EQ (0, std::memcmp (info.cid, id.data(), 16));

        // The plain class info agrees.
        Steinberg::PClassInfo plain;
        ASSERT_EQ (factory->getClassInfo (i, &plain), Steinberg::kResultOk);
        EXPECT_EQ (0, std::memcmp (plain.cid, id.data(), 16));
        EXPECT_STREQ (plain.name, "Verkano-CopperhazeEx");
    }
}

// Here the libraries are only loaded and no entry is called, so the test needs neither the fixture
// nor a working factory. Each library must export its own format's entry and must not export the
// other's.
TEST (PluginEntryPoints, BothLibrariesExportTheirEntries)
{
    juce::DynamicLibrary vst3;
    ASSERT_TRUE (vst3.open (PluginHost::getBuiltBinary (PluginFormat::vst3).getFullPathName()));
    EXPECT_NE (vst3.getFunction ("GetPluginFactory"), nullptr);
    EXPECT_NE (vst3.getFunction (moduleEntryName), nullptr);
    EXPECT_NE (vst3.getFunction (moduleExitName), nullptr);
    EXPECT_EQ (vst3.getFunction ("VSTPluginMain"), nullptr);

    juce::DynamicLibrary vst2;
    ASSERT_TRUE (vst2.open (PluginHost::getBuiltBinary (PluginFormat::vst2).getFullPathName()));
    EXPECT_NE (vst2.getFunction ("VSTPluginMain"), nullptr);
    EXPECT_EQ (vst2.getFunction ("GetPluginFactory"), nullptr);
}
