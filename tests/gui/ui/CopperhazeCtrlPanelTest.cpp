// Copperhaze's control panel in its editor, opened by the processor in a real window: where the
// knobs and the tubes sit, the glow against the three tone knobs read back from rendered
// pixels, bypass, repainting, knob drags as single undo steps, and the shared film strips.
#include <gtest/gtest.h>

#include "cmn/ui/BinResManager.h"
#include "cmn/ui/ImageUtils.h"
#include "cmn/ui/SpriteSheet.h"
#include "tests/common/MinimalFrameProcessor.h"
#include "tests/gui/ui/ControlsTestSupport.h"
#include "tests/gui/ui/CtrlPanelTestSupport.h"

#include <algorithm>
#include <cmath>
#include <thread>

using namespace copperhaze::test;
using Knob = cmn::ParamRotaryKnob;

namespace
{
const char* const knobIds[] = { "warmth", "drive", "extra_heat", "level" };

/** Copperhaze's editor opened by its processor, shown at (40, 40) unless asked not to. */
struct OpenedEditor
{
    explicit OpenedEditor (bool show = true)
    {
        editor = dynamic_cast<CopperhazeEditor*> (processor.createEditorIfNeeded());
        if (show)
            showOnDesktop (*editor);
    }

    ~OpenedEditor()
    {
        delete processor.getActiveEditor();
        dispatchPendingMessages();
    }

    CopperhazeCtrlPanel& panel() { return *dynamic_cast<CopperhazeCtrlPanel*> (editor->getControlPanel()); }

    Knob* knob (const juce::String& id)
    {
        for (auto* control : panel().getControls())
            if (auto* k = dynamic_cast<Knob*> (control); k != nullptr && k->getParameterID() == id)
                return k;
        return nullptr;
    }

    /** Sets a plain value as a host would. */
    void set (const juce::String& id, float plainValue)
    {
        auto* p = processor.parameters.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    CopperhazeProcessor processor;
    CopperhazeEditor* editor = nullptr;
};

/** Mean red, green and blue of an area. */
struct Mean
{
    double r = 0, g = 0, b = 0;

    double distanceTo (const Mean& o) const
    {
        return juce::jmax (std::abs (r - o.r), std::abs (g - o.g), std::abs (b - o.b));
    }
};

Mean meanOf (const juce::Image& image, juce::Rectangle<int> area)
{
    Mean m;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            m.r += c.getRed();
            m.g += c.getGreen();
            m.b += c.getBlue();
        }

    const auto n = (double) area.getWidth() * area.getHeight();
    return { m.r / n, m.g / n, m.b / n };
}

/** The tube pictures as the panel shows them, resized to the pixels of its tube area, and
    what they make together in an area where the unlit tube is opaque and the grille open:
    the glow laid over the tube at an opacity. */
struct TubePictures
{
    explicit TubePictures (juce::Rectangle<int> size)
        : unlit (cmn::resizeImage (cmn::BinResManager::getImage (cmn::ResId::tubeUnlit), size.getWidth(), size.getHeight())),
          glow (cmn::resizeImage (cmn::BinResManager::getImage (cmn::ResId::tubeGlow), size.getWidth(), size.getHeight())),
          grille (cmn::resizeImage (cmn::BinResManager::getImage (cmn::ResId::tubeGrille), size.getWidth(), size.getHeight()))
    {
    }

    bool isOpenAndOpaque (juce::Rectangle<int> area) const
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (grille.getPixelAt (x, y).getAlpha() != 0 || unlit.getPixelAt (x, y).getAlpha() != 255)
                    return false;
        return true;
    }

    Mean composite (juce::Rectangle<int> area, double opacity) const
    {
        juce::Image result (juce::Image::RGB, area.getWidth(), area.getHeight(), false);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto under = unlit.getPixelAt (area.getX() + x, area.getY() + y);
                const auto over = glow.getPixelAt (area.getX() + x, area.getY() + y);
                const auto a = over.getFloatAlpha() * opacity;
                auto mix = [a] (int o, int u) { return (juce::uint8) juce::jlimit (0.0, 255.0, std::round (o * a + u * (1.0 - a))); };
                result.setPixelAt (x, y, juce::Colour (mix (over.getRed(), under.getRed()), mix (over.getGreen(), under.getGreen()), mix (over.getBlue(), under.getBlue())));
            }

        return meanOf (result, result.getBounds());
    }

    juce::Image unlit, glow, grille;
};
}

