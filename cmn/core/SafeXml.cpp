#include "cmn/core/SafeXml.h"

#include <cmath>
#include <cstring>
#include <unordered_set>

namespace cmn
{

namespace
{
    bool startsWith (const char* p, const char* prefix) noexcept
    {
        return std::strncmp (p, prefix, std::strlen (prefix)) == 0;
    }

    /** Moves p past the next occurrence of the terminator, or to the end of the text. */
    const char* skipPast (const char* p, const char* terminator) noexcept
    {
        if (auto* found = std::strstr (p, terminator))
            return found + std::strlen (terminator);

        return p + std::strlen (p);
    }

    /** XML forbids an attribute name twice in one element. JUCE's parser keeps both, and then
        its readers take the first while its writers keep the last, so one chunk would mean two
        different things. The scan has already held each element to maxXmlAttributesPerElement
        attributes, so that JUCE's indexed attribute access (a walk along a list) stays cheap. */
    bool hasRepeatedAttributes (const juce::XmlElement& element)
    {
        std::unordered_set<juce::String> names;
        const auto count = element.getNumAttributes();
        names.reserve ((size_t) count);

        for (int i = 0; i < count; ++i)
            if (! names.insert (element.getAttributeName (i)).second)
                return true;

        for (auto* child : element.getChildIterator())
            if (hasRepeatedAttributes (*child))
                return true;

        return false;
    }

    /** Whether the bytes are well-formed UTF-8: no sequence cut short, no stray continuation
        byte, and none of the forms JUCE's own check lets through (overlong encodings,
        surrogates, code points beyond U+10FFFF), which its parser reads differently from
        one pass to the next, so that a restored chunk would not save back as it came. */
    bool isWellFormedUtf8 (const char* text, size_t size) noexcept
    {
        const auto* p = reinterpret_cast<const unsigned char*> (text);
        const auto* end = p + size;

        while (p < end)
        {
            const auto lead = *p++;

            if (lead < 0x80)
                continue;

            int following = 0;
            juce::uint32 codePoint = 0, smallest = 0;

            if ((lead & 0xe0) == 0xc0)
                following = 1, codePoint = lead & 0x1fu, smallest = 0x80;
            else if ((lead & 0xf0) == 0xe0)
                following = 2, codePoint = lead & 0x0fu, smallest = 0x800;
            else if ((lead & 0xf8) == 0xf0)
                following = 3, codePoint = lead & 0x07u, smallest = 0x10000;
            else
                return false;

            if (end - p < following)
                return false;

            for (int i = 0; i < following; ++i, ++p)
            {
                if ((*p & 0xc0) != 0x80)
                    return false;

                codePoint = (codePoint << 6) | (*p & 0x3fu);
            }

            if (codePoint < smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                return false;
        }

        return true;
    }
}

namespace
{
    /** An exponent of more than four digits: no double holds it, and JUCE's reader would count
        it up in an int until that overflows. */
    bool hasOverlongExponent (const juce::String& text)
    {
        const auto* p = text.toRawUTF8();

        while (*p != 0 && *p != 'e' && *p != 'E')
            ++p;

        if (*p == 0)
            return false;

        ++p;

        if (*p == '+' || *p == '-')
            ++p;

        while (*p == '0')
            ++p;

        int digits = 0;

        while (*p >= '0' && *p <= '9')
            ++digits, ++p;

        return digits > 4;
    }
}

bool containsXmlDoctype (const juce::String& text)
{
    return text.containsIgnoreCase ("<!DOCTYPE");
}

bool hasProcessingInstructionInside (const juce::String& text)
{
    // JUCE's parser loops for ever on a processing instruction followed by text inside an
    // element ("<a><?x?>b</a>"): it skips the instruction, sees text, steps back before the
    // instruction and stops reading the text at its "<". Only the leading declaration is allowed.
    auto rest = text.trimStart();

    if (rest.startsWith ("<?"))
        rest = rest.fromFirstOccurrenceOf ("?>", false, false);

    return rest.contains ("<?");
}

XmlShape measureXml (const juce::String& text)
{
    const char* p = text.toRawUTF8();
    XmlShape shape;
    int depth = 0, attributes = 0;
    bool insideTag = false;

    while (*p != 0)
    {
        // JUCE's parser skips comments and processing instructions between attributes too.
        if (startsWith (p, "<!--"))
        {
            p = skipPast (p + 4, "-->");
            continue;
        }
        if (startsWith (p, "<?"))
        {
            p = skipPast (p + 2, "?>");
            continue;
        }

        if (insideTag)
        {
            if (*p == '"' || *p == '\'')
            {
                const char quote[] = { *p, 0 };
                p = skipPast (p + 1, quote);
            }
            else if (p[0] == '/' && p[1] == '>')
            {
                depth = juce::jmax (0, depth - 1);
                insideTag = false;
                p += 2;
            }
            else
            {
                if (*p == '=')
                    shape.mostAttributes = juce::jmax (shape.mostAttributes, ++attributes);

                insideTag = *p != '>';
                ++p;
            }

            continue;
        }

        if (*p != '<')
        {
            ++p;
            continue;
        }
        if (startsWith (p, "<![CDATA["))
        {
            p = skipPast (p + 9, "]]>");
            continue;
        }

        if (p[1] == '/')
        {
            // A closing tag at the top level ends JUCE's parse, so the count never goes below 0.
            depth = juce::jmax (0, depth - 1);
            p = skipPast (p + 2, ">");
            continue;
        }

        if (p[1] != '!')
        {
            shape.depth = juce::jmax (shape.depth, ++depth);
            ++shape.elements;
            attributes = 0;
            insideTag = true;
        }

        ++p;
    }

    return shape;
}

int getXmlNestingDepth (const juce::String& text)
{
    return measureXml (text).depth;
}

std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text)
{
    // JUCE's parser steps over multi-byte characters by their first byte alone, so a sequence
    // cut short would make it read past the end of the text. (The length is taken byte-wise:
    // JUCE's own count decodes, and stops early on exactly such a sequence.)
    const auto* bytes = text.toRawUTF8();

    if (text.isEmpty() || ! isWellFormedUtf8 (bytes, std::strlen (bytes)))
        return {};

    if (containsXmlDoctype (text) || hasProcessingInstructionInside (text))
        return {};

    // Counted before JUCE's parser runs: it interns every attribute name in a sorted pool, which
    // is slow for very many names.
    const auto shape = measureXml (text);

    if (shape.depth > maxXmlNestingDepth || shape.elements > maxXmlElements || shape.mostAttributes > maxXmlAttributesPerElement)
        return {};

    // A document given as text has no input source, so JUCE never opens a file for it.
    juce::XmlDocument document (text);
    auto element = document.getDocumentElement();

    if (element != nullptr && hasRepeatedAttributes (*element))
        return {};

    return element;
}

bool parseFiniteNumber (const juce::String& text, double& result)
{
    if (! text.containsAnyOf ("0123456789") || hasOverlongExponent (text))
        return false;

    const auto value = text.getDoubleValue();

    if (! std::isfinite (value))
        return false;

    result = value;
    return true;
}

} // namespace cmn
