// The built plug-ins' editors in a host's window, as a DAW shows them: opened while audio runs,
// left to draw for a while, closed, and opened once more. Under Wine this is the Windows
// plug-in's OpenGL editor inside a Windows host.
#include <gtest/gtest.h>

#include "tests/host/PluginHost.h"

using namespace copperhaze::test;

namespace
{
class EditorWindowTest : public testing::TestWithParam<PluginFormat>
{
protected:
    PluginHost host;
};
}

TEST_P (EditorWindowTest, OpensInAHostWindowRunsWhileAudioFlowsAndClosesTwice)
{
    auto plugin = host.loadPrepared (GetParam(), sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    const auto noise = makeNoise (blockSize * 8, 0.5f, 7);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE ("opening " + std::to_string (round + 1));

        juce::Component window;
        window.setOpaque (true);
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_GT (editor->getWidth(), 0);
        EXPECT_GT (editor->getHeight(), 0);

        window.setBounds (editor->getLocalBounds().withPosition (30, 30));
        window.addAndMakeVisible (*editor);
        window.addToDesktop (0);
        window.setVisible (true);
        ASSERT_TRUE (eventually ([&] { return editor->isShowing(); }));

        // Audio keeps flowing while the editor is up (its analysers are fed), and the editor
        // has time to start its OpenGL context and draw.
        for (int i = 0; i < 10; ++i)
        {
            const auto out = processInBlocks (*plugin, noise, blockSize);
            EXPECT_EQ (out.getNumSamples(), noise.getNumSamples());
            pumpMessages (100);
        }

        EXPECT_EQ (plugin->getActiveEditor(), editor.get());
        editor.reset();
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
        pumpMessages (200);
    }

    const auto after = processInBlocks (*plugin, noise, blockSize);
    EXPECT_EQ (after.getNumSamples(), noise.getNumSamples());
}

INSTANTIATE_TEST_SUITE_P (BothFormats, EditorWindowTest, testing::Values (PluginFormat::vst3, PluginFormat::vst2),
                          formatTestName);
