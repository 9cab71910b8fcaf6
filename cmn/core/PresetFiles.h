#pragma once

#include <juce_core/juce_core.h>

namespace cmn
{

/** The uid of the built-in default preset; the same in every build. */
inline const char* const defaultPresetUid = "{3F478F81-60F0-B47F-43B7-85C44D22C7E4}";

/** The braced, upper-case GUID-shaped uid of a preset, made from the MD5 digest of the text
    (a preset file's full path) followed by a fixed salt. */
juce::String makePresetUid (const juce::String& text);

/** The folder of this product's presets under the user's documents folder. When the system
    reports no documents folder it falls back to ~/Documents; an empty File means no home
    folder could be found at all. */
juce::File getDefaultPresetFolder();

} // namespace cmn
