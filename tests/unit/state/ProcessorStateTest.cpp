// Saving and restoring the processor's state chunk, in process.
#include "tests/unit/state/StateTestSupport.h"

#include "cmn/core/PresetFiles.h"
#include "tests/common/StateChunkBytes.h"

#include <climits>

using namespace copperhaze::test;

namespace
{
// Puts the number together byte by byte, so neither the machine's byte order nor the alignment of
// the pointer matters: the bytes 10 27 00 00 (hex) give 0x2710, which is 10000. Four bytes must be
// readable at the pointer.
uint32_t readLittleEndian32 (const void* data)
{
    const auto* b = static_cast<const uint8_t*> (data);
    // Each byte is widened to 32 unsigned bits before its shift. Left as a promoted int, a top
    // byte of 0x80 or more would be shifted into the sign bit.
    return (uint32_t) b[0] | (uint32_t) b[1] << 8 | (uint32_t) b[2] << 16 | (uint32_t) b[3] << 24;
}

/** A chunk of the given text with a correct header. */
juce::MemoryBlock chunkOfText (const std::string& text)
{
    return makeStateChunk (text.data(), text.size());
}

const char* const effectIds[] = { "warmth", "drive", "extra_heat", "level" };
}

using ProcessorState = ProcessorStateFixture;

// Pins the layout of the chunk down to the order of children and attributes. The other tests here
// pick children by index: 0 parameters, 1 side values, 2 slot A, 3 slot B.
TEST_F (ProcessorState, ChunkIsXmlInBinaryWithStateElementAndFourChildren)
{
    const auto chunk = save (processor);
    // Nine bytes are the frame alone: four of magic, four of count and the closing zero. The check
    // is fatal because the reads below index into the buffer.
    ASSERT_GT (chunk.getSize(), 9u);

    // Header: "VC2!", then the byte count of the text, little-endian; a zero byte closes it.
    EXPECT_EQ (std::string (static_cast<const char*> (chunk.getData()), 4), "VC2!");
    // The count covers the text only, neither the header nor the closing zero: a chunk of 1009
    // bytes states 1000.
    EXPECT_EQ (readLittleEndian32 (static_cast<const char*> (chunk.getData()) + 4), chunk.getSize() - 9);
    EXPECT_EQ (static_cast<const char*> (chunk.getData())[chunk.getSize() - 1], 0);

    const auto text = chunkText (chunk);
    EXPECT_EQ (text.find ('\n'), std::string::npos);
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ (text.rfind ("<state>", 0), 0u) << "no XML header, root first";

    const auto state = parse (chunk);
    ASSERT_NE (state, nullptr);
    ASSERT_EQ (state->getNumChildElements(), 4);
    EXPECT_EQ (state->getChildElement (0)->getTagName(), "params");
    EXPECT_EQ (state->getChildElement (1)->getTagName(), "otherState");
    // Fresh slots are copies of the default state, tag included.
    EXPECT_EQ (state->getChildElement (2)->getTagName(), "Verkano-CopperhazeEx");
    EXPECT_EQ (state->getChildElement (3)->getTagName(), "Verkano-CopperhazeEx");

    const auto& side = *state->getChildElement (1);
    const std::vector<std::pair<const char*, const char*>> expected {
        { "preset_uid", cmn::defaultPresetUid }, { "wnd.x", "-1" }, { "wnd.y", "-1" }, { "ctrl.x", "0.5" }, { "ctrl.y", "0.0" }, { "ctrl.min", "0" }, { "b_state", "0" }
    };

    // Must hold before the loop, which indexes both lists by the same i. It also catches an
    // attribute that was added without being listed here.
    ASSERT_EQ (side.getNumAttributes(), (int) expected.size());

    for (int i = 0; i < (int) expected.size(); ++i)
    {
        EXPECT_EQ (side.getAttributeName (i), expected[(size_t) i].first);
        EXPECT_EQ (side.getAttributeValue (i), expected[(size_t) i].second) << expected[(size_t) i].first;
    }

    // One child per parameter, holding its id and its unnormalised value.
    const auto& params = *state->getChildElement (0);
    EXPECT_EQ (params.getNumChildElements(), processor.getParameters().size());
    // Drive's default is 0.5 normalised. The "params" child stores it in the parameter's own range
    // of 0 to 100, hence 50.
    EXPECT_DOUBLE_EQ (params.getChildByAttribute ("id", "drive")->getDoubleAttribute ("value"), 50.0);
}

