#pragma once

#include <juce_graphics/juce_graphics.h>

struct _XDisplay;

namespace copperhaze::test
{

/** What the X server shows in an area of the root window, as an RGB image; a null image when
    the server gives none. Linux only (COPPERHAZE_TEST_X11_SUPPORT_SOURCES). */
juce::Image grabRootWindow (_XDisplay* display, juce::Rectangle<int> area);

} // namespace copperhaze::test
