/*
 * Checks the name, place, format and lifetime of the plugin's configuration file, and the form of
 * a preset identifier. The tests that create processors share the real file under the user's
 * application-data folder, so those that depend on its content delete it first, and they must not
 * run at the same time. A processor writes its changes when it is destroyed; inner scopes
 * therefore end one processor before the file is checked or another opens it.
 */
#include <gtest/gtest.h>

#include "cmn/core/PluginConfig.h"
#include "cmn/core/PresetFiles.h"
#include "plugin/CopperhazeProcessor.h"

namespace
{
/** Where the configuration file of this product belongs: the maker folder under the user's
    application-data folder. */
juce::File expectedConfigFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Verkano")
        .getChildFile ("Verkano-CopperhazeEx_plugin.cfg");
}
}

TEST (PluginConfig, SafeFileNameRemovesUnsafeCharactersAndTurnsBlanksIntoUnderscores)
{
    EXPECT_EQ (cmn::makeSafeFileName ("My Plug: a/b c?"), "My_Plug_ab_c");
    EXPECT_EQ (cmn::makeSafeFileName ("\"#@,;:<>*^|?\\/"), "");
    EXPECT_EQ (cmn::makeSafeFileName ("Verkano-CopperhazeEx"), "Verkano-CopperhazeEx");
    // Blanks are replaced one for one and not trimmed, so two leading blanks give two underscores.
    EXPECT_EQ (cmn::makeSafeFileName ("  a.b-c_d (e) [f] {g} !$%&'+=~`"), "__a.b-c_d_(e)_[f]_{g}_!$%&'+=~`");
}

TEST (PluginConfig, OptionsPlaceTheFileInTheMakerFolder)
{
    // The suffix goes in without a dot here and with one further down; both must give a single
    // dot.
    const auto options = cmn::makePluginConfigOptions ("_plugin", "cfg");
    EXPECT_EQ (options.applicationName, "Verkano-CopperhazeEx_plugin");
    EXPECT_EQ (options.filenameSuffix, ".cfg");
    EXPECT_TRUE (options.folderName.endsWith ("Verkano"));
    EXPECT_EQ (options.osxLibrarySubFolder, "Application Support");
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_FALSE (options.commonToAllUsers);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_FALSE (options.doNotSave);
    // Without a process lock, JUCE does not guard the file against other processes using it.
    EXPECT_EQ (options.processLock, nullptr);
    EXPECT_EQ (cmn::makePluginConfigOptions ("_plugin", ".cfg").filenameSuffix, ".cfg");
    EXPECT_EQ (options.getDefaultFile(), expectedConfigFile());
}

TEST (PluginConfig, TheProcessorKeepsItsConfigurationInTheMakerFolderAsXml)
{
    const auto file = expectedConfigFile();
    file.deleteFile();

    {
        CopperhazeProcessor processor;
        auto* config = processor.getConfigFile();
        ASSERT_NE (config, nullptr);
        EXPECT_EQ (config->getFile(), file);

        config->setValue ("pb", "1234");
    }

    // Saved when the processor goes, not only after the 3 s delay.
    ASSERT_TRUE (file.existsAsFile());
    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");

    // A new object with no memory of the first, so the value can have come only from disk.
    CopperhazeProcessor reopened;
    EXPECT_EQ (reopened.getConfigFile()->getValue ("pb"), "1234");
}

TEST (PluginConfig, TwoProcessorsShareTheFileThroughTheirOwnObjects)
{
    const auto file = expectedConfigFile();
    file.deleteFile();

    // Held by pointer so that it can be destroyed, and thereby saved, while second is still alive.
    auto first = std::make_unique<CopperhazeProcessor>();
    CopperhazeProcessor second;

    ASSERT_NE (first->getConfigFile(), second.getConfigFile());
    EXPECT_EQ (first->getConfigFile()->getFile(), second.getConfigFile()->getFile());

    first->getConfigFile()->setValue ("lsdid", "7");
    // Each object works on its own copy in memory; second sees the new value only after the save
    // and its own reload().
    EXPECT_FALSE (second.getConfigFile()->containsKey ("lsdid"));

    first.reset();
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (second.getConfigFile()->reload());
    EXPECT_EQ (second.getConfigFile()->getValue ("lsdid"), "7");
}

TEST (PluginConfig, ARemovedValueStaysRemoved)
{
    // Through the real file: a value saved by one processor, then removed by the next.
    const auto file = expectedConfigFile();
    file.deleteFile();

    {
        CopperhazeProcessor processor;
        processor.getConfigFile()->setValue ("lsdid", "7");
        processor.getConfigFile()->setValue ("pb", "1234");
    }

    ASSERT_TRUE (file.existsAsFile());

    {
        CopperhazeProcessor processor;
        auto* config = processor.getConfigFile();
        ASSERT_EQ (config->getValue ("lsdid"), "7");

        config->removeValue ("lsdid");
        EXPECT_FALSE (config->containsKey ("lsdid"));
        EXPECT_EQ (config->getValue ("lsdid"), "");
        // JUCE looks in the fallback set when a key is missing, so getting the default also shows
        // that no fallback value stands in for the removed one.
        EXPECT_EQ (config->getValue ("lsdid", "none"), "none");
        EXPECT_EQ (config->getIntValue ("lsdid", -1), -1);
        EXPECT_EQ (config->getValue ("pb"), "1234");
    }

    CopperhazeProcessor reopened;
    EXPECT_EQ (reopened.getConfigFile()->getValue ("lsdid", "none"), "none");
    EXPECT_EQ (reopened.getConfigFile()->getValue ("pb"), "1234");
}

// Were the fallback the same file, a value removed from the configuration could still be found
// through it.
TEST (PluginConfig, TheAllUsersFallbackIsAFileOfItsOwnOrNone)
{
    CopperhazeProcessor processor;
    auto* config = processor.getConfigFile();
    ASSERT_NE (config, nullptr);

    // Null when there is no fallback or when it is not a file-based set.
    auto* fallback = dynamic_cast<juce::PropertiesFile*> (config->getFallbackPropertySet());

#if JUCE_WINDOWS
    // Windows has an all-users application-data folder: the file there is the fallback.
    ASSERT_NE (fallback, nullptr);
#endif

    if (fallback != nullptr)
        EXPECT_NE (fallback->getFile(), config->getFile());
}

TEST (PluginConfig, AnUntouchedConfigurationWritesNoFile)
{
    const auto file = expectedConfigFile();
    file.deleteFile();

    {
        // Created and destroyed without a setValue(), so there is no change to save.
        CopperhazeProcessor processor;
    }

    EXPECT_FALSE (file.exists());
}

TEST (PresetFiles, UidIsTheSaltedMd5InBracedUpperCaseGuidForm)
{
    // MD5 ("abc_keytwist"), computed independently.
    const auto uid = cmn::makePresetUid ("abc");
    // 32 hexadecimal digits, four hyphens and two braces.
    ASSERT_EQ (uid.length(), 38);
    EXPECT_TRUE (uid.startsWith ("{") && uid.endsWith ("}"));
    EXPECT_EQ (uid, "{7D7EB16E-6AA2-F57A-F221-C37CBF38BEDC}");
}
