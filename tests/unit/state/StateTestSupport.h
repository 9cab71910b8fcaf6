/*
 * Gives each test its own processor and moves its state between parameter values, a binary chunk
 * and parsed XML. Tests change and read the member processor through set and value, while the
 * static helpers take a processor or chunk as argument and so also serve further instances. A
 * typical path is set, save, change something, restore, then compare values or the parsed chunk.
 */
#pragma once

#include <gtest/gtest.h>

#include "plugin/CopperhazeProcessor.h"
#include "tests/common/MessageLoop.h"

namespace copperhaze::test
{

/** A processor that has handled its start-up messages, with small helpers for its state. */
class ProcessorStateFixture : public testing::Test
{
protected:
    void SetUp() override { runPendingMessages(); }

    // The id must name an existing parameter, since a reference can't stand for a missing one.
    static juce::RangedAudioParameter& parameter (cmn::PluginProcessor& p, const char* id)
    {
        auto* found = p.parameters.getParameter (id);
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    void set (const char* id, float normalised) { parameter (processor, id).setValueNotifyingHost (normalised); }
    float value (const char* id) { return parameter (processor, id).getValue(); }

    static juce::MemoryBlock save (cmn::PluginProcessor& p)
    {
        juce::MemoryBlock chunk;
        p.getStateInformation (chunk);
        return chunk;
    }

    static void restore (cmn::PluginProcessor& p, const juce::MemoryBlock& chunk)
    {
        p.setStateInformation (chunk.getData(), (int) chunk.getSize());
    }

    // The result is null when the chunk isn't in JUCE's format, so check it before use.
    static std::unique_ptr<juce::XmlElement> parse (const juce::MemoryBlock& chunk)
    {
        return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    }

    static juce::MemoryBlock chunkOf (const juce::XmlElement& state)
    {
        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (state, chunk);
        return chunk;
    }

    /** The chunk's text after the eight header bytes, up to its closing zero byte. */
    static std::string chunkText (const juce::MemoryBlock& chunk)
    {
        // Nine bytes are the header and the zero byte, so a chunk of 17 gives 8 characters. The
        // size check also keeps the unsigned subtraction from wrapping.
        return chunk.getSize() > 9 ? std::string (static_cast<const char*> (chunk.getData()) + 8, chunk.getSize() - 9)
                                   : std::string();
    }

    CopperhazeProcessor processor;
};

} // namespace copperhaze::test
