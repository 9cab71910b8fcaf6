/*
 * Carries out JUCE's drawing calls with NanoVG on an OpenGL context. Drawing belongs between
 * beginFrame and endFrame, which may nest: the outermost pair starts and flushes the frame. The
 * fill and the JUCE font are kept here and the fill becomes a NanoVG colour or paint when
 * something is drawn, while transform and clip live in NanoVG's own state; saveState and
 * restoreState move both together. Fonts and image textures are cached per context, whereas the
 * glyph map and the table of context serials are shared by all contexts. Without a NanoVG context
 * the drawing calls do nothing.
 */
#include "cmn/render/NanoVGGraphicsContext.h"

#include "cmn/render/NanoVGGL.h"
#include "cmn/render/NanoVGImage.h"
#include "resource_table.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace juce
{

namespace
{
    /** The characters whose glyphs drawGlyph can draw: codes 32 to 126. */
    const String printableAsciiCharacters = [] {
        // The order matters: getEmbeddedFontGlyphMap pairs the glyph at index i with the character
        // at index i.
        String text;

        for (juce_wchar c = 32; c <= 126; ++c)
            text += String::charToString (c);

        return text;
    }();

    // NanoVG keeps at most 32 states, the first of which a frame begins with.
    constexpr size_t maxSavedStates = 31;

    // More cached image textures than this are thinned out after the frame.
    constexpr size_t maxImageTextures = 255;

    NVGcolor toNanoVG (Colour c) noexcept
    {
        return nvgRGBA (c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha());
    }

    /** Lets a paint made in its own space follow a JUCE fill transform. */
    void applyFillTransform (NVGpaint& paint, const AffineTransform& t) noexcept
    {
        // NanoVG stores a matrix column by column, JUCE names its members by row and column, hence
        // the interleaved order. The multiplication applies the paint's own transform first and
        // the fill transform after it.
        const float fillTransform[6] { t.mat00, t.mat10, t.mat01, t.mat11, t.mat02, t.mat12 };
        nvgTransformMultiply (paint.xform, fillTransform);
    }

    int toNanoVG (PathStrokeType::EndCapStyle style) noexcept
    {
        switch (style)
        {
            case PathStrokeType::square: return NVG_SQUARE;
            case PathStrokeType::rounded: return NVG_ROUND;
            case PathStrokeType::butt: break;
        }

        return NVG_BUTT;
    }

    int toNanoVG (PathStrokeType::JointStyle style) noexcept
    {
        switch (style)
        {
            case PathStrokeType::curved: return NVG_ROUND;
            case PathStrokeType::beveled: return NVG_BEVEL;
            case PathStrokeType::mitered: break;
        }

        return NVG_MITER;
    }

    NVGcontext* createNanoVGGL3 (int flags)
    {
        return nvgCreateGL3 (flags);
    }

    /** NanoVG's own edge antialiasing is only wanted where the framebuffer has no multisampling. */
    int getCreateFlags()
    {
        // This asks the framebuffer bound at the moment, so the OpenGL context must be current.
        // Stencil strokes keep a translucent stroke from darkening where it overlaps itself.
        GLint sampleBuffers = 0;
        gl::glGetIntegerv (gl::GL_SAMPLE_BUFFERS, &sampleBuffers);
        return NVG_STENCIL_STROKES | (sampleBuffers > 0 ? 0 : NVG_ANTIALIAS);
    }
}

namespace
{
    /** The serials of the NanoVG contexts that graphics contexts made and have not deleted yet. */
    struct ContextSerials
    {
        SpinLock lock;
        std::map<const NVGcontext*, uint64> serials;
        // Raised before each use, so the first serial is 1 and 0 stays free to mean "no such
        // context".
        uint64 lastSerial = 0;
    };

    ContextSerials& contextSerials()
    {
        static ContextSerials serials;
        return serials;
    }

    void addContextSerial (const NVGcontext* nvg)
    {
        auto& s = contextSerials();
        const SpinLock::ScopedLockType sl (s.lock);
        // A new context may get the address of a deleted one; the fresh serial tells the two
        // apart.
        s.serials[nvg] = ++s.lastSerial;
    }

    void removeContextSerial (const NVGcontext* nvg)
    {
        auto& s = contextSerials();
        const SpinLock::ScopedLockType sl (s.lock);
        s.serials.erase (nvg);
    }

    // Tells which kind of thread built the glyph map; none means that no build has begun.
    enum class GlyphMapBuilder
    {
        none,
        messageThread,
        otherThread
    };
    std::atomic<GlyphMapBuilder> glyphMapBuilder { GlyphMapBuilder::none };
}

//==============================================================================
NanoVGGraphicsContext::NanoVGGraphicsContext (OpenGLContext& context, NanoVGCreator creator)
    : openGLContext (context)
{
    strokePathFunction = [this] (const Path& path, const PathStrokeType& type, const AffineTransform& t) {
        strokePath (path, type, t);
    };

    // A null creator selects the OpenGL 3 back end. The flags are read from OpenGL first, so the
    // context must be current on this thread.
    nvg = (creator != nullptr ? creator : createNanoVGGL3) (getCreateFlags());

    if (nvg == nullptr)
        return;

    addContextSerial (nvg);
    // Loaded at once because setFont falls back to this name when it can't create another font.
    ensureFont (defaultFontName);
}

NanoVGGraphicsContext::~NanoVGGraphicsContext()
{
    // Deleting NanoVG frees its textures and fonts too.
    if (nvg != nullptr)
    {
        // The entry goes before the memory does. In the other order, another thread could register
        // a new context at the freed address and lose its serial here.
        removeContextSerial (nvg);
        nvgDeleteGL3 (nvg);
    }
}

// Gives 0 for null and for a context that is not, or no longer, registered. Whoever keeps a
// context pointer can keep the serial too and compare it later, since an equal address alone
// doesn't prove that it is the same context.
uint64 NanoVGGraphicsContext::getContextSerial (const NVGcontext* context)
{
    if (context == nullptr)
        return 0;

    auto& s = contextSerials();
    const SpinLock::ScopedLockType sl (s.lock);
    const auto found = s.serials.find (context);
    return found != s.serials.end() ? found->second : 0;
}

//==============================================================================
void NanoVGGraphicsContext::beginFrame (int width, int height)
{
    // Only the outermost call starts a frame; a nested one just raises the depth, and its width
    // and height are ignored.
    if (frameDepth++ > 0)
        return;

    // NanoVG starts a frame with a single default state, so the values mirrored here must start
    // afresh with it.
    fill = FillType (Colours::black);
    font = Font();
    savedStates.clear();

    if (nvg == nullptr)
        return;

    nvgReset (nvg);
    // The scale is NanoVG's device pixel ratio: coordinates stay in logical units, while curves
    // and text are prepared for the physical resolution.
    nvgBeginFrame (nvg, (float) width, (float) height, (float) openGLContext.getRenderingScale());
}

void NanoVGGraphicsContext::endFrame()
{
    // The test for 0 comes first so that an unmatched call can't take the depth below zero. After
    // two beginFrame calls the first endFrame lowers the depth to 1 and returns; the second one
    // flushes.
    if (frameDepth == 0 || --frameDepth > 0)
        return;

    if (nvg == nullptr)
        return;

    nvgEndFrame (nvg);

    // Only now: the frame's queued drawing may have used any of the cached textures.
    evictTextures();
}

//==============================================================================
void NanoVGGraphicsContext::setOrigin (Point<int> origin)
{
    if (nvg != nullptr)
        nvgTranslate (nvg, (float) origin.x, (float) origin.y);
}

void NanoVGGraphicsContext::addTransform (const AffineTransform& t)
{
    // NanoVG takes the matrix by columns. The new transform acts on coordinates before the ones
    // already set, so nested components add theirs from the outside in.
    if (nvg != nullptr)
        nvgTransform (nvg, t.mat00, t.mat10, t.mat01, t.mat11, t.mat02, t.mat12);
}

//==============================================================================
bool NanoVGGraphicsContext::clipToRectangle (const Rectangle<int>& r)
{
    if (nvg == nullptr)
        return false;

    nvgIntersectScissor (nvg, (float) r.getX(), (float) r.getY(), (float) r.getWidth(), (float) r.getHeight());

    const auto bounds = getClipBounds();
    // The bounds were cut to whole numbers, so a clip less than one unit wide or high counts as
    // nothing left to draw.
    return bounds.getWidth() >= 1 && bounds.getHeight() >= 1;
}

bool NanoVGGraphicsContext::clipToRectangleList (const RectangleList<int>& list)
{
    if (nvg == nullptr)
        return false;

    // Clipping to no rectangle at all leaves nothing, as in JUCE's own contexts.
    if (list.isEmpty())
        nvgIntersectScissor (nvg, 0.0f, 0.0f, 0.0f, 0.0f);

    for (const auto& r : list)
        nvgIntersectScissor (nvg, (float) r.getX(), (float) r.getY(), (float) r.getWidth(), (float) r.getHeight());

    const auto bounds = getClipBounds();
    return bounds.getWidth() >= 1 && bounds.getHeight() >= 1;
}

void NanoVGGraphicsContext::clipToPath (const Path& path, const AffineTransform& t)
{
    if (nvg == nullptr)
        return;

    // NanoVG's scissor is a rectangle, so the clip is the bounding box of the transformed path;
    // drawing between the outline and that box stays visible.
    const auto bounds = path.getBoundsTransformed (t);
    nvgIntersectScissor (nvg, bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
}

bool NanoVGGraphicsContext::clipRegionIntersects (const Rectangle<int>& r)
{
    return getClipBounds().intersects (r);
}

Rectangle<int> NanoVGGraphicsContext::getClipBounds() const
{
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;

    // Without a scissor the whole frame is the clip.
    if (nvg == nullptr || nvgCurrentScissor (nvg, &x, &y, &w, &h) == 0)
        return { 0, 0, frameWidth, frameHeight };

    return { (int) x, (int) y, (int) w, (int) h };
}

bool NanoVGGraphicsContext::isClipEmpty() const
{
    const auto bounds = getClipBounds();
    return bounds.getWidth() < 0 || bounds.getHeight() < 0;
}

//==============================================================================
void NanoVGGraphicsContext::saveState()
{
    // Mirrors NanoVG's own stack, which ignores saves beyond its depth.
    if (nvg == nullptr || savedStates.size() >= maxSavedStates)
        return;

    // NanoVG knows nothing of the JUCE fill and font, so they are pushed here beside its own save.
    // Each push needs its nvgSave and each pop its nvgRestore, or the two stacks drift apart.
    savedStates.push_back ({ fill, font });
    nvgSave (nvg);
}

void NanoVGGraphicsContext::restoreState()
{
    // The frame's first state is never dropped.
    if (nvg == nullptr || savedStates.empty())
        return;

    fill = savedStates.back().fill;
    font = savedStates.back().font;
    savedStates.pop_back();
    nvgRestore (nvg);
}

void NanoVGGraphicsContext::beginTransparencyLayer (float opacity)
{
    if (nvg == nullptr)
        return;

    // There is no offscreen layer: the opacity applies to each shape by itself, so overlapping
    // shapes in the layer show through one another. The saved state lets endTransparencyLayer
    // bring the former opacity back, and with it the fill, font, transform and clip from before
    // the layer.
    saveState();
    nvgGlobalAlpha (nvg, opacity);
}

void NanoVGGraphicsContext::endTransparencyLayer()
{
    restoreState();
}

//==============================================================================
void NanoVGGraphicsContext::setFill (const FillType& newFill)
{
    fill = newFill;
}

void NanoVGGraphicsContext::setOpacity (float opacity)
{
    fill.setOpacity (jlimit (0.0f, 1.0f, opacity));
}

//==============================================================================
void NanoVGGraphicsContext::fillRect (const Rectangle<int>& r, bool)
{
    fillRect (r.toFloat());
}

void NanoVGGraphicsContext::fillRect (const Rectangle<float>& r)
{
    if (nvg == nullptr)
        return;

    nvgBeginPath (nvg);
    applyFillPaint();
    nvgRect (nvg, r.getX(), r.getY(), r.getWidth(), r.getHeight());
    nvgFill (nvg);
}

void NanoVGGraphicsContext::fillRectList (const RectangleList<float>& list)
{
    for (const auto& r : list)
        fillRect (r);
}

void NanoVGGraphicsContext::fillPath (const Path& path, const AffineTransform& t)
{
    if (nvg == nullptr)
        return;

    // addPath begins the NanoVG path itself, so whatever path was there before is discarded.
    addPath (path, t);
    applyFillPaint();
    nvgFill (nvg);
}

void NanoVGGraphicsContext::drawImage (const Image& image, const AffineTransform& t)
{
    if (nvg == nullptr || ! image.isValid())
        return;

    const auto textureId = getTextureFor (image, false);

    if (textureId == 0)
        return;

    // The image's pixels go where t puts them, as in JUCE's own contexts: the outline and the
    // pattern both follow t (without touching the state stack).
    const auto w = (float) image.getWidth();
    const auto h = (float) image.getHeight();

    nvgBeginPath (nvg);
    // transformPoint changes its arguments in place, so the lambda takes copies and returns them
    // as a point.
    const auto corner = [&t] (float x, float y) { t.transformPoint (x, y); return Point<float> (x, y); };
    const Point<float> corners[] { corner (0.0f, 0.0f), corner (w, 0.0f), corner (w, h), corner (0.0f, h) };
    nvgMoveTo (nvg, corners[0].x, corners[0].y);

    for (int i = 1; i < 4; ++i)
        nvgLineTo (nvg, corners[i].x, corners[i].y);

    nvgClosePath (nvg);

    // The pattern covers the untransformed image and then follows t like the corners. For a 100 by
    // 50 image scaled by 2, the outline is 200 by 100 and the pattern is stretched to the same
    // size. Of the fill, just the opacity counts here.
    auto paint = nvgImagePattern (nvg, 0.0f, 0.0f, w, h, 0.0f, textureId, fill.getOpacity());
    applyFillTransform (paint, t);
    nvgFillPaint (nvg, paint);
    nvgFill (nvg);
}

void NanoVGGraphicsContext::drawLine (const Line<float>& line)
{
    if (nvg == nullptr)
        return;

    nvgBeginPath (nvg);
    nvgMoveTo (nvg, line.getStartX(), line.getStartY());
    nvgLineTo (nvg, line.getEndX(), line.getEndY());
    applyStrokePaint();
    nvgStroke (nvg);
}

//==============================================================================
void NanoVGGraphicsContext::setFont (const Font& newFont)
{
    font = newFont;

    if (nvg == nullptr)
        return;

    // Each name and style pair is registered under its own key, though ensureFont loads the same
    // embedded font for all of them. The call also sets currentGlyphMap, which drawGlyph relies
    // on.
    const auto key = newFont.getTypefaceName() + "-" + newFont.getTypefaceStyle();
    nvgFontFace (nvg, (ensureFont (key) ? key : defaultFontName).toRawUTF8());
    nvgFontSize (nvg, newFont.getHeight());
}

void NanoVGGraphicsContext::drawGlyph (int glyphNumber, const AffineTransform& t)
{
    if (nvg == nullptr || currentGlyphMap == nullptr)
        return;

    // JUCE passes glyph numbers but nvgText wants characters, so the number is looked up
    // backwards. Numbers not in the map are drawn as a question mark.
    const auto found = currentGlyphMap->find (glyphNumber);
    const char character = found != currentGlyphMap->end() ? (char) found->second : '?';

    nvgFillColor (nvg, toNanoVG (fill.colour));
    // The end pointer makes this a text of one character that needs no terminator. Its position is
    // the translation in t; its size is the one that setFont gave NanoVG.
    nvgText (nvg, t.mat02, t.mat12, &character, &character + 1);
}

bool NanoVGGraphicsContext::drawTextLayout (const AttributedString& text, const Rectangle<float>& area)
{
    // True tells JUCE that the text is dealt with, so it doesn't lay it out and draw it by itself.
    if (nvg == nullptr)
        return true;

    // The loop below replaces the current font, and the clip and alignment change too;
    // restoreState undoes all of this for the caller.
    saveState();
    nvgIntersectScissor (nvg, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    nvgTextAlign (nvg, NVG_ALIGN_LEFT | NVG_ALIGN_TOP);

    const auto& allText = text.getText();
    auto x = area.getX();

    for (int i = 0; i < text.getNumAttributes(); ++i)
    {
        const auto& attribute = text.getAttribute (i);
        setFont (attribute.font);
        nvgFillColor (nvg, toNanoVG (attribute.colour));

        const auto run = allText.substring (attribute.range.getStart(), attribute.range.getEnd());
        // nvgText returns the x position after the run, where the next one starts. The runs thus
        // form a single line from the area's left edge, cut off by the scissor instead of wrapped.
        x = nvgText (nvg, x, area.getY(), run.toRawUTF8(), nullptr);
    }

    restoreState();
    return true;
}

//==============================================================================
void NanoVGGraphicsContext::prepareGlyphMap()
{
    // The result isn't needed, only the build on first use: calling this early decides which
    // thread creates the JUCE typeface.
    getEmbeddedFontGlyphMap();
}

bool NanoVGGraphicsContext::isGlyphMapReady() noexcept
{
    return glyphMapBuilder.load() != GlyphMapBuilder::none;
}

bool NanoVGGraphicsContext::wasGlyphMapBuiltOnMessageThread() noexcept
{
    return glyphMapBuilder.load() == GlyphMapBuilder::messageThread;
}

const NanoVGGraphicsContext::GlyphMap& NanoVGGraphicsContext::getEmbeddedFontGlyphMap()
{
    // JUCE's glyph numbers are the platform typeface's own (character codes on Linux, font
    // glyph indices elsewhere), so they come from a JUCE typeface of the same font, made once.
    static const GlyphMap glyphMap = [] {
        GlyphMap map;

        // Asking without creating avoids making a message manager as a side effect; if there is
        // none, the build counts as done on another thread.
        const auto* messageManager = MessageManager::getInstanceWithoutCreating();
        glyphMapBuilder = messageManager != nullptr && messageManager->isThisTheMessageThread()
                              ? GlyphMapBuilder::messageThread
                              : GlyphMapBuilder::otherThread;

        // If no typeface can be made, the map stays empty for the rest of the run and drawGlyph
        // shows a question mark for each glyph.
        if (auto typeface = Typeface::createSystemTypefaceFor (cmn::BinaryData::robotoRegularTtf,
                                                               (size_t) cmn::BinaryData::robotoRegularTtfSize))
        {
            Array<int> glyphs;
            Array<float> offsets;
            typeface->getGlyphPositions (printableAsciiCharacters, glyphs, offsets);

            // A later character with the same glyph number replaces an earlier one.
            for (int i = 0; i < jmin (glyphs.size(), printableAsciiCharacters.length()); ++i)
                map[glyphs.getUnchecked (i)] = (char16_t) printableAsciiCharacters[i];
        }

        return map;
    }();

    return glyphMap;
}

bool NanoVGGraphicsContext::ensureFont (const String& name)
{
    // NanoVG keeps a created font until the context is deleted, so each name is loaded once and
    // later calls just switch the current glyph map.
    if (const auto found = glyphMaps.find (name); found != glyphMaps.end())
    {
        currentGlyphMap = found->second;
        return true;
    }

    // NanoVG reads the embedded bytes in place and never writes or frees them.
    auto* data = const_cast<unsigned char*> (cmn::BinaryData::robotoRegularTtf);

    // The final 0 tells NanoVG not to free the data. A negative result is failure; the name is
    // then not remembered, so a later call tries again, and currentGlyphMap stays as it was.
    if (nvgCreateFontMem (nvg, name.toRawUTF8(), data, cmn::BinaryData::robotoRegularTtfSize, 0) < 0)
        return false;

    // Every name shares the one static map, so these pointers own nothing and remain valid after
    // this context is gone.
    currentGlyphMap = glyphMaps[name] = &getEmbeddedFontGlyphMap();
    return true;
}

void NanoVGGraphicsContext::strokePath (const Path& path, const PathStrokeType& type, const AffineTransform& t)
{
    if (nvg == nullptr)
        return;

    // Cap, join and width stay in NanoVG's state after this stroke, until they are set again or
    // restoreState brings back older ones.
    nvgLineCap (nvg, toNanoVG (type.getEndStyle()));
    nvgLineJoin (nvg, toNanoVG (type.getJointStyle()));
    nvgStrokeWidth (nvg, type.getStrokeThickness());
    addPath (path, t);
    applyStrokePaint();
    nvgStroke (nvg);
}

void NanoVGGraphicsContext::addPath (const Path& path, const AffineTransform& t)
{
    // applyTransform works in place and the caller's path is const, hence the copy.
    Path transformed (path);
    transformed.applyTransform (t);

    nvgBeginPath (nvg);
    int closedSubPaths = 0;

    for (Path::Iterator i (transformed); i.next();)
    {
        switch (i.elementType)
        {
            case Path::Iterator::startNewSubPath: nvgMoveTo (nvg, i.x1, i.y1); break;
            case Path::Iterator::lineTo: nvgLineTo (nvg, i.x1, i.y1); break;
            case Path::Iterator::quadraticTo: nvgQuadTo (nvg, i.x1, i.y1, i.x2, i.y2); break;
            case Path::Iterator::cubicTo: nvgBezierTo (nvg, i.x1, i.y1, i.x2, i.y2, i.x3, i.y3); break;
            case Path::Iterator::closePath:
                nvgClosePath (nvg);
                // The winding belongs to the sub-path just closed, so it must be set before the
                // next one starts. Closed sub-paths alternate by order, not by shape: the first is
                // solid, the second a hole, the third solid. A ring given as outer then inner
                // circle gets its opening this way. Open sub-paths aren't counted.
                nvgPathWinding (nvg, (closedSubPaths++ % 2) == 0 ? NVG_SOLID : NVG_HOLE);
                break;
        }
    }
}

// Builds a paint for a gradient or a tiled image. On false, paint has not been set and must not be
// used: the fill is a plain colour, the gradient has fewer than two stops, or no texture could be
// made.
bool NanoVGGraphicsContext::makeFillPaint (NVGpaint& paint)
{
    if (fill.isGradient())
    {
        const auto& gradient = *fill.gradient;
        const auto numColours = gradient.getNumColours();

        if (numColours < 2)
            return false;

        const auto opacity = fill.getOpacity();
        const auto first = toNanoVG (gradient.getColour (0).withMultipliedAlpha (opacity));
        const auto last = toNanoVG (gradient.getColour (numColours - 1).withMultipliedAlpha (opacity));
        const auto firstPosition = (float) gradient.getColourPosition (0);
        const auto lastPosition = (float) gradient.getColourPosition (numColours - 1);

        // NanoVG blends two colours; they sit where JUCE puts the first and last stop.
        if (gradient.isRadial)
        {
            // The distance between the points is the full radius. With a radius of 100 and stops
            // at 0.25 and 1, the blend runs from 25 to 100.
            const auto radius = gradient.point1.getDistanceFrom (gradient.point2);
            paint = nvgRadialGradient (nvg, gradient.point1.x, gradient.point1.y,
                                       radius * firstPosition, radius * lastPosition, first, last);
        }
        else
        {
            // The line is shortened to the outer stops: from x 0 to 200 with stops at 0.1 and 0.9,
            // the blend runs from 20 to 180.
            const auto start = gradient.point1 + (gradient.point2 - gradient.point1) * firstPosition;
            const auto end = gradient.point1 + (gradient.point2 - gradient.point1) * lastPosition;
            paint = nvgLinearGradient (nvg, start.x, start.y, end.x, end.y, first, last);
        }

        applyFillTransform (paint, fill.transform);
        return true;
    }

    if (fill.isTiledImage())
    {
        const auto textureId = getTextureFor (fill.image, true);

        if (textureId == 0)
            return false;

        // The pattern's size is that of one tile; the repeat flags given to the texture carry it
        // on beyond that.
        paint = nvgImagePattern (nvg, 0.0f, 0.0f, (float) fill.image.getWidth(), (float) fill.image.getHeight(),
                                 0.0f, textureId, fill.getOpacity());
        applyFillTransform (paint, fill.transform);
        return true;
    }

    return false;
}

void NanoVGGraphicsContext::applyFillPaint()
{
    if (fill.isColour())
    {
        nvgFillColor (nvg, toNanoVG (fill.colour));
        return;
    }

    // makeFillPaint refuses a gradient with a single stop, so it is drawn here as a flat colour.
    if (fill.isGradient() && fill.gradient->getNumColours() == 1)
    {
        nvgFillColor (nvg, toNanoVG (fill.gradient->getColour (0).withMultipliedAlpha (fill.getOpacity())));
        return;
    }

    NVGpaint paint;

    if (makeFillPaint (paint))
        nvgFillPaint (nvg, paint);
}

void NanoVGGraphicsContext::applyStrokePaint()
{
    if (fill.isColour())
    {
        nvgStrokeColor (nvg, toNanoVG (fill.colour));
        return;
    }

    NVGpaint paint;

    if (makeFillPaint (paint))
        nvgStrokePaint (nvg, paint);
}

//==============================================================================
int NanoVGGraphicsContext::getTextureFor (const Image& image, bool tiled)
{
    // Images that share their pixel data share a texture. The tiled flag is part of the key
    // because repeating is fixed when a texture is created, so one image may need two textures.
    const ImageKey key { image.getPixelData(), tiled };

    if (const auto found = imageTextures.find (key); found != imageTextures.end())
    {
        // evictTextures goes by this count to find the least used textures.
        ++found->second.useCount;
        return found->second.textureId;
    }

    const auto textureId = createNanoVGTexture (nvg, image, tiled ? (NVG_IMAGE_REPEATX | NVG_IMAGE_REPEATY) : 0);

    // A failure isn't cached, so the next use tries again; 0 tells the callers to do without the
    // image.
    if (textureId == 0)
        return 0;

    imageTextures[key] = { image, textureId, 1 };
    return textureId;
}

// Deletes the textures with the lowest use count and takes that count off the others, so that old
// popularity fades. Counts of 1, 1 and 4 leave one texture with 3; if all counts are equal, all
// textures go. The cache may still be above the limit afterwards.
void NanoVGGraphicsContext::evictTextures()
{
    if (imageTextures.size() <= maxImageTextures)
        return;

    auto leastUsed = std::numeric_limits<int>::max();

    for (const auto& entry : imageTextures)
        leastUsed = std::min (leastUsed, entry.second.useCount);

    for (auto it = imageTextures.begin(); it != imageTextures.end();)
    {
        if (it->second.useCount == leastUsed)
        {
            nvgDeleteImage (nvg, it->second.textureId);
            // erase returns the next entry, as the iterator to the removed one is no longer valid.
            it = imageTextures.erase (it);
        }
        else
        {
            it->second.useCount -= leastUsed;
            ++it;
        }
    }
}

//==============================================================================
NanoVGGraphicsContext* createNanoVGGraphicsContext (OpenGLContext& context)
{
    // The caller owns the result and gives it back through deleteNanoVGGraphicsContext. Creating
    // and deleting both use OpenGL, so the context must be current each time.
    return new NanoVGGraphicsContext (context);
}

void deleteNanoVGGraphicsContext (NanoVGGraphicsContext* context) noexcept
{
    delete context;
}

// Call this before the first context is made if the thread matters: otherwise that context's
// constructor builds the glyph map on its own thread. Later calls change nothing.
void prepareNanoVGGraphicsContexts()
{
    NanoVGGraphicsContext::prepareGlyphMap();
}

} // namespace juce
