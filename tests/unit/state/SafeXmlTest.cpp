// Reading XML and numbers from chunks and preset files, which may come from anywhere.
#include <gtest/gtest.h>

#include "cmn/core/PresetFiles.h"
#include "cmn/core/SafeXml.h"
#include "cmn/core/StateChunk.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstring>

namespace
{
// A count of zero gives an empty string, which withElements relies on when it asks for a root
// without children.
std::string repeat (const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}
}

TEST (SafeXml, NestingDepthIsCountedAsTheParserReadsElements)
{
    // Each case pairs a text with the deepest level it reaches, the root being level 1. In the
    // fourth case a opens level 1, b reaches 2 and closes itself, c opens 2 again and d reaches 3,
    // so siblings don't add up.
    const std::pair<const char*, int> cases[] = {
        { "", 0 },
        { "<a/>", 1 },
        { "<a></a><b/>", 1 },
        { "<a><b/><c><d/></c></a>", 3 },
        { "<a x=\"<b><c><d>\" y='<e><f>'><g/></a>", 2 }, // markup inside values is text
        { "<a><!-- <b><c><d> --></a>", 1 },
        { "<a><![CDATA[<b><c><d>]]></a>", 1 },
        { "<?xml version=\"1.0\"?><a><?pi <b><c>?></a>", 1 },
        { "<a <!-- \" --> x=\"1\"><b/></a>", 2 }, // a comment between attributes
        { "</x></x></x><a><b/></a>", 2 },         // stray closes never lower the count
    };

    for (const auto& [text, depth] : cases)
        EXPECT_EQ (cmn::getXmlNestingDepth (text), depth) << text;
}

TEST (SafeXml, RefusesDoctypesAndHostileNestingButReadsOrdinaryDocuments)
{
    // Without its doctype each of these two documents would be well formed, so the refusal must
    // come from the doctype. The second one has it in lower case and behind an XML declaration, so
    // a search for the upper-case word or at the very start would miss it.
    EXPECT_EQ (cmn::parseXmlSafely ("<!DOCTYPE a [<!ENTITY e SYSTEM \"/dev/zero\">]><a v=\"&e;\"/>"), nullptr);
    EXPECT_EQ (cmn::parseXmlSafely ("<?xml version=\"1.0\"?>\n<!doctype a><a/>"), nullptr);
    // None of these tags is closed. A parser that calls itself for each element could run out of
    // stack here, so the depth has to be known before parsing starts.
    EXPECT_EQ (cmn::parseXmlSafely (repeat ("<a>", 200000)), nullptr);
    // Every tag is closed here, so the depth of 65 is the one reason to refuse. The document of 64
    // levels further down is accepted, and the two together pin the limit.
    EXPECT_EQ (cmn::parseXmlSafely (repeat ("<a>", 65) + repeat ("</a>", 65)), nullptr);
    EXPECT_EQ (cmn::parseXmlSafely ("not xml"), nullptr);
    EXPECT_EQ (cmn::parseXmlSafely ("<a><b v=\"0\" w=\"1\" v=\"50\"/></a>"), nullptr) << "an attribute named twice";
    EXPECT_EQ (cmn::parseXmlSafely ("<a><?x?>b</a>"), nullptr) << "JUCE's parser would never return";
    EXPECT_EQ (cmn::parseXmlSafely ("<?xml version=\"1.0\"?><a/><?x?>"), nullptr);

    // A multi-byte character cut short at the very end, a stray continuation byte, and forms
    // that are no UTF-8 (an overlong "m" inside a tag, as a fuzzer found: each restore read the
    // tag a letter shorter; an overlong zero, a surrogate, a code point past U+10FFFF).
    for (const char* bytes : { "<a><b/></a\xf0", "<a v=\"\x80\"/>", "<a><b/></\xf0"
                                                                    "a>",
                               "<a><P\xc1\xad"
                               "AM/></a>",
                               "<a v=\"\xc0\x80\"/>", "<a v=\"\xed\xa0\x80\"/>", "<a v=\"\xf4\x90\x80\x80\"/>",
                               "<a v=\"\xe0\x80\xaf\"/>" })
    {
        // strlen finds the end because no case holds a real zero byte; the overlong zero is the
        // two bytes c0 80. Two literals above are split after their escape because the next
        // letter, a or A, is a hex digit and would be read as part of it.
        const juce::String text (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + std::strlen (bytes)));
        EXPECT_EQ (cmn::parseXmlSafely (text), nullptr) << bytes;
    }

    // Characters of every length are read.
    auto wide = cmn::parseXmlSafely (juce::String::fromUTF8 ("<a v=\"\xc3\xa4 \xe2\x9c\x93 \xf0\x9f\x8e\xb8\"/>"));
    // A fatal assertion, because the next line dereferences the pointer.
    ASSERT_NE (wide, nullptr);
    // The value holds one character each of two, three and four bytes with spaces between them,
    // and must come back unchanged.
    EXPECT_EQ (wide->getStringAttribute ("v"), juce::String::fromUTF8 ("\xc3\xa4 \xe2\x9c\x93 \xf0\x9f\x8e\xb8"));

    auto nested = cmn::parseXmlSafely (repeat ("<a>", 64) + repeat ("</a>", 64));
    ASSERT_NE (nested, nullptr);

    // Shows that the checks above don't reject what a normal preset contains: an XML declaration,
    // a CR LF line end and a predefined entity, which is decoded to a plain ampersand.
    auto preset = cmn::parseXmlSafely ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<P drive=\"0.5\" uid=\"x&amp;y\"/>");
    ASSERT_NE (preset, nullptr);
    EXPECT_EQ (preset->getTagName(), "P");
    EXPECT_EQ (preset->getStringAttribute ("uid"), "x&y");

    // An entity nobody defined stays as it is and reads nothing.
    auto unknown = cmn::parseXmlSafely ("<a v=\"&secret;\"/>");
    ASSERT_NE (unknown, nullptr);
    // The expected value is the bare name, without the ampersand and the semicolon.
    EXPECT_EQ (unknown->getStringAttribute ("v"), "secret");
}