//==============================================================================
TEST (CopperhazeCtrlPanel, placesTheKnobsAndTheTubesOnThe872x230Panel)
{
    OpenedEditor opened;
    auto& panel = opened.panel();
    ASSERT_EQ (panel.getWidth(), 872);
    ASSERT_EQ (panel.getHeight(), 230);
    ASSERT_EQ (panel.getControls().size(), 4);

    // Left and top rounded down, right and bottom rounded up, from the placement fractions.
    const struct
    {
        const char* id;
        double x, y, w, h;
        juce::Rectangle<int> expected;
    } table[] = {
        { "warmth", 0.0733945, 0.444478, 0.0619266, 0.413043, { 64, 102, 54, 96 } },
        { "drive", 0.206569, 0.444478, 0.0619266, 0.413043, { 180, 102, 55, 96 } },
        { "extra_heat", 0.728358, 0.444478, 0.0619266, 0.413043, { 635, 102, 55, 96 } },
        { "level", 0.845183, 0.343478, 0.0905963, 0.508696, { 736, 78, 80, 119 } },
    };

    for (const auto& row : table)
    {
        SCOPED_TRACE (row.id);
        auto* knob = opened.knob (row.id);
        ASSERT_NE (knob, nullptr);

        const int left = (int) std::floor (872 * row.x), top = (int) std::floor (230 * row.y);
        const int right = (int) std::ceil (872 * row.x + 872 * row.w), bottom = (int) std::ceil (230 * row.y + 230 * row.h);
        EXPECT_EQ (juce::Rectangle<int> (left, top, right - left, bottom - top), row.expected);
        EXPECT_EQ (knob->getBounds(), row.expected);

        // The frame is moved up more than sideways: the value sits in a box below the knob,
        // in the panel's blue at 16 pixels.
        auto& slider = knob->getSlider();
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
        juce::Label* box = nullptr;
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                box = label;
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->findColour (juce::Label::textColourId), juce::Colour (0xff3eb5f1));
        EXPECT_FLOAT_EQ (box->getFont().getHeight(), 16.0f);
        EXPECT_GT (box->getY(), slider.getHeight() / 2);

        // 127 frames: the one shown is ceil (126 p).
        const auto p = slider.valueToProportionOfLength (slider.getValue());
        EXPECT_EQ (knob->getCurrentFrame(), (int) std::ceil (126.0 * p));
        EXPECT_EQ (knob->getImageStrip()->getNumFrames(), 127);
    }

    // The tubes start at (692, 8) of the 2179 x 576 artwork, scaled to the panel.
    const float sx = 872.0f / 2179.0f, sy = 230.0f / 576.0f;
    const auto tubes = panel.getTubeArea();
    EXPECT_FLOAT_EQ (tubes.getX(), 692.0f * sx);
    EXPECT_FLOAT_EQ (tubes.getY(), 8.0f * sy);
    EXPECT_FLOAT_EQ (tubes.getWidth(), 819.0f * sx);
    EXPECT_FLOAT_EQ (tubes.getHeight(), 563.0f * sy);
    EXPECT_EQ (juce::roundToInt (tubes.getRight()) - juce::roundToInt (tubes.getX()), 328);
    EXPECT_EQ (juce::roundToInt (tubes.getBottom()) - juce::roundToInt (tubes.getY()), 225);
}

TEST (CopperhazeCtrlPanel, aParameterThatIsMissingGetsNoKnob)
{
    // Only level and warmth of the effect's parameters, and one of its own.
    class TwoKnobProcessor : public MinimalFrameProcessor
    {
    public:
        TwoKnobProcessor() : MinimalFrameProcessor (&addParameters) {}

        static void addParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
        {
            for (auto* id : { "level", "warmth", "other" })
                layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id,
                                                                         juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f), 50.0f));
        }

        juce::AudioProcessorEditor* createEditor() override
        {
            auto* editor = new CopperhazeEditor (*this);
            editor->setSize (1024, 800);
            editor->init();
            return editor;
        }

        bool hasEditor() const override { return true; }
    };

    TwoKnobProcessor processor;
    auto* editor = processor.createEditorIfNeeded();
    auto* panel = dynamic_cast<cmn::PluginControlPanel*> (dynamic_cast<cmn::PluginEditor*> (editor)->getControlPanel());
    ASSERT_NE (panel, nullptr);

    // In the processor's order, only the effect's identifiers.
    juce::StringArray ids;
    for (auto* control : panel->getControls())
        ids.add (dynamic_cast<Knob*> (control)->getParameterID());
    EXPECT_EQ (ids, juce::StringArray ({ "level", "warmth" }));
    EXPECT_EQ (panel->getControls()[1]->getBounds(), juce::Rectangle<int> (64, 102, 54, 96));

    delete editor;
}