// Gives parameters, side values and both slots values away from their defaults, so anything the
// chunk fails to carry shows up in the second processor.
TEST_F (ProcessorState, ASecondProcessorRestoresEverythingAndSavesTheSameBytes)
{
    set ("drive", 0.8f);
    set ("bypass", 1.0f);
    set ("in_level", 0.3f);
    // An edit reaches the active slot only when the pending update runs. It has to run before the
    // switch, so that these three values are settled in slot A; the same goes for warmth in slot B
    // further down.
    runPendingMessages();
    processor.switchToBState();
    runPendingMessages();
    set ("warmth", 0.9f);
    runPendingMessages();
    processor.setEditorSize (900, 700);
    processor.setControlPanelPosition ({ 0.25f, 0.75f });
    processor.setControlPanelCollapsed (true);
    processor.setCurrentPresetUid ("{11111111-2222-3333-4444-555555555555}");

    const auto saved = save (processor);

    CopperhazeProcessor other;
    // Delivers what the new processor's construction may have queued, so that no earlier update
    // runs after the restore and mixes with it.
    runPendingMessages();
    restore (other, saved);

    for (auto* p : processor.getParameters())
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p);
        ASSERT_NE (withId, nullptr);
        EXPECT_FLOAT_EQ (parameter (other, withId->paramID.toRawUTF8()).getValue(), p->getValue()) << withId->paramID;
    }

    EXPECT_EQ (other.getCurrentPresetUid(), "{11111111-2222-3333-4444-555555555555}");
    EXPECT_EQ (other.getEditorSize().width, 900);
    EXPECT_EQ (other.getEditorSize().height, 700);
    EXPECT_EQ (other.getControlPanelPosition(), juce::Point<float> (0.25f, 0.75f));
    EXPECT_TRUE (other.isControlPanelCollapsed());
    EXPECT_EQ (other.getCurrentABState(), 1);
    // The false makes the order of attributes count as well as tags and values. That is stricter
    // than areABStatesEqual, and the byte comparison below depends on that order too.
    const auto slotA = processor.getABSlot (0), slotB = processor.getABSlot (1);
    EXPECT_TRUE (other.getABSlot (0).isEquivalentTo (&slotA, false));
    EXPECT_TRUE (other.getABSlot (1).isEquivalentTo (&slotB, false));
    EXPECT_FALSE (other.areABStatesEqual());

    // Hosts and validators compare the bytes; right away and once the updates have run.
    EXPECT_EQ (save (other), saved);
    // Updates set off by the restore run here. They must write back exactly what was restored, or
    // the second save would differ from the first.
    runPendingMessages();
    EXPECT_EQ (save (other), saved);
}

TEST_F (ProcessorState, SaveChangeRestoreGivesTheSavedStateBack)
{
    set ("level", 0.25f);
    processor.setEditorSize (640, 480);
    runPendingMessages();
    const auto saved = save (processor);

    set ("level", 0.75f);
    // Drive was not touched before the save, so the restore has to bring back its default of 0.5,
    // not merely the values that were set by hand.
    set ("drive", 0.1f);
    processor.setEditorSize (1000, 480);
    processor.setControlPanelPosition ({ 0.1f, 0.9f });
    processor.setControlPanelCollapsed (true);
    processor.switchToBState();
    runPendingMessages();
    // Proves that the edits really changed the chunk. Without this, the equality after the restore
    // would hold even if restoring did nothing.
    ASSERT_NE (save (processor), saved);

    restore (processor, saved);
    EXPECT_FLOAT_EQ (value ("level"), 0.25f);
    EXPECT_FLOAT_EQ (value ("drive"), 0.5f);
    EXPECT_EQ (processor.getCurrentABState(), 0);
    EXPECT_EQ (save (processor), saved);
    runPendingMessages();
    EXPECT_EQ (save (processor), saved);
}

