#pragma once

#include <juce_graphics/juce_graphics.h>

namespace copperhaze::test
{
/** What the (virtual) display shows in an area of the screen, OpenGL windows and all, read
    from the X server's root window; a null image where that cannot be done (no X display,
    another system). Flush the windows first: the server shows what was drawn by then. */
juce::Image grabScreenArea (juce::Rectangle<int> screenArea);
}
