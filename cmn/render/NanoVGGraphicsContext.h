#pragma once

#include <juce_opengl/juce_opengl.h>

#include <map>
#include <tuple>
#include <vector>

struct NVGcontext;
struct NVGpaint;

namespace juce
{

/** A JUCE graphics context that draws through NanoVG into the current OpenGL framebuffer.

    Every OpenGL context owns one, created and deleted on its render thread (see
    OpenGLContext::nanoVGContext). Renderers either draw with JUCE calls on it (wrapped in a
    juce::Graphics) or with NanoVG calls on its public `nvg` handle.

    Every font is drawn with the one embedded TrueType font (Roboto Regular), registered with
    NanoVG under the requested name. When NanoVG cannot be created `nvg` stays null and every
    operation does nothing.

    Only to be used on the OpenGL render thread.
*/
class NanoVGGraphicsContext : public LowLevelGraphicsContext
{
public:
    /** Makes the NanoVG context with nvgCreateGL3 (which the destructor pairs with
        nvgDeleteGL3), or returns null on failure.
    */
    using NanoVGCreator = NVGcontext* (*) (int createFlags);

    /** Creates NanoVG for the GL context that is current on this thread. The creator defaults to
        NanoVG's OpenGL 3 back end.
    */
    explicit NanoVGGraphicsContext (OpenGLContext&, NanoVGCreator creator = nullptr);
    ~NanoVGGraphicsContext() override;

    //==============================================================================
    /** Begins a NanoVG frame of the given size in physical pixels; nested calls only count up. */
    void beginFrame (int width, int height);

    /** Ends the frame begun by the matching beginFrame; the outermost call flushes NanoVG's
        queued drawing, then drops cached textures that are no longer wanted.
    */
    void endFrame();

    /** Builds the map from JUCE glyph numbers to characters of the embedded font, once per
        process. Creating the typeface this needs does not belong on a render thread, so every
        OpenGLContext::attachTo calls this on the message thread (through
        prepareNanoVGGraphicsContexts) before its render thread can start, whoever attaches the
        first context. Only a graphics context made without any attached OpenGLContext would
        build the map on its own thread.
    */
    static void prepareGlyphMap();

    /** Whether the glyph map exists, and whether it was built on the message thread. */
    static bool isGlyphMapReady() noexcept;
    static bool wasGlyphMapBuiltOnMessageThread() noexcept;

    /** A number that names one NanoVG context made by a graphics context, never reused while
        the process runs (unlike the context's address); 0 for null or any other NanoVG context.
        Textures belong to the NanoVG context that made them: a holder of a texture id compares
        this to know whether its id still means its texture. Any thread.
    */
    static uint64 getContextSerial (const NVGcontext*);

    /** How many image textures are cached. */
    int getNumImageTextures() const noexcept { return (int) imageTextures.size(); }

    //==============================================================================
    bool isVectorDevice() const override { return false; }
    void setOrigin (Point<int>) override;
    void addTransform (const AffineTransform&) override;
    float getPhysicalPixelScaleFactor() override { return physicalPixelScaleFactor; }

    bool clipToRectangle (const Rectangle<int>&) override;
    bool clipToRectangleList (const RectangleList<int>&) override;
    void excludeClipRectangle (const Rectangle<int>&) override {}
    void clipToPath (const Path&, const AffineTransform&) override;
    void clipToImageAlpha (const Image&, const AffineTransform&) override {}

    bool clipRegionIntersects (const Rectangle<int>&) override;
    Rectangle<int> getClipBounds() const override;
    bool isClipEmpty() const override;

    void saveState() override;
    void restoreState() override;

    void beginTransparencyLayer (float opacity) override;
    void endTransparencyLayer() override;

    void setFill (const FillType&) override;
    void setOpacity (float) override;
    void setInterpolationQuality (Graphics::ResamplingQuality) override {}

    void fillRect (const Rectangle<int>&, bool replaceExistingContents) override;
    void fillRect (const Rectangle<float>&) override;
    void fillRectList (const RectangleList<float>&) override;
    void fillPath (const Path&, const AffineTransform&) override;
    void drawImage (const Image&, const AffineTransform&) override;
    void drawLine (const Line<float>&) override;

    void setFont (const Font&) override;
    const Font& getFont() override { return font; }
    void drawGlyph (int glyphNumber, const AffineTransform&) override;
    bool drawTextLayout (const AttributedString&, const Rectangle<float>&) override;

    //==============================================================================
    OpenGLContext& openGLContext;

    /** The NanoVG font used when a font cannot be registered under its own name. */
    const String defaultFontName { "Roboto-regular" };

    /** Null when NanoVG could not be created. */
    NVGcontext* nvg = nullptr;

private:
    using GlyphMap = std::map<int, char16_t>;

    struct ImageTexture
    {
        Image image; // holds the pixel data, so its address cannot be reused while cached
        int textureId = 0;
        int useCount = 0;
    };

    struct ImageKey
    {
        const ImagePixelData* pixelData;
        bool tiled;

        bool operator<(const ImageKey& other) const noexcept
        {
            return std::tie (pixelData, tiled) < std::tie (other.pixelData, other.tiled);
        }
    };

    struct SavedState
    {
        FillType fill;
        Font font;
    };

    static const GlyphMap& getEmbeddedFontGlyphMap();

    bool ensureFont (const String& name);
    void strokePath (const Path&, const PathStrokeType&, const AffineTransform&);
    void addPath (const Path&, const AffineTransform&);
    bool makeFillPaint (NVGpaint& paint);
    void applyFillPaint();
    void applyStrokePaint();
    int getTextureFor (const Image&, bool tiled);
    void evictTextures();

    int frameDepth = 0;
    const int frameWidth = 0, frameHeight = 0;
    const float physicalPixelScaleFactor = 1.0f;
    FillType fill { Colours::black };
    Font font;
    std::vector<SavedState> savedStates;
    std::map<String, const GlyphMap*> glyphMaps;
    const GlyphMap* currentGlyphMap = nullptr;
    std::map<ImageKey, ImageTexture> imageTextures;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NanoVGGraphicsContext)
};

} // namespace juce