TEST (CopperhazeCtrlPanel, theGlowFollowsTheThreeToneKnobsAndBypassTurnsItOff)
{
    OpenedEditor opened;
    auto& panel = opened.panel();
    const auto area = panel.getTubeArea();
    const juce::Rectangle<int> pixels (juce::roundToInt (area.getRight()) - juce::roundToInt (area.getX()),
                                       juce::roundToInt (area.getBottom()) - juce::roundToInt (area.getY()));
    const TubePictures pictures (pixels);

    // A patch of the left tube's glowing core, left of the filament, where the grille is open.
    const juce::Rectangle<int> patch (84, 80, 14, 40);
    ASSERT_TRUE (pictures.isOpenAndOpaque (patch));
    const auto onPanel = patch + juce::Point<int> (juce::roundToInt (area.getX()), juce::roundToInt (area.getY()));

    auto shown = [&] {
        dispatchPendingMessages();
        return meanOf (render (panel), onPanel);
    };

    const auto unlit = pictures.composite (patch, 0.0), lit = pictures.composite (patch, 1.0);
    ASSERT_GT (unlit.distanceTo (lit), 60.0);

    auto setTone = [&] (float drive, float warmth, float extraHeat) {
        opened.set ("drive", drive);
        opened.set ("warmth", warmth);
        opened.set ("extra_heat", extraHeat);
    };

    setTone (0.0f, 0.0f, 0.0f);
    EXPECT_LE (shown().distanceTo (unlit), 3.0);

    setTone (100.0f, 100.0f, 100.0f);
    EXPECT_LE (shown().distanceTo (lit), 3.0);

    // (drive + warmth + extra heat) / 300 of the glow over the unlit tube.
    setTone (60.0f, 30.0f, 60.0f);
    EXPECT_LE (shown().distanceTo (pictures.composite (patch, 0.5)), 3.0);

    // Bypass: no glow and no knob takes the mouse; off again: both back.
    setTone (100.0f, 100.0f, 100.0f);
    opened.set ("bypass", 1.0f);
    ASSERT_TRUE (pumpUntil ([&] { return ! opened.knob ("level")->isEnabled(); }));
    for (auto* id : knobIds)
        EXPECT_FALSE (opened.knob (id)->isEnabled()) << id;
    EXPECT_LE (shown().distanceTo (unlit), 3.0);

    PeerMouse mouse (*opened.editor);
    auto* drive = opened.knob ("drive");
    const auto grab = mouse.at (*drive, { drive->getWidth() / 2, 30 });
    mouse.press (grab);
    mouse.dragTo (grab.translated (0, -60));
    mouse.release (grab.translated (0, -60));
    EXPECT_FLOAT_EQ (opened.processor.parameters.getRawParameterValue ("drive")->load(), 100.0f);
    setTone (50.0f, 50.0f, 50.0f);
    mouse.press (grab);
    mouse.dragTo (grab.translated (0, -60));
    mouse.release (grab.translated (0, -60));
    EXPECT_FLOAT_EQ (opened.processor.parameters.getRawParameterValue ("drive")->load(), 50.0f);

    // Switched off by the host on its own thread: taken up by the panel's poll.
    std::thread host ([&] { opened.set ("bypass", 0.0f); });
    host.join();
    ASSERT_TRUE (pumpUntil ([&] { return opened.knob ("level")->isEnabled(); }));
    for (auto* id : knobIds)
        EXPECT_TRUE (opened.knob (id)->isEnabled()) << id;
    setTone (100.0f, 100.0f, 100.0f);
    EXPECT_LE (shown().distanceTo (lit), 3.0);
}

