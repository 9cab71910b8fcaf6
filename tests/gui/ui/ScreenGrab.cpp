/*
 * Copies a rectangle of the X root window into a JUCE image, over a display connection opened and
 * closed within each call. Each pixel is split by the X image's colour masks and scaled to 8 bits
 * per channel. An invalid image means nothing was read; outside Linux that is the only result.
 */
#include "tests/gui/ui/ScreenGrab.h"

#if defined(__linux__)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace copperhaze::test
{

#if defined(__linux__)
namespace
{
    /** One colour channel of an X pixel scaled to 8 bits by its mask. */
    juce::uint8 channel (unsigned long pixel, unsigned long mask)
    {
        // With no bit set, the loop below would shift past the mask's width.
        if (mask == 0)
            return 0;

        int shift = 0;
        while (((mask >> shift) & 1) == 0)
            ++shift;

        // Mask 0xf800 gives shift 11 and max 31, so a channel value of 16 becomes 16 * 255 / 31 =
        // 131.
        const auto max = mask >> shift;
        return (juce::uint8) (((pixel & mask) >> shift) * 255 / max);
    }
}

juce::Image grabScreenArea (juce::Rectangle<int> area)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr || area.isEmpty())
    {
        // An empty area gets here with the display open.
        if (display != nullptr)
            XCloseDisplay (display);
        return {};
    }

    juce::Image result;
    const auto root = DefaultRootWindow (display);
    XSync (display, False);

    if (auto* x = XGetImage (display, root, area.getX(), area.getY(), (unsigned) area.getWidth(),
                             (unsigned) area.getHeight(), AllPlanes, ZPixmap))
    {
        result = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int px = 0; px < area.getWidth(); ++px)
            {
                const auto p = XGetPixel (x, px, y);
                result.setPixelAt (px, y, juce::Colour (channel (p, x->red_mask), channel (p, x->green_mask), channel (p, x->blue_mask)));
            }

        XDestroyImage (x);
    }

    XCloseDisplay (display);
    return result;
}
#else
juce::Image grabScreenArea (juce::Rectangle<int>)
{
    return {};
}
#endif

} // namespace copperhaze::test
