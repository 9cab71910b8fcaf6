#pragma once

#include <gtest/gtest.h>

#include "cmn/core/PresetFiles.h"

namespace copperhaze::test
{

/** Empties the default preset folder, after making sure it lies under the test's own home, and
    sets `folder` to it. Call through ASSERT_NO_FATAL_FAILURE. */
inline void makeEmptyPresetFolder (juce::File& folder)
{
    folder = cmn::getDefaultPresetFolder();
    ASSERT_TRUE (folder.isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)))
        << folder.getFullPathName();
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory().wasOk());
}

} // namespace copperhaze::test