TEST (SafeXml, ElementsAndAttributesAreCountedBeforeParsingAndCappedAtTheLimits)
{
    // The running number keeps the names distinct: a count of 2 gives a0 and a1. Equal names would
    // be refused as duplicates and hide what the limit does.
    auto withAttributes = [] (int count, const std::string& prefix = "a") {
        std::string text = "<e";
        for (int i = 0; i < count; ++i)
            text += " " + prefix + std::to_string (i) + "=\"0.5\"";
        return text + "/>";
    };
    // The root counts as one of the elements, hence count - 1 children: a count of 3 gives e with
    // two c inside.
    auto withElements = [] (int count) { return "<e>" + repeat ("<c/>", count - 1) + "</e>"; };

    // The expected numbers are depth, elements and the most attributes on a single element. In the
    // second case a has two attributes and b has one, so the last number is 2 and not the total of
    // 3.
    const std::pair<std::string, cmn::XmlShape> shapes[] = {
        { "", { 0, 0, 0 } },
        { "<a x=\"1\" y='2'><b z=\"=\"/><c/></a>", { 2, 3, 2 } }, // "=" inside a value is text
        { "<a><!-- <b x=\"1\" y=\"2\"> --><![CDATA[<c d=\"1\">]]></a>", { 1, 1, 0 } },
        { withAttributes (300), { 1, 1, 300 } },
    };

    for (const auto& [text, shape] : shapes)
    {
        // The messages below show just the first 60 characters, since the case with 300 attributes
        // would flood the output.
        const auto found = cmn::measureXml (text);
        EXPECT_EQ (found.depth, shape.depth) << text.substr (0, 60);
        EXPECT_EQ (found.elements, shape.elements) << text.substr (0, 60);
        EXPECT_EQ (found.mostAttributes, shape.mostAttributes) << text.substr (0, 60);
    }

    // Both limits are tried at the last accepted count and at one more. The counts come from the
    // constants, so the test follows when a limit is changed.
    EXPECT_NE (cmn::parseXmlSafely (withAttributes (cmn::maxXmlAttributesPerElement)), nullptr);
    EXPECT_EQ (cmn::parseXmlSafely (withAttributes (cmn::maxXmlAttributesPerElement + 1)), nullptr);
    EXPECT_NE (cmn::parseXmlSafely (withElements (cmn::maxXmlElements)), nullptr);
    EXPECT_EQ (cmn::parseXmlSafely (withElements (cmn::maxXmlElements + 1)), nullptr);

    // A name repeated in a full element.
    EXPECT_EQ (cmn::parseXmlSafely ("<e a0=\"1\"" + withAttributes (cmn::maxXmlAttributesPerElement - 1).substr (2)), nullptr);
}