TEST_F (ProcessorState, RestoringClearsTheUndoHistory)
{
    processor.switchToBState();
    ASSERT_TRUE (processor.canUndo());

    // The chunk is the current state itself, so no value moves. The history is emptied by the
    // restore as such, not by a change of values.
    restore (processor, save (processor));
    EXPECT_FALSE (processor.canUndo());
    EXPECT_FALSE (processor.canRedo());
}

//==============================================================================
TEST_F (ProcessorState, BadChunksChangeNothingNotEvenTheUndoHistory)
{
    // Builds a state unlike the default one, with a switch in the undo history. A chunk that was
    // half taken in, or that cleared the history before being refused, would then be noticed.
    set ("drive", 0.3f);
    runPendingMessages();
    processor.switchToBState();
    set ("warmth", 0.6f);
    processor.setEditorSize (777, 555);
    runPendingMessages();
    ASSERT_TRUE (processor.canUndo());

    const auto valid = save (processor);
    const auto* validBytes = static_cast<const char*> (valid.getData());

    // Both helpers damage a copy and leave the good chunk alone for the comparisons. withByte (0,
    // 'X') turns the magic into "XC2!"; withCount overwrites the four bytes at offset 4, where the
    // header keeps the text length.
    auto withByte = [&] (size_t index, char byte) { auto copy = valid; copy[index] = byte; return copy; };
    auto withCount = [&] (uint32_t count) { auto copy = valid; copy.copyFrom (&count, 4, 4); return copy; };

    // These two chunks are well formed apart from the root's name, so only the check of that name
    // can refuse them. It has to be case-sensitive for "STATE" to fail.
    auto renamedRoot = parse (valid);
    renamedRoot->setTagName ("preset");
    auto upperCaseRoot = parse (valid);
    upperCaseRoot->setTagName ("STATE");

    // 100,000 elements are opened and none is closed. A reader that calls itself for each level
    // would need as many stack frames before it found the text incomplete.
    std::string deep = "<state>";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";

    // A slot with a flood of attributes (JUCE's readers look each one up along a list), and
    // a chunk far beyond any this plug-in writes (the million attributes take about 14 MB).
    auto withSlotAttributes = [] (int count) {
        std::string text = "<state><params/><otherState/><ab_state";
        // An attribute with a six-digit index takes 14 characters, as in p123456="0.5" with its
        // leading space. A million of them, most with six digits, come to about 13.9 million
        // bytes.
        for (int i = 0; i < count; ++i)
            text += " p" + std::to_string (i) + "=\"0.5\"";
        return chunkOfText (text + "/><ab_state/></state>");
    };
    const auto millionAttributes = withSlotAttributes (1000000);
    ASSERT_GT (millionAttributes.getSize(), 13000000u);

    // Where a row names a drive value, it is 0 or 90, while the drive in effect is 50: the switch
    // to slot B loaded the default. Any such chunk that got through would therefore change the
    // saved bytes.
    const std::vector<std::pair<std::string, juce::MemoryBlock>> cases {
        { "empty", {} },
        { "8 bytes", juce::MemoryBlock (validBytes, 8) },
        { "wrong magic", withByte (0, 'X') },
        { "count 0", withCount (0) },
        { "count with top bit set", withCount (0x80000000u | (uint32_t) (valid.getSize() - 9)) },
        { "truncated", juce::MemoryBlock (validBytes, valid.getSize() / 2) },
        { "not XML", chunkOfText ("this is no XML at all") },
        { "wrong root", chunkOf (*renamedRoot) },
        { "root in upper case", chunkOf (*upperCaseRoot) },
        { "DOCTYPE with entities", chunkOfText ("<!DOCTYPE state [<!ENTITY a \"&a;&a;\">]><state><params/></state>") },
        { "hostile nesting", chunkOfText (deep) },
        { "attribute named twice", chunkOfText ("<state><params><PARAM id=\"drive\" value=\"0\" value=\"90\"/></params></state>") },
        { "10,000 attributes", withSlotAttributes (10000) },
        { "40,000 attributes", withSlotAttributes (40000) },
        { "1,000,000 attributes in 14 MB", millionAttributes },
        { "14 MB in one value", chunkOfText ("<state><params/><otherState preset_uid=\"" + std::string (14000000, 'x') + "\"/></state>") },
        { "a flood of elements", chunkOfText ("<state><params>" + juce::String::repeatedString ("<PARAM id=\"drive\" value=\"90\"/>", 100000).toStdString() + "</params></state>") },
    };

    for (const auto& [name, chunk] : cases)
    {
        SCOPED_TRACE (name);
        // An empty MemoryBlock has no buffer to point at. Passing this byte's address tests size 0
        // with a real pointer; the null pointer has its own check below.
        const char emptyByte = 0;
        processor.setStateInformation (chunk.getSize() > 0 ? chunk.getData() : &emptyByte, (int) chunk.getSize());
        EXPECT_EQ (save (processor), valid);
        EXPECT_TRUE (processor.canUndo());
        // canUndo alone would also be true with some other action on top. The description shows
        // that the switch made above is still the next step to undo.
        EXPECT_EQ (processor.getUndoManager().getUndoDescription(), "b_state");
    }

    // Sizes a wrapper can get wrong, with real data behind the pointer; and no data at all.
    for (int size : { -1, -9, INT_MIN, 0 })
    {
        SCOPED_TRACE (size);
        processor.setStateInformation (valid.getData(), size);
        EXPECT_EQ (save (processor), valid);
    }

    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (save (processor), valid);
    // The bytes passed with wrong sizes are those of the current state, so taking them in would
    // not alter a save. The history would give it away, because a successful restore empties it.
    EXPECT_TRUE (processor.canUndo());
}

