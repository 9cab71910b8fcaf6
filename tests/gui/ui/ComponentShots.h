#pragma once

// What a control or panel test reads of a component: its picture, and a copy of it kept as a
// PNG for a person to look at.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace copperhaze::test
{

/** What a component shows, drawn at scale 1. */
inline juce::Image render (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

/** Saves what the component shows as a PNG file of that name into the folder named by
    COPPERHAZE_SCREENSHOT_DIR, when it is set; a folder that cannot be written fails the test. */
inline void saveShot (juce::Component& c, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("COPPERHAZE_SCREENSHOT_DIR", {});
    if (folder.isEmpty())
        return;

    const auto file = juce::File (folder).getChildFile (name);
    file.deleteFile();

    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (render (c), out));
}

} // namespace copperhaze::test
