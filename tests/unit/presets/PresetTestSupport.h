/*
 * Gives each preset test a fresh processor and an empty folder, with helpers to write preset files
 * and to search the resulting tree. A test writes its files first, then builds a manager on the
 * processor and looks up elements by file. The pointers the helpers return point into the tree and
 * are valid only as long as it is.
 */
#pragma once

#include <gtest/gtest.h>

#include "cmn/ui/PluginPresetManager.h"
#include "cmn/core/PresetFiles.h"
#include "plugin/CopperhazeProcessor.h"
#include "tests/common/EmptyPresetFolder.h"
#include "tests/common/MessageLoop.h"
#include "tests/common/PresetListWait.h"

namespace copperhaze::test
{

/** An empty preset folder under the test's own home, and a processor to own the presets. */
class PresetFolderFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // Delivers messages left by an earlier test before this one starts.
        runPendingMessages();
        ASSERT_NO_FATAL_FAILURE (makeEmptyPresetFolder (folder));
    }

    juce::File write (const juce::String& relativePath, const juce::String& text)
    {
        auto file = folder.getChildFile (relativePath);
        // EXPECT, because gtest's ASSERT macros need a function returning void.
        EXPECT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    /** A preset file as this system writes it, with the given attributes after the tag. */
    juce::File writePreset (const juce::String& relativePath, const juce::String& attributes = "drive=\"0.25\"")
    {
        return write (relativePath, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Verkano-CopperhazeEx " + attributes + "/>\r\n");
    }

    static juce::StringArray tagsOf (const juce::XmlElement& parent)
    {
        juce::StringArray tags;
        for (auto* child : parent.getChildIterator())
            tags.add (child->getTagName());
        return tags;
    }

    /** Every preset element of the tree, depth first. */
    static std::vector<const juce::XmlElement*> presetsOf (const juce::XmlElement& parent)
    {
        std::vector<const juce::XmlElement*> presets;

        for (auto* child : parent.getChildIterator())
        {
            // A uid marks a preset, whose children are not searched; other elements count as
            // folders.
            if (child->hasAttribute ("uid"))
                presets.push_back (child);
            else
                for (auto* p : presetsOf (*child))
                    presets.push_back (p);
        }

        return presets;
    }

    static const juce::XmlElement* findByFile (const juce::XmlElement& tree, const juce::File& file)
    {
        // Compares the full path as exact text, so case matters.
        for (auto* p : presetsOf (tree))
            if (p->getStringAttribute ("preset_file") == file.getFullPathName())
                return p;

        return nullptr;
    }

    CopperhazeProcessor processor;
    juce::File folder;
};

} // namespace copperhaze::test
