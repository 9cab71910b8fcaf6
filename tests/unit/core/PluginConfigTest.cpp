#include <gtest/gtest.h>

#include "cmn/core/PluginConfig.h"
#include "cmn/core/PresetFiles.h"

TEST (PluginConfig, SafeFileNameRemovesUnsafeCharactersAndTurnsBlanksIntoUnderscores)
{
    EXPECT_EQ (cmn::makeSafeFileName ("My Plug: a/b c?"), "My_Plug_ab_c");
    EXPECT_EQ (cmn::makeSafeFileName ("\"#@,;:<>*^|?\\/"), "");
    EXPECT_EQ (cmn::makeSafeFileName ("Verkano-CopperhazeEx"), "Verkano-CopperhazeEx");
}

TEST (PluginConfig, OptionsPlaceTheFileInTheMakerFolder)
{
    const auto options = cmn::makePluginConfigOptions ("_plugin", "cfg");
    EXPECT_EQ (options.applicationName, "Verkano-CopperhazeEx_plugin");
    EXPECT_EQ (options.filenameSuffix, ".cfg");
    EXPECT_EQ (options.folderName, "Verkano");
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_FALSE (options.commonToAllUsers);
    EXPECT_EQ (cmn::makePluginConfigOptions ("_plugin", ".cfg").filenameSuffix, ".cfg");
}

TEST (PresetFiles, UidIsTheSaltedMd5InBracedUpperCaseGuidForm)
{
    // MD5 ("abc_keytwist"), computed independently.
    const auto uid = cmn::makePresetUid ("abc");
    ASSERT_EQ (uid.length(), 38);
    EXPECT_TRUE (uid.startsWith ("{") && uid.endsWith ("}"));
    EXPECT_EQ (uid, "{7D7EB16E-6AA2-F57A-F221-C37CBF38BEDC}");
}
