// The VST2 library seen through its raw entry point, with a minimal host callback, as a VST2
// host that does not use JUCE would see it.
#include <gtest/gtest.h>

#include <cstring>

#include <pluginterfaces/vst2.x/aeffectx.h>

#include "tests/common/BypassTexts.h"
#include "tests/host/PluginHost.h"
#include "tests/host/PluginIdentifiers.h"

using namespace copperhaze::test;

namespace
{
// The first character goes into the highest byte, so "Vkcz" gives 0x566B637A. Going through
// uint8_t keeps a character above 127 from spreading its sign bit over the others.
int32_t fourCC (const char* text)
{
    return (int32_t) (((uint32_t) (uint8_t) text[0] << 24) | ((uint32_t) (uint8_t) text[1] << 16) | ((uint32_t) (uint8_t) text[2] << 8) | (uint32_t) (uint8_t) text[3]);
}

// What the stub host answers to audioMasterVersion.
t_fstPtrInt hostVersion = 2400;

// A plain function pointer carries no state, so the version comes from the global hostVersion.
// Every other request gets 0.
t_fstPtrInt stubHostCallback (AEffect*, int opcode, int, t_fstPtrInt, void* const, float)
{
    return opcode == audioMasterVersion ? hostVersion : 0;
}

using EntryPoint = AEffect* (*) (audioMasterCallback);

class Vst2EntryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A global outlives the test, and one test sets it to 0.
        hostVersion = 2400;
        ASSERT_TRUE (library.open (PluginHost::getBuiltBinary (PluginFormat::vst2).getFullPathName()));
        entryPoint = (EntryPoint) library.getFunction ("VSTPluginMain");
        ASSERT_NE (entryPoint, nullptr);
    }

    void TearDown() override
    {
        // effClose has to come while the library is still loaded; the member that holds the
        // library is destroyed after TearDown(). effect is null when open() wasn't called or got
        // no effect.
        if (effect != nullptr)
            dispatch (effClose);
    }

    // hostVersion must be set before this call, since the entry point may ask for it and answer
    // with null. No effOpen is sent then.
    AEffect* open()
    {
        effect = entryPoint (stubHostCallback);

        if (effect != nullptr)
            dispatch (effOpen);

        return effect;
    }

    // Needs an effect: call open() and check its result first.
    t_fstPtrInt dispatch (int opcode, int index = 0, t_fstPtrInt value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher (effect, opcode, index, value, ptr, opt);
    }

    juce::String text (int opcode, int index = 0)
    {
        char buffer[256] = {};
        dispatch (opcode, index, 0, buffer);
        return juce::String::fromUTF8 (buffer);
    }

    juce::DynamicLibrary library;
    EntryPoint entryPoint = nullptr;
    AEffect* effect = nullptr;
};
}

TEST_F (Vst2EntryTest, EffectRecordCarriesTheIdentity)
{
    ASSERT_NE (open(), nullptr);

    EXPECT_EQ (effect->magic, fourCC ("VstP"));
    EXPECT_EQ (effect->uniqueID, 0x566B637A);
    EXPECT_EQ (effect->uniqueID, fourCC ("Vkcz"));
    EXPECT_EQ (effect->version, 0x20002);
    EXPECT_EQ (effect->numParams, 7);
    EXPECT_EQ (effect->numPrograms, 1);
    EXPECT_EQ (effect->numInputs, 2);
    EXPECT_EQ (effect->numOutputs, 2);
    EXPECT_NE (effect->processReplacing, nullptr);
}

TEST_F (Vst2EntryTest, FlagsReplacingProgramChunksAndNoSoundInStop)
{
    ASSERT_NE (open(), nullptr);

    const auto flags = (int64_t) effect->flags;
    EXPECT_NE (flags & effFlagsCanReplacing, 0);
    EXPECT_NE (flags & effFlagsProgramChunks, 0);
    EXPECT_NE (flags & effFlagsNoSoundInStop, 0); // no tail
    EXPECT_EQ (flags & effFlagsCanDoubleReplacing, 0);
    EXPECT_EQ (flags & effFlagsIsSynth, 0);

    EXPECT_NE (flags & effFlagsHasEditor, 0);
}

TEST_F (Vst2EntryTest, DispatcherReportsNamesCategoryAndVersion)
{
    ASSERT_NE (open(), nullptr);

    EXPECT_EQ (dispatch (effGetPlugCategory), kPlugCategEffect);
    EXPECT_EQ (text (effGetEffectName), "Verkano-CopperhazeEx");
    EXPECT_EQ (text (effGetProductString), "Verkano-CopperhazeEx");
    EXPECT_EQ (text (effGetVendorString), "Verkano");
    EXPECT_EQ (dispatch (effGetVendorVersion), 0x20002);
    EXPECT_EQ (dispatch (effGetVstVersion), 2400);
    EXPECT_EQ (dispatch (effGetProgram), 0);
}

