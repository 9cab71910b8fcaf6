#pragma once

#include "cmn/core/PluginProcessor.h"

namespace cmn
{

/** Reads and writes preset files: the root element tagged with the display name made a safe
    file name, one attribute per parameter (its normalised value), "uid", "preset_name" and,
    for the user's own presets, "is_user" = "1". */
namespace PresetCodec
{
    /** The root tag of the preset files this plug-in writes. */
    juce::String getRootTag();

    /** The processor's current state as a preset file's root element: one attribute per
        parameter in the processor's order, "uid" (the given one when not empty) and
        "preset_name" when a name is given. */
    juce::XmlElement createPresetXml (PluginProcessor& processor, const juce::String& uid, const juce::String& name);

    enum class WriteResult
    {
        written,
        taken,
        failed
    };

    /** Writes a file that does not exist yet; an entry already there is left alone. */
    WriteResult writeNewFile (const juce::XmlElement& element, const juce::File& file);

    /** Replaces an existing preset file in one step, through a temporary file in tempFolder,
        so the old content stays until the new one is complete; never replaces a folder. */
    bool replaceFile (const juce::XmlElement& element, const juce::File& file, const juce::File& tempFolder);

    /** Reads a file to import: well-formed XML whose root is this plug-in's preset element
        with at least one of the processor's parameters as a finite number. On success target
        holds its attributes (children dropped) and the result is true. */
    bool readImportableFile (const juce::File& file, PluginProcessor& processor, juce::XmlElement& target);
}

} // namespace cmn
