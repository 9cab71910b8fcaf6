#include <gtest/gtest.h>

#include "tests/host/PluginHost.h"

using namespace copperhaze::test;

class IdentityTest : public testing::TestWithParam<PluginFormat>
{};

TEST_P (IdentityTest, ReportsNameVendorVersionAndCategory)
{
    PluginHost host;
    auto descriptions = host.describe (GetParam());
    ASSERT_EQ (descriptions.size(), 1) << PluginHost::getBuiltPlugin (GetParam()).getFullPathName();

    const auto& d = *descriptions.getFirst();
    // JUCE's VST2 hosting names a plug-in after its file and shows the effect name as the
    // descriptive name; its version is the vendor version 0x20002 in four-part form.
    const bool vst3 = GetParam() == PluginFormat::vst3;
    EXPECT_EQ (vst3 ? d.name : d.descriptiveName, "Verkano-CopperhazeEx");
    EXPECT_EQ (d.manufacturerName, "Verkano");
    EXPECT_EQ (d.version, vst3 ? "2.0.2" : "2.0.2.0");
    EXPECT_EQ (d.category, vst3 ? "Fx" : "Effect");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

INSTANTIATE_TEST_SUITE_P (BothFormats, IdentityTest, testing::Values (PluginFormat::vst3, PluginFormat::vst2),
                          formatTestName);
