/*
 * Builds preset elements from a processor's state, writes them to disk and reads them back for
 * import. A new file never takes the place of an existing one, while a replacement is first
 * written in full to a temporary file and then renamed over the target. Import accepts a file only
 * by its root tag and at least one known parameter, and hands on a flat copy.
 */
#include "cmn/core/PresetCodec.h"
#include "cmn/core/PluginConfig.h"
#include "cmn/core/PresetFiles.h"
#include "cmn/core/SafeXml.h"

#include <filesystem>

namespace cmn
{

namespace
{
    /** Moves a file onto another in one step; never onto a folder. */
    bool moveOnto (const juce::File& source, const juce::File& target)
    {
        if (target.isDirectory())
            return false;

        std::error_code error;
        // JUCE strings convert to UTF-8, which u8path expects. The error code overload reports
        // failure without throwing.
        std::filesystem::rename (std::filesystem::u8path (source.getFullPathName().toStdString()),
                                 std::filesystem::u8path (target.getFullPathName().toStdString()), error);
        return ! error;
    }

    // One parameter with a finite number is enough; the value itself is not used.
    bool holdsKnownParameter (const juce::XmlElement& element, PluginProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
        {
            double value = 0.0;

            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                if (parseFiniteNumber (element.getStringAttribute (withId->paramID), value))
                    return true;
        }

        return false;
    }
}

juce::String PresetCodec::getRootTag()
{
    // Import compares against this tag, so changing the display name can shut out files written
    // earlier.
    return makeSafeFileName (pluginDisplayNameText);
}

juce::XmlElement PresetCodec::createPresetXml (PluginProcessor& processor, const juce::String& uid, const juce::String& name)
{
    juce::XmlElement element (getRootTag());
    processor.storeStateToXml (element);

    // Overrides the current preset's uid, which storeStateToXml has just written; an empty uid
    // keeps that one.
    if (uid.isNotEmpty())
        element.setAttribute ("uid", uid);

    if (name.isNotEmpty())
        element.setAttribute ("preset_name", name);

    return element;
}

PresetCodec::WriteResult PresetCodec::writeNewFile (const juce::XmlElement& element, const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return WriteResult::failed;

    // A link whose target is gone does not count as existing, so links are tested separately.
    if (file.exists() || file.isSymbolicLink())
        return WriteResult::taken;

    if (! file.getParentDirectory().createDirectory().wasOk())
        return WriteResult::failed;

    // JUCE writes a temporary file beside the target and moves it into place, so a failed
    // write leaves neither a partial file nor the temporary one behind.
    return element.writeTo (file) ? WriteResult::written : WriteResult::failed;
}

bool PresetCodec::replaceFile (const juce::XmlElement& element, const juce::File& file, const juce::File& tempFolder)
{
    if (file.getFullPathName().isEmpty() || file.isDirectory())
        return false;

    const auto temp = tempFolder.getNonexistentChildFile ("temp", ".tmp", true);

    // The move gets a second try. Until one succeeds, the target keeps its old content.
    if (writeNewFile (element, temp) == WriteResult::written && (moveOnto (temp, file) || moveOnto (temp, file)))
        return true;

    temp.deleteFile();
    return false;
}

bool PresetCodec::readImportableFile (const juce::File& file, PluginProcessor& processor, juce::XmlElement& target)
{
    juce::XmlElement read ("preset");

    if (! loadPresetFile (file, read) || read.getTagName() != getRootTag() || ! holdsKnownParameter (read, processor))
        return false;

    // Only the root's attributes are copied, so child elements are dropped. The target is
    // untouched unless all checks passed.
    target = juce::XmlElement (read.getTagName());

    for (int i = 0; i < read.getNumAttributes(); ++i)
        target.setAttribute (read.getAttributeName (i), read.getAttributeValue (i));

    return true;
}

} // namespace cmn