TEST (CopperhazeCtrlPanel, onlyTheToneKnobsRepaintThePanel)
{
    // The repaints asked of a second panel of the editor, caught where JUCE hands them to a
    // component's cached image: what a window system repaints by itself does not count.
    struct RepaintRecorder : juce::CachedComponentImage
    {
        explicit RepaintRecorder (juce::Component& c) : owner (c) {}

        void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, false); }
        bool invalidateAll() override
        {
            areas.push_back (owner.getLocalBounds());
            return true;
        }
        bool invalidate (const juce::Rectangle<int>& a) override
        {
            areas.push_back (a);
            return true;
        }
        void releaseResources() override {}

        juce::Component& owner;
        std::vector<juce::Rectangle<int>> areas;
    };

    OpenedEditor opened (false);
    CopperhazeCtrlPanel panel (*opened.editor);
    panel.createControls();
    panel.setVisible (true);
    auto* recorder = new RepaintRecorder (panel);
    panel.setCachedComponentImage (recorder);
    const auto whole = panel.getLocalBounds();
    const auto tubes = panel.getTubeArea().toNearestInt();

    auto repaintsAfter = [&] (const char* id, float value) {
        dispatchPendingMessages();
        recorder->areas.clear();
        opened.set (id, value);
        dispatchPendingMessages();
        return recorder->areas;
    };

    // The level knob repaints itself only: nothing reaches the tubes.
    const auto afterLevel = repaintsAfter ("level", 90.0f);
    EXPECT_FALSE (afterLevel.empty());
    for (auto& area : afterLevel)
    {
        EXPECT_TRUE (opened.knob ("level")->getBounds().contains (area)) << area.toString();
        EXPECT_FALSE (area.intersects (tubes)) << area.toString();
    }

    for (auto* id : { "drive", "warmth", "extra_heat" })
    {
        SCOPED_TRACE (id);
        const auto after = repaintsAfter (id, 80.0f);
        EXPECT_TRUE (std::any_of (after.begin(), after.end(), [whole] (auto a) { return a == whole; }));
    }

    // Bypass repaints the tubes (and the knobs, which it disables).
    const auto afterBypass = repaintsAfter ("bypass", 1.0f);
    EXPECT_TRUE (std::any_of (afterBypass.begin(), afterBypass.end(), [tubes] (auto a) { return a.contains (tubes); }));

    panel.setCachedComponentImage (nullptr);
}

TEST (CopperhazeCtrlPanel, eachKnobGestureInTheWindowIsOneUndoStep)
{
    OpenedEditor opened;
    auto& processor = opened.processor;
    processor.clearUndoHistory();
    GestureRecorder host (processor, *processor.parameters.getParameter ("drive"));
    auto value = [&] { return processor.parameters.getRawParameterValue ("drive")->load(); };
    ASSERT_FLOAT_EQ (value(), 50.0f);

    PeerMouse mouse (*opened.editor);
    auto* drive = opened.knob ("drive");
    const auto grab = mouse.at (*drive, { drive->getWidth() / 2, 30 });

    // 250 pixels sweep the range of 100: 50 up is +20, in steps.
    mouse.press (grab);
    for (int dy = 10; dy <= 50; dy += 10)
        mouse.dragTo (grab.translated (0, -dy));
    mouse.release (grab.translated (0, -50));
    dispatchPendingMessages();

    EXPECT_FLOAT_EQ (value(), 70.0f);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    EXPECT_EQ (processor.getUndoManager().getUndoDescriptions(), juce::StringArray ("Drive"));

    // A press that moves nothing records nothing.
    mouse.press (grab);
    mouse.release (grab);
    EXPECT_EQ (processor.getUndoManager().getUndoDescriptions().size(), 1);

    // A double click returns to the default, one more step.
    mouse.doubleClick (grab);
    dispatchPendingMessages();
    EXPECT_FLOAT_EQ (value(), 50.0f);
    EXPECT_EQ (processor.getUndoManager().getUndoDescriptions().size(), 2);

    // A value typed into the box below the knob, one more.
    juce::Label* box = nullptr;
    for (auto* child : drive->getSlider().getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            box = label;
    ASSERT_NE (box, nullptr);
    mouse.click (mouse.at (*box, box->getLocalBounds().getCentre()));
    dispatchPendingMessages();
    ASSERT_NE (box->getCurrentTextEditor(), nullptr);
    // A late focus-in of the window (seen under Wine) takes the focus from the box's field, which
    // closes it: the window settles first, and the field is opened again if it went.
    pumpFor (200);
    if (box->getCurrentTextEditor() == nullptr)
        box->showEditor();
    auto* field = box->getCurrentTextEditor();
    ASSERT_NE (field, nullptr);
    field->grabKeyboardFocus();
    ASSERT_TRUE (field->hasKeyboardFocus (false));
    field->selectAll();
#if JUCE_WINDOWS
    // Under Wine keys sent through the window can still miss the field, and a focus change queued
    // behind the Return would close it first: the text goes in directly and the box takes it at
    // once, as Return in its field does.
    field->insertTextAtCaret ("42");
    box->hideEditor (false);
#else
    for (auto c : juce::String ("42"))
        opened.editor->getPeer()->handleKeyPress (juce::KeyPress (c, {}, c));
    opened.editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
#endif
    dispatchPendingMessages();
    EXPECT_FLOAT_EQ (value(), 42.0f);
    EXPECT_EQ (processor.getUndoManager().getUndoDescriptions().size(), 3);

    EXPECT_TRUE (processor.undo());
    EXPECT_FLOAT_EQ (value(), 50.0f);
    EXPECT_TRUE (processor.undo());
    EXPECT_FLOAT_EQ (value(), 70.0f);
    EXPECT_TRUE (processor.undo());
    EXPECT_FLOAT_EQ (value(), 50.0f);
    EXPECT_FALSE (processor.canUndo());
    EXPECT_TRUE (processor.redo());
    EXPECT_FLOAT_EQ (value(), 70.0f);
    dispatchPendingMessages();
    EXPECT_FLOAT_EQ ((float) drive->getSlider().getValue(), 70.0f);
}

TEST (CopperhazeCtrlPanel, anEditorClosedMidDragLeavesOneUndoStep)
{
    auto opened = std::make_unique<OpenedEditor>();
    auto& processor = opened->processor;
    processor.clearUndoHistory();

    PeerMouse mouse (*opened->editor);
    auto* warmth = opened->knob ("warmth");
    const auto grab = mouse.at (*warmth, { warmth->getWidth() / 2, 30 });
    mouse.press (grab);
    mouse.dragTo (grab.translated (0, -25));
    ASSERT_FLOAT_EQ (processor.parameters.getRawParameterValue ("warmth")->load(), 60.0f);

    // The host closes the editor while the button is still down.
    opened->editor = nullptr;
    delete processor.getActiveEditor();
    juce::ModifierKeys::currentModifiers = {};

    EXPECT_EQ (processor.getUndoManager().getUndoDescriptions(), juce::StringArray ("Warmth"));
    EXPECT_TRUE (processor.undo());
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("warmth")->load(), 50.0f);
}

