#pragma once

#include <juce_core/juce_core.h>

namespace cmn
{

/** The deepest element nesting accepted from a state chunk or a preset file. What this system
    writes is at most three levels deep; JUCE's parser, copier and destructor recurse once per
    level, so a hostile document must not get anywhere near the stack's limit. */
inline constexpr int maxXmlNestingDepth = 64;

/** True when the text carries a document type declaration anywhere (in any letter case). JUCE's
    parser would read entity definitions from it, and expands entities recursively. */
bool containsXmlDoctype (const juce::String& text);

/** True when a processing instruction ("<?...?>") appears anywhere but as the leading XML
    declaration. JUCE's parser never returns from some documents that have one. */
bool hasProcessingInstructionInside (const juce::String& text);

/** The deepest element nesting of the text, counted the way JUCE's parser reads elements
    (quoted attribute values, comments, processing instructions and CDATA are skipped). */
int getXmlNestingDepth (const juce::String& text);

/** Parses XML text from an untrusted source: text that is not valid UTF-8, and documents with a
    DOCTYPE, a processing instruction after the declaration, nesting deeper than
    maxXmlNestingDepth or an attribute named twice in one element, are refused (null), like text
    that does not parse. */
std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text);

/** Reads a number written by this system or by a user: true with the value when the text holds
    a finite number, false for missing digits, "nan", "inf" and values beyond double range. */
bool parseFiniteNumber (const juce::String& text, double& result);

} // namespace cmn
