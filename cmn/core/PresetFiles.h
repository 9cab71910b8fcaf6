#pragma once

#include <juce_core/juce_core.h>

namespace cmn
{

/** The uid of the built-in default preset; the same in every build. */
inline const char* const defaultPresetUid = "{3F478F81-60F0-B47F-43B7-85C44D22C7E4}";

/** The largest preset file that is read. A preset of this plug-in is a few hundred bytes (twice
    that in UTF-16); anything far bigger is not one and is listed without values. */
inline constexpr juce::int64 maxPresetFileSize = 64 * 1024;

/** The braced, upper-case GUID-shaped uid of a preset, made from the MD5 digest of the text
    (a preset file's full path) followed by a fixed salt. */
juce::String makePresetUid (const juce::String& text);

/** The folder of this product's presets under the user's documents folder. When the system
    reports no documents folder it falls back to ~/Documents; an empty File means no home
    folder could be found at all. */
juce::File getDefaultPresetFolder();

/** Reads a preset file's text: only a regular file (a link is followed to one), opened without
    waiting, at most maxPresetFileSize bytes, all read into memory. False for a folder, a FIFO,
    a device, a socket, a missing or unreadable file and an oversized one. Byte-order marks
    (UTF-8, UTF-16) are honoured. */
bool readPresetFileText (const juce::File& file, juce::String& text);

/** Parses a preset file. When it yields a document element, target becomes a copy of it (tag,
    attributes, children) and the result is true; otherwise target is left as it was. The file
    is read by readPresetFileText and parsed by parseXmlSafely, so a DOCTYPE (and with it any
    external entity) makes the file unreadable rather than reaching out to other files. */
bool loadPresetFile (const juce::File& file, juce::XmlElement& target);

/** The folder's path with every link resolved, or an empty string when it cannot be resolved;
    the preset scan uses it to enter each real folder once. */
juce::String getRealFolderPath (const juce::File& folder);

} // namespace cmn
