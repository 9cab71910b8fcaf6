#pragma once

// Pictures a person looks at, never compared: every test program saves them the same way.

#include <juce_graphics/juce_graphics.h>

namespace copperhaze::test
{

/** Saves picture as name.png in COPPERHAZE_SCREENSHOT_DIR, when that is set. */
inline void saveScreenshot (const juce::Image& picture, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("COPPERHAZE_SCREENSHOT_DIR", {});

    if (folder.isEmpty() || ! picture.isValid())
        return;

    const auto file = juce::File (folder).getChildFile (name + ".png");
    file.deleteFile();

    if (auto stream = file.createOutputStream())
        juce::PNGImageFormat().writeImageToStream (picture, *stream);
}

} // namespace copperhaze::test
