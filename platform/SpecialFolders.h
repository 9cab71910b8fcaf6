#pragma once

#include <juce_core/juce_core.h>

namespace platform
{

/** The user's documents folder as the operating system reports it, or an empty File when the
    system has none to offer (the caller decides on a fallback). */
juce::File getUserDocumentsFolder();

} // namespace platform
