#include "cmn/core/PresetNames.h"
#include "cmn/core/PresetFiles.h"

namespace cmn
{

namespace
{
    /** Room for a "(n)" and the extension, so that every file name stays within the 255 bytes
        that Linux allows (Windows counts UTF-16 units, never more than the UTF-8 bytes). */
    constexpr int maxNamePartBytes = 200;

    juce::String truncateToUtf8Bytes (const juce::String& text, int maxBytes)
    {
        juce::String result;
        int bytes = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            const auto size = (int) juce::CharPointer_UTF8::getBytesRequiredFor (c);

            if (bytes + size > maxBytes)
                break;

            result += juce::String::charToString (c);
            bytes += size;
        }

        return result;
    }

    /** Names that Windows takes for devices, whatever extension follows. */
    bool isReservedWindowsName (const juce::String& name)
    {
        const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();

        if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
            return true;

        return stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT")) && stem.getLastCharacter() >= '1' && stem.getLastCharacter() <= '9';
    }

    bool liesWithin (const juce::File& file, const juce::File& root)
    {
        return file == root || file.isAChildOf (root);
    }
}

juce::String PresetNames::makeLegalNamePart (const juce::String& text, bool isFolder)
{
    juce::String controls;

    for (juce::juce_wchar c = 1; c < 32; ++c)
        controls += juce::String::charToString (c);

    controls += juce::String::charToString (127);

    auto name = juce::File::createLegalFileName (text).removeCharacters (controls).trim();

    while (name.startsWithChar ('~'))
        name = name.substring (1).trimStart();

    name = truncateToUtf8Bytes (name, maxNamePartBytes).trimEnd();

    if (isFolder)
        name = name.trimCharactersAtEnd (". ");

    if (name.containsOnly ("."))
        return {};

    return isReservedWindowsName (name) ? "_" + name : name;
}

bool PresetNames::staysWithin (const juce::File& folder, const juce::File& root)
{
    if (! liesWithin (folder, root))
        return false;

    // Only what exists can lead elsewhere: the deepest existing folder on the path is resolved.
    auto existing = folder;

    while (! existing.exists() && ! existing.isSymbolicLink())
    {
        const auto parent = existing.getParentDirectory();

        if (parent == existing)
            return false;

        existing = parent;
    }

    if (! liesWithin (existing, root))
        return true;

    const auto realRoot = getRealFolderPath (root), realExisting = getRealFolderPath (existing);

    return realRoot.isNotEmpty() && realExisting.isNotEmpty() && liesWithin (juce::File (realExisting), juce::File (realRoot));
}

bool PresetNames::hasExtension (const juce::String& path, const juce::String& extension)
{
    const auto lastSeparator = juce::jmax (path.lastIndexOfChar ('/'),
                                           path.lastIndexOfChar (juce::File::getSeparatorChar()));
    const auto dot = path.lastIndexOfChar ('.');

    return dot > lastSeparator && path.substring (dot).equalsIgnoreCase (extension);
}

PresetNames::TypedName PresetNames::readTypedName (const juce::String& typed, int maxFolders)
{
    juce::StringArray tokens;
    tokens.addTokens (typed.trim().replaceCharacter ('\\', '/'), "/", "");
    tokens.trim();
    tokens.removeEmptyStrings();

    TypedName name;
    name.presetName = tokens.isEmpty() ? juce::String() : tokens[tokens.size() - 1];
    name.fileName = makeLegalNamePart (name.presetName, false);
    tokens.removeRange (tokens.size() - 1, 1);

    // Every folder token is made a legal name of its own, so none can climb out of "User" or
    // name a device; one with nothing legal left names no folder.
    for (const auto& token : tokens)
        if (const auto legal = makeLegalNamePart (token, true); legal.isNotEmpty())
            name.folders.add (legal);

    if (name.fileName.isEmpty())
        name.problem = "Please enter a name for the preset.";
    else if (name.folders.size() > maxFolders)
        name.problem = "A preset can lie at most " + juce::String (maxFolders) + " folders deep.";

    return name;
}

juce::String PresetNames::makeUnique (const juce::String& name, const std::function<bool (const juce::String&)>& isTaken)
{
    auto candidate = name.isEmpty() ? juce::String ("My Preset") : name;

    if (! isTaken (candidate))
        return candidate;

    auto base = candidate;
    juce::int64 number = 0;

    if (base.trim().endsWithChar (')'))
    {
        const auto open = base.lastIndexOfChar ('('), close = base.lastIndexOfChar (')');

        if (open > 0 && close > open)
        {
            const auto digits = base.substring (open + 1, close);

            // More digits than an int holds are not read as a number, so counting on never overflows.
            if (digits.containsOnly ("0123456789") && digits.length() <= 9)
            {
                number = digits.getLargeIntValue();
                base = base.substring (0, open);
            }
        }
    }

    do
        candidate = base + "(" + juce::String (++number) + ")";
    while (isTaken (candidate));

    return candidate;
}

} // namespace cmn
