// Copperhaze's own editor as its processor opens it, in a host's window; with
// COPPERHAZE_SCREENSHOT_DIR set, pictures of the whole editor (OpenGL layer and components) are
// saved there.
#include <gtest/gtest.h>

#include "cmn/spectrum/SpectrumPanel.h"
#include "cmn/ui/PluginControlPanel.h"
#include "cmn/ui/PluginControlPanelFrame.h"
#include "cmn/ui/PluginLookAndFeel.h"
#include "cmn/ui/PluginSidePanel.h"
#include "cmn/ui/PluginStatusBar.h"
#include "cmn/ui/PluginToolbar.h"
#include "plugin/CopperhazeEditor.h"
#include "plugin/CopperhazeProcessor.h"
#include "tests/gui/render/RenderTestSupport.h"
#include "tests/gui/ui/EditorTestSupport.h"

using namespace copperhaze::test;
using Rect = juce::Rectangle<int>;

namespace
{
std::unique_ptr<CopperhazeEditor> openCopperhazeEditor (CopperhazeProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* copperhaze = dynamic_cast<CopperhazeEditor*> (editor.get());

    if (copperhaze == nullptr)
        return {};

    editor.release();
    return std::unique_ptr<CopperhazeEditor> (copperhaze);
}

/** The editor as a person sees it: its OpenGL pass read back, with the painted component
    layer drawn over it as the OpenGL context composites them. Other test programs' windows
    may cover this one on the shared display, so the screen itself is not read. */
juce::Image composite (cmn::PluginEditor& editor)
{
    auto& manager = *editor.renderManager;
    juce::Image frame;

    manager.openGLContext.executeOnGLThread ([&] (juce::OpenGLContext& context) {
        manager.renderOpenGL();
        const auto w = context.renderArea.getWidth(), h = context.renderArea.getHeight();
        frame = toImage (readBackBuffer (w, h), w, h);
    },
                                             true);

    if (! frame.isValid())
        return frame;

    juce::Image layer (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    {
        juce::Graphics g (layer);
        editor.paintEntireComponent (g, true);
    }

    juce::Graphics g (frame);
    g.drawImageAt (layer, 0, 0);
    return frame;
}

bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}
}

TEST (CopperhazeEditor, ConstructorBuildsOnlyTheFixedPartsAtASizeNobodySees)
{
    CopperhazeProcessor processor;
    CopperhazeEditor editor (processor);

    EXPECT_EQ (editor.getBounds(), Rect (0, 0, 1024, 600));
    EXPECT_FALSE (editor.isInitialised());
    EXPECT_EQ (editor.getMainPanel(), nullptr);
    EXPECT_EQ (editor.getControlPanel(), nullptr);
    EXPECT_NE (editor.toolbar, nullptr);
    EXPECT_NE (editor.getStatusBar(), nullptr);
    EXPECT_FALSE (processor.getEditorSize().isStored());
    EXPECT_EQ (editor.getLogoImageId(), 5);
    EXPECT_EQ (editor.getDefaultEditorSize(), juce::Point<int> (1024, 800));
    EXPECT_TRUE (editor.isResizable());
}

TEST (CopperhazeEditor, FirstOpeningShows1024x800WithTheSpectrumAndTheControlPanel)
{
    CopperhazeProcessor processor;
    auto editor = openCopperhazeEditor (processor);
    ASSERT_NE (editor, nullptr);

    // Sized before the host ever shows it: the constructor's 1024 x 600 never reaches a window.
    EXPECT_EQ (editor->getBounds(), Rect (0, 0, 1024, 800));
    EXPECT_FALSE (processor.getEditorSize().isStored());
    EXPECT_NE (dynamic_cast<cmn::SpectrumPanel*> (editor->getMainPanel()), nullptr);
    ASSERT_NE (editor->getControlPanel(), nullptr);
    ASSERT_NE (editor->getControlPanelFrame(), nullptr);
    EXPECT_EQ (editor->getMainPanel()->getBounds(), Rect (0, 30, 1024, 740));

    HostWindow host;
    host.embed (*editor);
    ASSERT_NE (editor->getPeer(), nullptr);
    EXPECT_EQ (editor->getPeer()->getBounds().getWidth(), 1024);
    EXPECT_EQ (editor->getPeer()->getBounds().getHeight(), 800);

    int minW = 0, minH = 0, maxW = 0, maxH = 0;
    editor->getSizeLimits (minW, minH, maxW, maxH);
    EXPECT_EQ (minW, editor->getControlPanel()->getWidth() + 120);
    EXPECT_EQ (minH, editor->getControlPanel()->getHeight() + 200);
    EXPECT_EQ (maxW, 10000);

    // The user's resize is kept for the next opening. (Under Wine, resizing an embedded OpenGL
    // window can end the program with an X error, BadMatch in CopyArea, from Wine's own X11
    // driver: there the window goes first.)
#if JUCE_WINDOWS
    editor->removeFromDesktop();
#endif
    editor->setSize (1200, 900);
    editor.reset();
    auto reopened = openCopperhazeEditor (processor);
    EXPECT_EQ (reopened->getBounds(), Rect (0, 0, 1200, 900));
}

TEST (CopperhazeEditor, PaintsTheFramesColoursAndDarkensAllButTheSidePanel)
{
    CopperhazeProcessor processor;
    auto editor = openCopperhazeEditor (processor);
    ASSERT_NE (editor, nullptr);
    HostWindow host (40, 40, 1100, 860);
    host.embed (*editor, { 10, 10 });
    pumpUntil ([] { return false; }, 600);

    auto& lf = *cmn::PluginLookAndFeel::getInstance();
    saveEditorScreenshot (composite (*editor), "copperhaze_editor_default.png");

    auto painted = editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_TRUE (near (painted.getPixelAt (700, 10), lf.toolbarColour));

    auto& side = *editor->getSidePanel();
    side.setShown (true);
    ASSERT_TRUE (pumpUntil ([&] { return ! juce::Desktop::getInstance().getAnimator().isAnimating (&side); }, 3000));
    pumpUntil ([] { return false; }, 300);
    EXPECT_EQ (side.getBounds(), Rect (0, 0, 250, 800));

    saveEditorScreenshot (composite (*editor), "copperhaze_editor_side_panel.png");

    painted = editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_TRUE (near (painted.getPixelAt (120, 400), lf.panelColour));
    // The toolbar strip beside the panel lies under the half-black cover.
    const auto darkToolbar = lf.toolbarColour.interpolatedWith (juce::Colours::black, 0x80 / 255.0f);
    EXPECT_TRUE (near (painted.getPixelAt (700, 10), darkToolbar, 4)) << painted.getPixelAt (700, 10).toDisplayString (false);
}
