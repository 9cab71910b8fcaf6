#pragma once

// Shared by the film-strip and knob tests: a processor with the frame's parameters plus a few
// whose ranges the knob treats differently, a window that sends real mouse and key events
// with chosen times (so clicks pair into double-clicks or not), a host-side gesture recorder,
// bytes that end right before unreadable memory, and a small PNG strip builder.

#include "tests/common/MinimalFrameProcessor.h"
#include "tests/gui/ui/GuiTestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace copperhaze::test
{

/** The frame's processor with the effect's four parameters (0 to 100 in steps of 1) and three
    more: "mode" (three values), "skewed" (0 to 100, skew 0.5) and "smooth" (0 to 1, no step). */
class KnobTestProcessor : public MinimalFrameProcessor
{
public:
    KnobTestProcessor() : MinimalFrameProcessor (&addTestParameters) {}

    static void addTestParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
    {
        addPlainEffectParameters (layout);

        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "mode", 1 }, "Mode",
                                                                 juce::NormalisableRange<float> (0.0f, 2.0f, 1.0f), 0.0f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "skewed", 1 }, "Skewed",
                                                                 juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f, 0.5f), 25.0f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "smooth", 1 }, "Smooth",
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f), 0.25f));
    }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *parameters.getParameter (id); }

    /** The parameter's plain value. */
    float value (const juce::String& id) { return parameters.getRawParameterValue (id)->load(); }

    /** Sets a plain value as a host would. */
    void setValue (const juce::String& id, float plainValue)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

protected:
    /** A processor whose parameters the given function adds (these among them, as a rule). */
    explicit KnobTestProcessor (AddParameters addParameters) : MinimalFrameProcessor (std::move (addParameters)) {}
};

/** What the host hears of one parameter: gestures and value changes. */
class GestureRecorder : public juce::AudioProcessorListener
{
public:
    GestureRecorder (juce::AudioProcessor& p, juce::RangedAudioParameter& watched)
        : processor (p), index (watched.getParameterIndex())
    {
        processor.addListener (this);
    }

    ~GestureRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int i, float) override
    {
        if (i == index)
        {
            ++changes;
            if (! inGesture)
                ++changesOutsideGesture;
        }
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int i) override
    {
        if (i == index)
        {
            ++begins;
            inGesture = true;
        }
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int i) override
    {
        if (i == index)
        {
            ++ends;
            inGesture = false;
        }
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void reset() { begins = ends = changes = changesOutsideGesture = 0; }

    int begins = 0, ends = 0, changes = 0, changesOutsideGesture = 0;
    bool inGesture = false;

private:
    juce::AudioProcessor& processor;
    const int index;
};

/** A top-level window for controls that sends mouse events through its peer with times the
    test chooses: presses more than the double-click time apart stay single clicks. */
class ControlWindow : public TestWindow
{
public:
    explicit ControlWindow (int w = 480, int h = 260, juce::Colour fill = juce::Colour (0xff17212b))
        : TestWindow (fill, w, h)
    {
    }

    /** Position of a point of a child component in this window. */
    juce::Point<int> at (juce::Component& c, juce::Point<int> local) { return getLocalPoint (&c, local); }

    /** A left-button press; extra keys (Alt, Shift...) are held for this press only. */
    void press (juce::Point<int> p, juce::ModifierKeys extra = {})
    {
        // Mouse events take the keyboard's keys from JUCE's current modifiers, not the peer event.
        const auto keys = juce::ModifierKeys::currentModifiers;
        juce::ModifierKeys::currentModifiers = extra.withoutMouseButtons();
        sendMouse (p, extra.withFlags (juce::ModifierKeys::leftButtonModifier), 1000);
        juce::ModifierKeys::currentModifiers = keys;
    }

    void dragTo (juce::Point<int> p) { sendMouse (p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 20); }
    void release (juce::Point<int> p) { sendMouse (p, {}, 20); }
    void click (juce::Point<int> p, juce::ModifierKeys extra = {})
    {
        press (p, extra);
        release (p);
    }

    /** Two presses 60 ms apart at the same place. */
    void doubleClick (juce::Point<int> p, const std::function<void()>& betweenClicks = {})
    {
        press (p);
        release (p);

        if (betweenClicks)
            betweenClicks();

        sendMouse (p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 20);
        release (p);
    }

    /** Moves the X pointer itself to p (JUCE asks the server where it is for hovering). */
    void move (juce::Point<int> p)
    {
        juce::Desktop::setMousePosition (localPointToGlobal (p));
        sendMouse (p, {}, 20);
        pumpUntil ([this, p] { return getLocalPoint (nullptr, juce::Desktop::getMousePosition()) == p; }, 2000);
    }

