#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "cmn/core/LevelMeasurer.h"
#include "cmn/render/Render3DManager.h"
#include "cmn/render/Renderer3D.h"
#include "cmn/ui/PluginLookAndFeel.h"

#include <atomic>
#include <memory>

namespace juce
{
class NanoVGImage;
}

namespace cmn
{

/** A level meter and a volume fader in one control: up to two animated bars, one per audio
    channel, drawn on the GPU through the editor's renderer registry, with a slider lying over
    them whose thumb image rides along the bars.

    Bars and slider share one scale: a position p in [0, 1] is the level 20 ln p + 6 dB, so full
    scale is +6 dB, exp (-0.3) is 0 dB and 0 is silence (-100 dB or lower).

    The fader is itself the client record of a level measurer: the audio thread writes peaks
    into it under the record's spin lock, and the fader's 40 ms timer takes them from there.
    Everything else runs on the message thread, except the bars' drawing (OpenGL thread).
*/
class LevelFader : public juce::Component,
                   public LevelMeasurer::Client,
                   public juce::Renderer3D
{
public:
    class LevelBar;
    class UpdateTimer;
    class VolumeSlider;

    /** The manager is the editor's renderer registry; it must outlive the fader. */
    explicit LevelFader (juce::Render3DManager* manager);
    ~LevelFader() override;

    /** Detaches from the current measurer and attaches to m (which may be null): the timer runs
        while a measurer is attached; without one the bars are deleted. */
    void setLevelMeasurer (LevelMeasurer::Ptr m);
    LevelMeasurer* getLevelMeasurer() const noexcept { return levelMeasurer.get(); }

    /** Where the slider shows its value while hovered or dragged. */
    void setPopupParent (juce::Component* parent);

    /** One animation tick: bars follow the channel count, take each channel's peak (once) and
        fall back slowly; the clip mark lights above +5.6 dB. */
    void updateBars();

    void resized() override;

    /** The part of the fader that the slider and the bars share. */
    virtual juce::Rectangle<float> getBarArea();

    //==============================================================================
    /** The fader's scale: 20 ln p + 6 dB for a position p > 0, else the silence level. */
    static double positionToDb (double position) noexcept;
    /** exp ((dB - 6) * 0.05) above the silence level, else 0. */
    static double dbToPosition (double db) noexcept;
    /** exp (-0.3): the position of 0 dB. */
    static double zeroDbPosition() noexcept;
    static constexpr double silenceDb = -100.0;

    // Only the bars draw; the fader's own renderer side stays empty.
    void init3D() override {}
    void render3D() override {}
    void release3D() override {}

    bool isHorizontal() const noexcept { return horizontal; }
    VolumeSlider& getVolumeSlider() const noexcept { return *volumeSlider; }
    UpdateTimer& getUpdateTimer() const noexcept { return *updateTimer; }
    int getNumBars() const noexcept { return bars.size(); }
    LevelBar* getBar (int index) const noexcept { return bars[index]; }
    juce::Render3DManager* getRenderManager() const noexcept { return renderManager; }

    /** Most bars shown, whatever the channel count. */
    int maxBars = 2;

    /** Background of each bar and base colour of its bevel. */
    juce::Colour barBackgroundColour { 0xff000000 };

protected:
    void deleteBars();

private:
    juce::Render3DManager* renderManager;
    LevelMeasurer::Ptr levelMeasurer;
    const bool horizontal = true; // every fader of the plug-in is horizontal
    std::unique_ptr<VolumeSlider> volumeSlider;
    std::unique_ptr<UpdateTimer> updateTimer;
    juce::OwnedArray<LevelBar> bars;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelFader)
};

//==============================================================================
/** One channel's bar: a fixed gradient that the level uncovers, and a red clip mark at the far
    end, drawn in the OpenGL pass; painting adds only a one-pixel bevel around it. */
class LevelFader::LevelBar : public juce::Component,
                             public juce::Renderer3D
{
public:
    explicit LevelBar (LevelFader& owner);

    /** Leaves the renderer registry first: that waits until the OpenGL thread has released the
        bar's texture. */
    ~LevelBar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void init3D() override;
    void render3D() override;
    void release3D() override;

    /** The shown length as a position p, and the brightness of the clip mark. */
    float getLevel() const noexcept { return level.load(); }
    float getClipLevel() const noexcept { return clipLevel.load(); }

    /** The part of the bar a level lights. */
    juce::Rectangle<float> getLitArea (float level) const noexcept;

    /** Message thread; the render thread picks the values up in its next frame. */
    void setLevels (float newLevel, float newClipLevel) noexcept;
    void setBackgroundColour (juce::Colour c) noexcept { background.exchange (c.getARGB()); }
    juce::Colour getBackgroundColour() const noexcept { return juce::Colour (background.load()); }

    static constexpr juce::uint32 clipMarkColour = 0xffff0000;
    static constexpr float clipMarkExtent = 4.0f;

private:
    juce::Render3DManager* renderManager;
    LevelFader& owner;
    std::atomic<float> level { 0.0f };
    std::atomic<float> clipLevel { 0.0f };

    // Copies the render thread reads, so it never touches the components themselves.
    std::atomic<juce::uint32> background;
    std::atomic<juce::uint64> packedSize { 0 }; // width << 32 | height

    std::unique_ptr<juce::NanoVGImage> image; // OpenGL thread only

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelBar)
};

//==============================================================================
/** Drives the bar animation. */
class LevelFader::UpdateTimer : public juce::Timer
{
public:
    explicit UpdateTimer (LevelFader& f) : fader (f) {}

    void timerCallback() override { fader.updateBars(); }

    static constexpr int intervalMs = 40;

private:
    LevelFader& fader;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateTimer)
};

//==============================================================================
/** The fader's slider: only its thumb image is drawn, the bars behind it are its track. Values
    read and snap in dB of the fader's scale, in 0.1 dB steps with a catch around 0 dB, and a
    double-click always returns to 0 dB. */
class LevelFader::VolumeSlider : public juce::Slider,
                                 public PluginLookAndFeel::ImageThumbSlider
{
public:
    explicit VolumeSlider (bool horizontal);

    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    juce::String getTextFromValue (double value) override;
    double snapValue (double attemptedValue, DragMode dragMode) override;

    juce::Rectangle<float> getThumbBounds() const;
    float getThumbWidth() const;
    float getThumbHeight() const;

    juce::Image getThumbImage() const override { return thumbImage; }

    juce::Image thumbImage;

private:
    bool isHorizontalStyle() const noexcept { return getSliderStyle() == LinearHorizontal; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolumeSlider)
};

} // namespace cmn