TEST_F (ProcessorState, TheLongestPresetUidSurvivesTheChunkLimits)
{
    // A uid comes from a preset file and goes into the chunk three times, escaped: quotes grow
    // six-fold. What this plug-in writes, it reads back.
    const auto uid = juce::String::repeatedString ("\"", (int) cmn::maxPresetFileSize);
    processor.setCurrentPresetUid (uid);
    // Copies the current state with its uid onto the other slot. With the side element and the
    // active slot that makes three copies of six characters per quote, so the chunk limit must
    // stay above 18 times maxPresetFileSize.
    processor.syncABStates();
    runPendingMessages();

    const auto saved = save (processor);
    CopperhazeProcessor other;
    runPendingMessages();
    restore (other, saved);
    EXPECT_EQ (other.getCurrentPresetUid(), uid);
    EXPECT_EQ (other.getABSlot (0).getStringAttribute ("uid"), uid);
    EXPECT_EQ (other.getABSlot (1).getStringAttribute ("uid"), uid);
    EXPECT_EQ (save (other), saved);
}

TEST_F (ProcessorState, MissingChildrenKeepTheirValuesAndSideValuesFallBackToDefaults)
{
    // None of these is a default, so a value that was kept can be told from one that fell back:
    // width 800 against -1, panel x 0.2 against 0.5.
    processor.setEditorSize (800, 600);
    processor.setControlPanelPosition ({ 0.2f, 0.3f });
    processor.setControlPanelCollapsed (true);
    processor.switchToBState();
    runPendingMessages();
    processor.setCurrentPresetUid ("{AAAAAAAA-AAAA-AAAA-AAAA-AAAAAAAAAAAA}");
    const auto slotA = processor.getABSlot (0);

    // Only the parameters: they follow the chunk, everything else stays.
    {
        auto state = parse (save (processor));
        // The chunk holds drive in its own range, so 12.0 comes back as 0.12 normalised.
        state->getChildElement (0)->getChildByAttribute ("id", "drive")->setAttribute ("value", 12.0);
        // Index 1 is removed again and again, because the later children move down after each
        // removal. Only "params" is left at the end; the true deletes the removed element.
        while (state->getNumChildElements() > 1)
            state->removeChildElement (state->getChildElement (1), true);

        restore (processor, chunkOf (*state));
        EXPECT_FLOAT_EQ (value ("drive"), 0.12f);
        EXPECT_EQ (processor.getEditorSize().width, 800);
        EXPECT_EQ (processor.getCurrentPresetUid(), "{AAAAAAAA-AAAA-AAAA-AAAA-AAAAAAAAAAAA}");
        EXPECT_EQ (processor.getCurrentABState(), 1);
        EXPECT_TRUE (processor.getABSlot (0).isEquivalentTo (&slotA, false));
        EXPECT_FALSE (processor.canUndo());
    }

    // An empty "state" changes nothing but the undo history.
    {
        // The restore before this emptied the history. This switch fills it again, so that the
        // canUndo check below has something to detect.
        processor.switchToAState();
        const auto before = save (processor);
        restore (processor, chunkOf (juce::XmlElement ("state")));
        EXPECT_EQ (save (processor), before);
        EXPECT_FALSE (processor.canUndo());
    }

    // A side element without attributes: no uid, no editor size, panel expanded, slot A active;
    // the panel position stays.
    {
        // Makes B active first. Otherwise slot A would be active below whether or not the missing
        // "b_state" was treated as 0.
        processor.switchToBState();
        juce::XmlElement state ("state");
        // addChildElement takes ownership of the element, hence the release() from the unique_ptr.
        state.addChildElement (processor.parameters.copyState().createXml().release());
        state.createNewChildElement ("otherState");
        restore (processor, chunkOf (state));

        EXPECT_EQ (processor.getCurrentPresetUid(), "");
        EXPECT_EQ (processor.getEditorSize().width, -1);
        EXPECT_EQ (processor.getEditorSize().height, -1);
        EXPECT_FALSE (processor.isControlPanelCollapsed());
        EXPECT_EQ (processor.getCurrentABState(), 0);
        EXPECT_EQ (processor.getControlPanelPosition(), juce::Point<float> (0.2f, 0.3f));
    }
}

