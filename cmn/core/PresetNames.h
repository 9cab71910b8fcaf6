#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace cmn
{

/** Names of presets and of their files and folders. */
namespace PresetNames
{
    /** A name part that is legal on both systems: JUCE's legal file name without control
        characters, leading "~" or blanks, at most 200 UTF-8 bytes (room for a "(n)" and the
        extension within 255) and no device name. Empty when nothing but dots (or nothing at
        all) is left. Folders lose trailing dots and blanks too, which Windows would drop. */
    juce::String makeLegalNamePart (const juce::String& text, bool isFolder);

    /** Whether a folder under root stays under it when every link on the way is followed. */
    bool staysWithin (const juce::File& folder, const juce::File& root);

    /** Whether a path's extension (after its last "." past the last separator) is the given
        one, case ignored. */
    bool hasExtension (const juce::String& path, const juce::String& extension);

    /** A name typed for a new preset: "/" and "\\" separate sub-folders of "User" from the
        preset's name; every other character, apostrophes included, is part of a name. */
    struct TypedName
    {
        juce::StringArray folders; // legal folder names, outermost first
        juce::String presetName;   // as typed, trimmed
        juce::String fileName;     // the legal file name, without extension
        juce::String problem;      // why the name is refused; empty when it is not
    };

    /** Reads a typed name; a name is refused when nothing legal is left of its last part, or
        when it names more than maxFolders folders. */
    TypedName readTypedName (const juce::String& typed, int maxFolders);

    /** The name, or "My Preset" when empty, made unique against isTaken: a taken "Lead" gives
        "Lead(1)", a taken "Lead (7)" gives "Lead (8)". */
    juce::String makeUnique (const juce::String& name, const std::function<bool (const juce::String&)>& isTaken);
}

} // namespace cmn