TEST (SafeXml, NumbersMustBeFinite)
{
    // A leading space is accepted. In the last case the exponent is long because of its zeros but
    // means 1, so the result is 25 * 10 = 250; a check on the number of exponent digits alone
    // would refuse it.
    const std::pair<const char*, double> good[] = { { "0.5", 0.5 }, { " 1.0", 1.0 }, { "-3", -3.0 }, { "1e-3", 0.001 }, { "25e0000001", 250.0 } };

    for (const auto& [text, expected] : good)
    {
        // No case expects -99, so a call that returns true without writing the value still fails.
        double value = -99.0;
        EXPECT_TRUE (cmn::parseFiniteNumber (text, value)) << text;
        EXPECT_DOUBLE_EQ (value, expected);
    }

    // 1e999 lies beyond the largest double, about 1.8e308. The exponent -99999999999 is refused
    // too, although such a value would merely be close to zero.
    for (const char* text : { "", "nan", "NaN", "inf", "-inf", "1e999", "-1e999", "abc", ".",
                              "1e99999999999", "1e-99999999999", "0.5E+123456" })
    {
        // A caller can put its default in the variable first and keep it when parsing fails.
        double value = 7.0;
        EXPECT_FALSE (cmn::parseFiniteNumber (text, value)) << text;
        EXPECT_EQ (value, 7.0) << "left as it was";
    }
}

TEST (StateChunk, ReadsJucesFormatAndCutsTheTextToTheBytesPresent)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("state"), chunk);
    auto element = cmn::readStateChunk (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "state");

    // A count larger than the block: the text present is still read (here it is complete).
    juce::MemoryOutputStream out;
    // Two integers of four bytes, eight characters and the zero byte that writeString adds make a
    // block of 17 bytes, so the count of 1000 reaches far past its end.
    out.writeInt ((int) cmn::stateChunkMagic);
    out.writeInt (1000);
    out.writeString ("<state/>");
    const auto block = out.getMemoryBlock();
    EXPECT_NE (cmn::readStateChunk (block.getData(), (int) block.getSize()), nullptr);
}

TEST (StateChunk, TextLongerThanTheLimitIsRefused)
{
    // One long attribute value: a single element, so only the length speaks against it.
    auto chunkWithValueOf = [] (size_t textSize) {
        // The head takes 10 characters and the tail 3, so a textSize of 20 leaves 7 for the value.
        // Anything below 13 would wrap the unsigned subtraction.
        const std::string head = "<state v=\"", tail = "\"/>";
        juce::MemoryOutputStream out;
        out.writeInt ((int) cmn::stateChunkMagic);
        // The count leaves out the closing zero byte that writeString adds.
        out.writeInt ((int) textSize);
        out.writeString (head + std::string (textSize - head.size() - tail.size(), 'x') + tail);
        return out.getMemoryBlock();
    };

    const auto atLimit = chunkWithValueOf (cmn::maxStateChunkTextSize);
    EXPECT_NE (cmn::readStateChunk (atLimit.getData(), (int) atLimit.getSize()), nullptr);

    // One character more than the accepted chunk, with a truthful count in the header.
    const auto beyond = chunkWithValueOf (cmn::maxStateChunkTextSize + 1);
    EXPECT_EQ (cmn::readStateChunk (beyond.getData(), (int) beyond.getSize()), nullptr);
}

TEST (PresetFileLimits, FloodsOfAttributesAndOversizedFilesAreRefusedAndTheTargetKept)
{
    // TemporaryFile just picks an unused path, so the folder has to be created before files can go
    // into it.
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory().wasOk());
    // EXPECT and not ASSERT, because gtest's fatal assertions can't be used in a function that
    // returns a value.
    auto write = [&] (const char* name, const std::string& text) {
        auto file = folder.getFile().getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (text.data(), text.size()));
        return file;
    };
    auto withAttributes = [] (int count) {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<P";
        for (int i = 0; i < count; ++i)
            text += " p" + std::to_string (i) + "=\"0.5\"";
        return text + "/>";
    };

    juce::XmlElement target ("kept");
    target.setAttribute ("drive", 0.25);
    // A copy taken before any load, to compare the target with after each refusal.
    const juce::XmlElement before (target);

    // The first two have distinct attribute names, so duplicates can't be the cause. The third is
    // one element with one attribute, and its 9 characters around the value push it past the size
    // limit.
    const std::pair<const char*, std::string> refused[] = {
        { "10000.cz_preset", withAttributes (10000) },
        { "40000.cz_preset", withAttributes (40000) },
        { "oversized.cz_preset", "<P v=\"" + std::string ((size_t) cmn::maxPresetFileSize, 'x') + "\"/>" },
    };

    for (const auto& [name, text] : refused)
    {
        EXPECT_FALSE (cmn::loadPresetFile (write (name, text), target)) << name;
        // The false makes the order of attributes count as well. The same target goes through all
        // the refused files, so a change made by one of them isn't hidden by a fresh start.
        EXPECT_TRUE (target.isEquivalentTo (&before, false)) << name;
    }

    // The same folder and helper now give a file that loads, so the refusals above weren't caused
    // by how the files are written. The tag changes from kept to P, so the target is replaced.
    EXPECT_TRUE (cmn::loadPresetFile (write ("ordinary.cz_preset", withAttributes (8)), target));
    EXPECT_EQ (target.getTagName(), "P");
}
