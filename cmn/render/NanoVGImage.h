#pragma once

#include <juce_graphics/juce_graphics.h>

struct NVGcontext;

namespace juce
{

/** A picture decoded from embedded data, drawn through NanoVG from a texture made at the size
    it is drawn at (remade whenever that size changes, so draw it at one size per frame: the
    frame's queued drawing still needs the texture). Lives on the OpenGL render thread.

    The texture belongs to the NanoVG context that made it. The owner frees it with
    releaseTexture in its release3D; when NanoVG was made anew meanwhile (the window was hidden
    or re-parented, and the old NanoVG deleted every texture with it), draw notices, forgets the
    old id (which may name another texture by now) and uploads the picture again.
*/
class NanoVGImage
{
public:
    /** Decodes the picture through ImageCache, keyed by the data's address. */
    NanoVGImage (const void* data, int size);

    /** Draws the picture stretched over r; alpha scales its opacity. Does nothing without NanoVG. */
    void draw (NVGcontext* nvg, const Rectangle<float>& r, float alpha);

    /** Deletes the texture when nvg is the NanoVG context that made it, and forgets it in any
        case, so the next draw uploads the picture again.
    */
    void releaseTexture (NVGcontext* nvg);

    Image image;
    int width = 0, height = 0; // size of the current texture
    Image scaledImage;
    int textureId = -1;        // -1: none
    uint64 textureContext = 0; // serial of the NanoVG context textureId belongs to

private:
    void forgetTexture();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NanoVGImage)
};

/** Fills r with a plain colour; nothing when r has no area or there is no NanoVG. */
void fillNanoVGRect (NVGcontext* nvg, const Rectangle<float>& r, const Colour& c);

/** Makes a NanoVG texture of a JUCE image (any format; JUCE's premultiplied ARGB becomes
    NanoVG's RGBA byte order). Returns 0 when there is no NanoVG, no image or no texture.
*/
int createNanoVGTexture (NVGcontext* nvg, const Image& image, int imageFlags);

} // namespace juce