TEST_F (ProcessorState, SlotsKeepTheirChildrenButNotStrayText)
{
    // Text beside an element that has children of its own is what JUCE's single-line writer
    // cannot write (it crashes), so the chunk is written by hand; taking it in must not make
    // every later save fail.
    auto text = chunkText (save (processor));
    // Slot B is the last child and has no children yet, so it is written as a self-closing tag
    // right before the root's end. Cutting there and adding ">" reopens it for the text and
    // elements that follow.
    const auto end = text.rfind ("/></state>");
    ASSERT_NE (end, std::string::npos);
    text = text.substr (0, end) + ">stray<outer><inner x=\"1\"/></outer></Verkano-CopperhazeEx></state>";

    restore (processor, chunkOfText (text));
    const auto saved = parse (save (processor));
    ASSERT_NE (saved, nullptr);

    const auto* restoredSlot = saved->getChildElement (3);
    ASSERT_NE (restoredSlot->getChildByName ("outer"), nullptr);
    EXPECT_EQ (restoredSlot->getChildByName ("outer")->getChildByName ("inner")->getIntAttribute ("x"), 1);
    // getAllSubText gathers text from nested elements too, so the stray word may not have moved
    // into "outer" either.
    EXPECT_FALSE (restoredSlot->getAllSubText().contains ("stray"));
}

TEST_F (ProcessorState, HooksSeeTheSideElement)
{
    // The get hook has to run before the side element is turned into text, or its attribute would
    // be absent from the chunk. The set hook is handed the element as read back, including
    // attributes the processor itself doesn't know.
    processor.getStateHook = [] (juce::XmlElement& side) { side.setAttribute ("extra", "42"); };
    juce::String seen;
    processor.setStateHook = [&seen] (juce::XmlElement& side) { seen = side.getStringAttribute ("extra"); };

    const auto saved = save (processor);
    EXPECT_EQ (parse (saved)->getChildElement (1)->getStringAttribute ("extra"), "42");

    restore (processor, saved);
    EXPECT_EQ (seen, "42");
}

