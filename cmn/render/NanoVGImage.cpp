#include "cmn/render/NanoVGImage.h"

#include "cmn/render/NanoVGGL.h"
#include "cmn/render/NanoVGGraphicsContext.h"

#include <vector>

namespace juce
{

NanoVGImage::NanoVGImage (const void* data, int size)
    : image (ImageCache::getFromMemory (data, size))
{
}

void NanoVGImage::draw (NVGcontext* nvg, const Rectangle<float>& r, float alpha)
{
    if (nvg == nullptr)
        return;

    // A NanoVG made anew starts its texture ids again, so an id kept from the old one may now
    // name another texture: forget it (the old NanoVG freed it) and make a new one below.
    if (const auto serial = NanoVGGraphicsContext::getContextSerial (nvg); serial != textureContext)
    {
        forgetTexture();
        textureContext = serial;
    }

    const auto w = roundToInt (r.getWidth());
    const auto h = roundToInt (r.getHeight());

    if (w != width || h != height)
    {
        width = w;
        height = h;

        if (textureId >= 0)
            nvgDeleteImage (nvg, textureId);

        textureId = -1;
        scaledImage = (image.isValid() && w > 0 && h > 0)
                          ? image.rescaled (w, h, Graphics::mediumResamplingQuality).convertedToFormat (Image::ARGB)
                          : Image();

        if (const auto id = createNanoVGTexture (nvg, scaledImage, 0); id != 0)
            textureId = id;
    }

    if (textureId < 0)
        return;

    // The texture is made at r's size, so it starts at r's top-left.
    nvgBeginPath (nvg);
    nvgRect (nvg, r.getX(), r.getY(), r.getWidth(), r.getHeight());
    nvgFillPaint (nvg, nvgImagePattern (nvg, r.getX(), r.getY(), (float) width, (float) height, 0.0f, textureId, alpha));
    nvgFill (nvg);
}

void NanoVGImage::releaseTexture (NVGcontext* nvg)
{
    if (nvg != nullptr && textureId >= 0 && NanoVGGraphicsContext::getContextSerial (nvg) == textureContext)
        nvgDeleteImage (nvg, textureId);

    forgetTexture();
}

void NanoVGImage::forgetTexture()
{
    textureId = -1;
    width = 0;
    height = 0;
    scaledImage = {};
}

void fillNanoVGRect (NVGcontext* nvg, const Rectangle<float>& r, const Colour& c)
{
    if (nvg == nullptr || r.getWidth() <= 0.0f || r.getHeight() <= 0.0f)
        return;

    nvgFillColor (nvg, nvgRGBA (c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha()));
    nvgBeginPath (nvg);
    nvgRect (nvg, r.getX(), r.getY(), r.getWidth(), r.getHeight());
    nvgFill (nvg);
}

int createNanoVGTexture (NVGcontext* nvg, const Image& image, int imageFlags)
{
    if (nvg == nullptr || ! image.isValid())
        return 0;

    const auto argb = image.convertedToFormat (Image::ARGB);
    const auto w = argb.getWidth();
    const auto h = argb.getHeight();
    std::vector<uint8> rgba ((size_t) w * (size_t) h * 4);

    const Image::BitmapData pixels (argb, Image::BitmapData::readOnly);

    for (int y = 0; y < h; ++y)
    {
        auto* out = rgba.data() + (size_t) y * (size_t) w * 4;

        for (int x = 0; x < w; ++x, out += 4)
        {
            const auto* p = reinterpret_cast<const PixelARGB*> (pixels.getPixelPointer (x, y));
            out[0] = p->getRed();
            out[1] = p->getGreen();
            out[2] = p->getBlue();
            out[3] = p->getAlpha();
        }
    }

    // JUCE keeps ARGB pixels premultiplied; NanoVG must not multiply them by alpha again.
    return nvgCreateImageRGBA (nvg, w, h, imageFlags | NVG_IMAGE_PREMULTIPLIED, rgba.data());
}

} // namespace juce
