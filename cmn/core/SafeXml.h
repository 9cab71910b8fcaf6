#pragma once

#include <juce_core/juce_core.h>

namespace cmn
{

/** The deepest element nesting accepted from a state chunk or a preset file. What this system
    writes is at most three levels deep; JUCE's parser, copier and destructor recurse once per
    level, so a hostile document must not get anywhere near the stack's limit. */
inline constexpr int maxXmlNestingDepth = 64;

/** How much a state chunk or a preset file may hold. This plug-in writes a chunk of twelve
    elements with at most eight attributes each, and a preset of one such element; beyond these
    limits (a wide margin) a document is refused as corrupt, so that no reader (JUCE's value tree,
    its equivalence test, the attribute look-ups) ever meets enough of them to take long. */
inline constexpr int maxXmlElements = 256;
inline constexpr int maxXmlAttributesPerElement = 256;

/** What the scan of a document's text finds, counted the way JUCE's parser reads elements
    (quoted attribute values, comments, processing instructions and CDATA are skipped). The
    attribute count is that of the "=" signs inside a tag, never less than the parser finds. */
struct XmlShape
{
    int depth = 0;
    int elements = 0;
    int mostAttributes = 0;
};

/** One pass over the text, in time linear in its length. */
XmlShape measureXml (const juce::String& text);

/** True when the text carries a document type declaration anywhere (in any letter case). JUCE's
    parser would read entity definitions from it, and expands entities recursively. */
bool containsXmlDoctype (const juce::String& text);

/** True when a processing instruction ("<?...?>") appears anywhere but as the leading XML
    declaration. JUCE's parser never returns from some documents that have one. */
bool hasProcessingInstructionInside (const juce::String& text);

/** The deepest element nesting of the text (measureXml's depth). */
int getXmlNestingDepth (const juce::String& text);

/** Parses XML text from an untrusted source: text that is not valid UTF-8, and documents with a
    DOCTYPE, a processing instruction after the declaration, nesting deeper than
    maxXmlNestingDepth, more than maxXmlElements elements, more than maxXmlAttributesPerElement
    attributes in one element or an attribute named twice in one element, are refused (null),
    like text that does not parse. */
std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text);

/** Reads a number written by this system or by a user: true with the value when the text holds
    a finite number, false for missing digits, "nan", "inf" and values beyond double range. */
bool parseFiniteNumber (const juce::String& text, double& result);

} // namespace cmn