TEST (CopperhazeCtrlPanel, editorsShareTheKnobStripsUntilTheLastCloses)
{
    const int smallStrip = cmn::ResId::knobStrip, levelStrip = cmn::ResId::knobLevelStrip;
    ASSERT_FALSE (cmn::SpriteSheet::isCached (smallStrip));
    ASSERT_FALSE (cmn::SpriteSheet::isCached (levelStrip));

    auto first = std::make_unique<OpenedEditor>();
    auto second = std::make_unique<OpenedEditor>();
    EXPECT_EQ (cmn::SpriteSheet::getNumHandles (smallStrip), 6);
    EXPECT_EQ (cmn::SpriteSheet::getNumHandles (levelStrip), 2);
    EXPECT_EQ (first->knob ("warmth")->getImageStrip()->sheet->getImage().getPixelData(),
               second->knob ("extra_heat")->getImageStrip()->sheet->getImage().getPixelData());

    first.reset();
    EXPECT_EQ (cmn::SpriteSheet::getNumHandles (smallStrip), 3);
    EXPECT_EQ (cmn::SpriteSheet::getNumHandles (levelStrip), 1);
    EXPECT_TRUE (second->knob ("drive")->hasStripImage());
    EXPECT_GE (second->knob ("drive")->getCurrentFrame(), 0);

    second.reset();
    EXPECT_FALSE (cmn::SpriteSheet::isCached (smallStrip));
    EXPECT_FALSE (cmn::SpriteSheet::isCached (levelStrip));

    // Opened again, the strips are decoded again.
    OpenedEditor third;
    EXPECT_EQ (cmn::SpriteSheet::getNumHandles (smallStrip), 3);
    EXPECT_TRUE (third.knob ("level")->hasStripImage());
    EXPECT_EQ (third.knob ("level")->getImageStrip()->getNumFrames(), 127);
}

TEST (CopperhazeCtrlPanel, screenshotsOfTheStates)
{
    OpenedEditor opened;
    auto& frame = *opened.editor->getControlPanelFrame();
    dispatchPendingMessages();
    saveShot (frame, "panel_default.png");

    for (auto* id : { "drive", "warmth", "extra_heat" })
        opened.set (id, 100.0f);
    dispatchPendingMessages();
    saveShot (frame, "panel_full_glow.png");

    opened.set ("bypass", 1.0f);
    pumpUntil ([&] { return ! opened.knob ("drive")->isEnabled(); });
    saveShot (frame, "panel_bypass.png");

    opened.set ("bypass", 0.0f);
    frame.setCollapsed (true);
    dispatchPendingMessages();
    saveShot (frame, "panel_collapsed.png");
    SUCCEED();
}