    void type (const juce::String& text)
    {
        for (auto c : text)
            key (juce::KeyPress (c, {}, c));
    }
};

/** A copy of some bytes placed so that the byte after the last one is unreadable: a read past
    the end stops the test program on the spot instead of passing unnoticed. */
class GuardedBytes
{
public:
    GuardedBytes (const void* source, size_t size)
    {
#if defined(__linux__)
        const auto page = (size_t) sysconf (_SC_PAGESIZE);
        const auto dataPages = (size + page - 1) / page;
        mappedSize = (dataPages + 1) * page;
        mapped = mmap (nullptr, mappedSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

        if (mapped != MAP_FAILED)
        {
            auto* guard = static_cast<char*> (mapped) + dataPages * page;
            mprotect (guard, page, PROT_NONE);
            start = guard - size;
        }
        else
        {
            mapped = nullptr;
        }
#endif

        if (start == nullptr)
        {
            fallback.resize (juce::jmax ((size_t) 1, size));
            start = fallback.data();
        }

        if (size > 0)
            std::memcpy (start, source, size);

        length = size;
    }

    ~GuardedBytes()
    {
#if defined(__linux__)
        if (mapped != nullptr)
            munmap (mapped, mappedSize);
#endif
    }

    const void* data() const noexcept { return start; }
    size_t size() const noexcept { return length; }

private:
    void* mapped = nullptr;
    size_t mappedSize = 0;
    char* start = nullptr;
    size_t length = 0;
    std::vector<char> fallback;

    JUCE_DECLARE_NON_COPYABLE (GuardedBytes)
};

/** PNG chunk bytes: length, type, data and a correct CRC. */
inline juce::MemoryBlock pngChunk (const char* type, const void* data, size_t size)
{
    juce::MemoryBlock chunk;
    juce::MemoryOutputStream out (chunk, false);
    out.writeIntBigEndian ((int) size);
    out.write (type, 4);
    out.write (data, size);

    juce::uint32 crc = 0xffffffffu;
    const auto* bytes = static_cast<const juce::uint8*> (chunk.getData()) + 4;

    for (size_t i = 0; i < size + 4; ++i)
    {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }

    out.writeIntBigEndian ((int) (crc ^ 0xffffffffu));
    out.flush();
    return chunk;
}

inline juce::MemoryBlock tEXtChunk (const juce::String& keyword, const juce::String& text = {})
{
    juce::MemoryBlock body;
    body.append (keyword.toRawUTF8(), keyword.getNumBytesAsUTF8());
    body.append ("", 1);
    body.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return pngChunk ("tEXt", body.getData(), body.getSize());
}

/** The colour of frame n of the strips made by makeStripPng. */
inline juce::Colour stripFrameColour (int n)
{
    const juce::Colour colours[] = { juce::Colours::red, juce::Colours::lime, juce::Colours::blue,
                                     juce::Colours::yellow, juce::Colours::magenta };
    return colours[n % 5];
}

/** A PNG of frames of w x h, each filled with stripFrameColour, stacked vertically or side by
    side, with the given chunks placed after the header and the rest after the image data. */
inline juce::MemoryBlock makeStripPng (int frames, int w, int h, bool vertical,
                                       const std::vector<juce::MemoryBlock>& beforeData,
                                       const std::vector<juce::MemoryBlock>& afterData = {})
{
    juce::Image image (juce::Image::ARGB, vertical ? w : w * frames, vertical ? h * frames : h, true);
    {
        juce::Graphics g (image);
        for (int n = 0; n < frames; ++n)
        {
            g.setColour (stripFrameColour (n));
            g.fillRect (vertical ? juce::Rectangle<int> (0, n * h, w, h) : juce::Rectangle<int> (n * w, 0, w, h));
        }
    }

    juce::MemoryOutputStream encoded;
    juce::PNGImageFormat().writeImageToStream (image, encoded);
    const auto* bytes = static_cast<const char*> (encoded.getData());
    const auto total = encoded.getDataSize();

    // Signature and header chunk (13 bytes of data) come first; the end chunk is 12 bytes.
    const size_t headerEnd = 8 + 12 + 13;
    const size_t endChunk = total - 12;

    juce::MemoryBlock png;
    png.append (bytes, headerEnd);
    for (auto& c : beforeData)
        png.append (c.getData(), c.getSize());
    png.append (bytes + headerEnd, endChunk - headerEnd);
    for (auto& c : afterData)
        png.append (c.getData(), c.getSize());
    png.append (bytes + endChunk, 12);
    return png;
}

} // namespace copperhaze::test
