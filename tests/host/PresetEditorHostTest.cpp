// Presets through the built VST3 and VST2, as a DAW runs them: the toolbar's buttons clicked
// with real pointer input in the host's window move the current preset, the host's state chunk
// carries the preset's uid, and an instance restored from that chunk opens on the same preset.
// (The suite's name holds "EditorHost": it runs on the private display the editor tests start.)
#include <gtest/gtest.h>

#include "tests/host/PluginHost.h"

#if JUCE_LINUX

#include "tests/host/XTestInput.h"

using namespace copperhaze::test;

namespace
{
// Written out here, not read from the plug-in.
const juce::String defaultUid = "{3F478F81-60F0-B47F-43B7-85C44D22C7E4}";
const juce::String mineUid = "{6D696E65-0000-4000-8000-000000000001}";

/** Where the plug-in keeps its presets for this HOME: the documents folder's
    Verkano/Plugin_Presets/Verkano-CopperhazeEx. */
juce::File presetFolder()
{
    auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    if (! documents.isDirectory())
        documents = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Documents");

    return documents.getChildFile ("Verkano/Plugin_Presets/Verkano-CopperhazeEx");
}

/** The toolbar at the editor's default width of 1024: h = 26, the combo box at 382 ... 642,
    Next 30 px right of it after a 4 px gap. */
const juce::Point<int> nextButtonCentre { 382 + 260 + 4 + 15, 15 };

class PresetEditorHostTest : public testing::TestWithParam<PluginFormat>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (input.isAvailable()) << "no X display with XTest";

        // One user preset besides the built-in default: items 1 (default) and 2 (Mine).
        auto folder = presetFolder();
        folder.deleteRecursively();
        ASSERT_TRUE (folder.getChildFile ("User").createDirectory());
        juce::XmlElement mine ("Verkano-CopperhazeEx");
        mine.setAttribute ("drive", 0.6);
        mine.setAttribute ("uid", mineUid);
        mine.setAttribute ("preset_name", "Mine");
        mine.setAttribute ("is_user", "1");
        ASSERT_TRUE (mine.writeTo (folder.getChildFile ("User/Mine.cz_preset")));

        plugin = host.loadPrepared (GetParam(), 48000.0, 512);
        ASSERT_NE (plugin, nullptr);
    }

    void TearDown() override
    {
        window.reset();
        plugin.reset();
        presetFolder().deleteRecursively();
    }

    /** Opens the instance's editor in a host window and waits until its window shows. */
    void openEditor (juce::AudioPluginInstance& instance)
    {
        window = std::make_unique<EditorWindow> (instance, juce::Point<int> (40, 60));
        ASSERT_NE (window->getEditor(), nullptr);
        ASSERT_TRUE (eventually ([this] { return pluginWindow().id != 0; }, 10000));
        pumpMessages (300);
    }

    /** The plug-in's own X window inside the host's window, found by the editor's size. */
    XTestInput::Window pluginWindow() const
    {
        auto* editor = window->getEditor();

        for (auto& candidate : input.getDescendants (window->getNativeWindow()))
            if (candidate.mapped && candidate.screenBounds.getWidth() == editor->getWidth() && candidate.screenBounds.getHeight() == editor->getHeight())
                return candidate;

        return {};
    }

    void clickInEditor (juce::Point<int> editorPosition)
    {
        input.click (pluginWindow().screenBounds.getPosition() + editorPosition);
        pumpMessages (100);
        input.moveTo ({ 1590, 1190 });
    }

    juce::String storedPresetUid (juce::AudioPluginInstance& instance) const
    {
        auto state = getProcessorState (instance, GetParam());
        auto* side = state != nullptr ? state->getChildByName ("otherState") : nullptr;
        return side != nullptr ? side->getStringAttribute ("preset_uid") : juce::String ("(no state)");
    }

    float drive (juce::AudioPluginInstance& instance) const
    {
        auto* parameter = findParameter (instance, "Drive");
        return parameter != nullptr ? parameter->getValue() : -1.0f;
    }

    PluginHost host;
    XTestInput input;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<EditorWindow> window;
};
}

TEST_P (PresetEditorHostTest, NextClickedLoadsTheUserPresetAndTheHostsChunkCarriesItsUidIntoANewInstance)
{
    openEditor (*plugin);
    EXPECT_EQ (storedPresetUid (*plugin), defaultUid);

    // Next: from the default preset to Mine.
    // A click the freshly embedded window lets pass is repeated, as a user would: once Mine is
    // current, Next has nowhere further to go.
    bool moved = false;

    for (int attempt = 0; attempt < 3 && ! moved; ++attempt)
    {
        clickInEditor (nextButtonCentre);
        moved = eventually ([&] { return storedPresetUid (*plugin) == mineUid; }, 3000);
    }

    ASSERT_TRUE (moved) << storedPresetUid (*plugin).toStdString();
    EXPECT_NEAR (drive (*plugin), 0.6f, 1.0e-4f);

    // Next again: Mine is the last preset, nothing moves.
    clickInEditor (nextButtonCentre);
    pumpMessages (300);
    EXPECT_EQ (storedPresetUid (*plugin), mineUid);

    // The project saved and reopened in a new instance: the same preset and values.
    const auto saved = getHostState (*plugin);
    window.reset();
    auto reopened = host.loadPrepared (GetParam(), 48000.0, 512);
    ASSERT_NE (reopened, nullptr);
    setHostState (*reopened, saved);
    pumpMessages (200);
    EXPECT_EQ (storedPresetUid (*reopened), mineUid);
    EXPECT_NEAR (drive (*reopened), 0.6f, 1.0e-4f);

    window.reset();
}

INSTANTIATE_TEST_SUITE_P (Formats, PresetEditorHostTest, testing::Values (PluginFormat::vst3, PluginFormat::vst2),
                          formatTestName);

#endif