//==============================================================================
TEST_F (ProcessorState, ParameterValuesThatAreNoFiniteNumberKeepTheCurrentValueOthersAreClamped)
{
    // Drive runs from 0 to 100 in whole steps.
    struct Case
    {
        const char* text;
        // In drive's own range, not normalised. 30 is the value set before each restore, so it
        // stands for "kept".
        float expectedDrive;
    };
    const Case cases[] = {
        { "nan", 30.0f },
        { "inf", 30.0f },
        { "-inf", 30.0f },
        { "abc", 30.0f },
        { "", 30.0f },
        { "1e999", 30.0f },
        { "250", 100.0f },
        { "-3", 0.0f },
        { "42", 42.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // Set anew for each row. Otherwise a row that should keep 30 would start from the result
        // of the row before it.
        set ("drive", 0.3f);
        auto state = parse (save (processor));
        // The text goes in as it stands. "1e999" is too large for a double and counts as infinite,
        // while "abc" and the empty text must not be read as 0, which would be a proper drive
        // value.
        state->getChildElement (0)->getChildByAttribute ("id", "drive")->setAttribute ("value", c.text);

        restore (processor, chunkOf (*state));
        auto& drive = parameter (processor, "drive");
        EXPECT_FLOAT_EQ (drive.convertFrom0to1 (drive.getValue()), c.expectedDrive);
    }
}

// A flat state holds normalised values, unlike the "params" child: 7 is clamped to 1 and -2 to 0,
// whatever the parameter's own range is.
TEST_F (ProcessorState, RestoringAFlatStateSkipsNonFiniteValuesAndClampsTheRest)
{
    set ("drive", 0.3f);
    set ("warmth", 0.4f);
    set ("level", 0.5f);
    set ("extra_heat", 0.6f);
    set ("in_level", 0.7f);

    juce::XmlElement flat ("ab_state");
    flat.setAttribute ("drive", "nan");
    flat.setAttribute ("warmth", "7");
    flat.setAttribute ("level", "-2");
    flat.setAttribute ("extra_heat", "0.25");
    flat.setAttribute ("in_level", "inf");
    flat.setAttribute ("uid", "{12345678-1234-1234-1234-123456789ABC}");

    // The tag plays no part here: "ab_state" is accepted, and so is the element "x" below.
    processor.restoreStateFromXml (flat);
    EXPECT_FLOAT_EQ (value ("drive"), 0.3f);
    EXPECT_FLOAT_EQ (value ("warmth"), 1.0f);
    EXPECT_FLOAT_EQ (value ("level"), 0.0f);
    EXPECT_FLOAT_EQ (value ("extra_heat"), 0.25f);
    EXPECT_FLOAT_EQ (value ("in_level"), 0.7f);
    EXPECT_EQ (processor.getCurrentPresetUid(), "{12345678-1234-1234-1234-123456789ABC}");

    // A missing attribute keeps the value; an empty uid keeps the current one.
    processor.restoreStateFromXml (juce::XmlElement ("x"));
    EXPECT_FLOAT_EQ (value ("warmth"), 1.0f);
    EXPECT_EQ (processor.getCurrentPresetUid(), "{12345678-1234-1234-1234-123456789ABC}");
}

TEST_F (ProcessorState, SideValuesOutOfReasonAreMadeSafe)
{
    struct Case
    {
        const char* width;
        const char* ctrlX;
        int expectedWidth;
        float expectedX;
    };
    // A width beyond the range of int ends at the upper limit of 32768, and one that is negative
    // or no number becomes -1. The panel's x is clamped to 0..1, but keeps its current 0.4 when
    // the text is no finite number.
    const Case cases[] = {
        { "nan", "inf", -1, 0.4f },
        { "99999999999", "5", 32768, 1.0f },
        { "-7", "-1", -1, 0.0f },
        { "-2147483648", "0.3", -1, 0.3f },
        { "1024", "abc", 1024, 0.4f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        processor.setControlPanelPosition ({ 0.4f, 0.4f });
        auto state = parse (save (processor));
        state->getChildElement (1)->setAttribute ("wnd.x", c.width);
        // A good height, so that the width alone decides whether a size is stored. With a bad
        // height even 1024 would come back as -1.
        state->getChildElement (1)->setAttribute ("wnd.y", "600");
        state->getChildElement (1)->setAttribute ("ctrl.x", c.ctrlX);

        restore (processor, chunkOf (*state));
        EXPECT_EQ (processor.getEditorSize().width, c.expectedWidth);
        EXPECT_FLOAT_EQ (processor.getControlPanelPosition().x, c.expectedX);
    }
}

// A size counts only as a pair: if either half is unusable, both become -1. From "500" x "-1"
// nothing of the 500 remains.
TEST_F (ProcessorState, AnEditorSizeWithoutPositiveWidthAndHeightCountsAsNoStoredSize)
{
    struct Case
    {
        const char* width;
        const char* height;
        bool stored;
    };
    const Case cases[] = {
        { "-1", "500", false },
        { "500", "-1", false },
        { "0", "500", false },
        { "500", "0", false },
        { "0", "0", false },
        { "-5", "-5", false },
        { "", "500", false },
        { "500", "nan", false },
        { "640", "480", true },
        { "1", "1", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + c.height);

        // Through a restored chunk, over a size stored before.
        processor.setEditorSize (800, 600);
        auto state = parse (save (processor));
        state->getChildElement (1)->setAttribute ("wnd.x", c.width);
        state->getChildElement (1)->setAttribute ("wnd.y", c.height);
        restore (processor, chunkOf (*state));

        const auto restored = processor.getEditorSize();
        EXPECT_EQ (restored.isStored(), c.stored);
        EXPECT_EQ (restored.width, c.stored ? juce::String (c.width).getIntValue() : -1);
        EXPECT_EQ (restored.height, c.stored ? juce::String (c.height).getIntValue() : -1);

        // The next save carries what counts, not the broken half of a size.
        const auto saved = parse (save (processor));
        EXPECT_EQ (saved->getChildElement (1)->getIntAttribute ("wnd.x"), restored.width);
        EXPECT_EQ (saved->getChildElement (1)->getIntAttribute ("wnd.y"), restored.height);

        // The editor stores its size through the same rule.
        processor.setEditorSize (800, 600);
        // getIntValue turns "" and "nan" into 0, so here these rows go through the rule for zero
        // rather than through a check of the text.
        processor.setEditorSize (juce::String (c.width).getIntValue(), juce::String (c.height).getIntValue());
        EXPECT_EQ (processor.getEditorSize().isStored(), c.stored);
        EXPECT_EQ (processor.getEditorSize().width, restored.width);
    }
}

//==============================================================================
TEST_F (ProcessorState, FlatStateWritesEveryParameterInOrderAndKeepsOtherAttributes)
{
    // Attributes already present keep their places: "mine" stays first and "drive" second, with
    // "old" overwritten. The remaining parameters are appended in their own order, and the uid
    // comes last.
    juce::XmlElement e ("anything");
    e.setAttribute ("mine", "1");
    e.setAttribute ("drive", "old");
    processor.storeStateToXml (e);

    const std::vector<juce::String> names { "mine", "drive", "in_level", "bypass", "out_level",
                                            "warmth", "extra_heat", "level", "uid" };
    ASSERT_EQ (e.getNumAttributes(), (int) names.size());

    for (int i = 0; i < (int) names.size(); ++i)
        EXPECT_EQ (e.getAttributeName (i), names[(size_t) i]);

    // Normalised, where the "params" child of the chunk would say 50.
    EXPECT_EQ (e.getStringAttribute ("drive"), "0.5");
    EXPECT_EQ (e.getStringAttribute ("uid"), cmn::defaultPresetUid);
}

TEST_F (ProcessorState, StateEqualityNeedsEveryParameterAndIgnoresExtras)
{
    juce::XmlElement e ("s");
    processor.storeStateToXml (e);
    // Neither a foreign attribute nor a different uid makes the states unequal; only parameter
    // values are compared.
    e.setAttribute ("unrelated", "x");
    e.setAttribute ("uid", "another");
    EXPECT_TRUE (processor.isStateEqualToXml (e));

    for (const auto* id : effectIds)
    {
        SCOPED_TRACE (id);
        // Each check starts from a fresh copy of the matching element, so a failure can come only
        // from the one attribute changed in it.
        auto copy = e;
        copy.removeAttribute (id);
        EXPECT_FALSE (processor.isStateEqualToXml (copy));

        copy = e;
        copy.setAttribute (id, "nan");
        EXPECT_FALSE (processor.isStateEqualToXml (copy));

        // Within single precision of the value, and clearly beyond it.
        copy = e;
        const auto current = (double) value (id);
        // For drive at 0.5 this gives 0.500000025, less than half a float step away, so it rounds
        // to the same float. The 0.5001 tried next is many steps off and must count as different.
        copy.setAttribute (id, current * (1.0 + 5.0e-8));
        EXPECT_TRUE (processor.isStateEqualToXml (copy));
        copy.setAttribute (id, current + 1.0e-4);
        EXPECT_FALSE (processor.isStateEqualToXml (copy));
    }
}