TEST_F (Vst2EntryTest, ParametersByIndexInTheirOrder)
{
    ASSERT_NE (open(), nullptr);

    const char* names[] = { "Input", "Bypass", "Output", "Warmth", "Drive", "ExtraHeat", "Level" };

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (text (effGetParamName, i), names[i]) << i;

    // exp (-0.3) is about 0.7408, a computed value and hence compared with a tolerance; the 0 and
    // 0.25 below are exact in a float.
    EXPECT_NEAR (effect->getParameter (effect, 0), std::exp (-0.3f), 1.0e-6f);
    EXPECT_EQ (effect->getParameter (effect, 1), 0.0f);
    EXPECT_EQ (text (effGetParamDisplay, 1), "Off");
    // The display is the value times 100 with a bare point: 0.5 reads "50.", and 0.25 further down
    // "25.".
    EXPECT_EQ (text (effGetParamDisplay, 6), "50.");
    EXPECT_EQ (text (effGetParamLabel, 6), "Level");

    effect->setParameter (effect, 4, 0.25f);
    EXPECT_EQ (effect->getParameter (effect, 4), 0.25f);
    EXPECT_EQ (text (effGetParamDisplay, 4), "25.");
}

TEST_F (Vst2EntryTest, BypassTextParsesOnlyOnAndOn)
{
    ASSERT_NE (open(), nullptr);

    for (const auto& c : bypassTexts())
    {
        char text[16] = {};
        // At most 15 characters are copied, so the last byte stays zero. The array hides the
        // fixture's text() inside this loop.
        std::strncpy (text, c.text, sizeof (text) - 1);
        dispatch (effString2Parameter, 1, 0, text);
        EXPECT_EQ (effect->getParameter (effect, 1), c.value) << c.text;
    }
}

TEST_F (Vst2EntryTest, VendorSpecificFuidRequestGivesTheVst3ComponentId)
{
    ASSERT_NE (open(), nullptr);

    const auto expected = expectedClassId (false);

    // The selector goes in as index and "FUID" as value; the plug-in is to write 16 bytes to ptr
    // and return 1.
    for (const char* selector : { "stCA", "stCa" })
    {
        // Cleared for each selector, so the second cannot pass on the bytes of the first.
        uint8_t fuid[16] = {};
        EXPECT_EQ (dispatch (effVendorSpecific, fourCC (selector), fourCC ("FUID"), fuid), 1) << selector;
        EXPECT_EQ (0, std::memcmp (fuid, expected.data(), 16)) << selector;
    }
}

TEST_F (Vst2EntryTest, NoEffectForAHostThatReportsVersionZero)
{
    // Set before open(), so that the callback already answers 0 there; effect stays null and
    // TearDown() sends nothing.
    hostVersion = 0;
    EXPECT_EQ (open(), nullptr);
}

TEST_F (Vst2EntryTest, ProcessesReplacingInPlaceOfTheHostsBuffers)
{
    ASSERT_NE (open(), nullptr);

    // Rate and block size are announced while the effect is still off; effMainsChanged with 1 then
    // switches it on for processing.
    dispatch (effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch (effSetBlockSize, 0, 256);
    dispatch (effMainsChanged, 0, 1);

    // Bypassed and at rest, the output is the input (both gains at 0 dB).
    effect->setParameter (effect, 1, 1.0f);

    // 9 lies outside both inputs, which stay within -0.5 to 0.5, so samples that were never
    // written fail. Left and right differ, so swapped channels fail too.
    std::vector<float> inL (256), inR (256), outL (256, 9.0f), outR (256, 9.0f);
    for (int i = 0; i < 256; ++i)
    {
        inL[(size_t) i] = 0.5f * std::sin (0.05f * (float) i);
        inR[(size_t) i] = -0.25f;
    }

    float* inputs[] = { inL.data(), inR.data() };
    float* outputs[] = { outL.data(), outR.data() };
    effect->processReplacing (effect, inputs, outputs, 256);

    for (int i = 0; i < 256; ++i)
    {
        ASSERT_NEAR (outL[(size_t) i], inL[(size_t) i], 1.0e-6f) << i;
        ASSERT_NEAR (outR[(size_t) i], inR[(size_t) i], 1.0e-6f) << i;
    }

    // Switched off before TearDown() closes it.
    dispatch (effMainsChanged, 0, 0);
}
