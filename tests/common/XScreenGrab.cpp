/*
 * Copies a rectangle of the X root window into a JUCE image, pixel by pixel.
 */
#include "tests/common/XScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace copperhaze::test
{

juce::Image grabRootWindow (Display* display, juce::Rectangle<int> area)
{
    // Waits until the server has handled the requests already queued on this connection, so that
    // the picture includes them.
    XSync (display, False);
    auto* image = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                             (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap);

    if (image == nullptr)
        return {};

    juce::Image result (juce::Image::RGB, area.getWidth(), area.getHeight(), false);

    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            // Expects red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0xb06020 gives
            // 176, 96 and 32.
            const auto pixel = XGetPixel (image, x, y);
            result.setPixelAt (x, y, juce::Colour ((juce::uint8) ((pixel >> 16) & 0xff), (juce::uint8) ((pixel >> 8) & 0xff), (juce::uint8) (pixel & 0xff)));
        }

    XDestroyImage (image);
    return result;
}

} // namespace copperhaze::test
