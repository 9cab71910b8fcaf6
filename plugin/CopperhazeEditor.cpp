#include "plugin/CopperhazeEditor.h"
#include "cmn/spectrum/SpectrumPanel.h"
#include "cmn/ui/ResourceIds.h"
#include "cmn/ui/SpriteSheet.h"
#include "plugin/CopperhazeCtrlPanel.h"
#include "plugin/CopperhazeProcessor.h"
#include "cmn/render/OpenGLDriverWarmUp.h"
#include "cmn/ui/ImagePrefetch.h"

CopperhazeEditor::CopperhazeEditor (cmn::PluginProcessor& processor)
    : cmn::PluginEditor (processor)
{
    // Only changes render a frame (see PluginEditor's constructor).
    renderManager->openGLContext.setContinuousRepainting (false);
    setResizable (true, true);
    // Never seen: the processor's createEditor sizes the editor before it is shown.
    setSize (1024, 600);
}

CopperhazeEditor::~CopperhazeEditor() = default;

std::vector<int> CopperhazeEditor::getImagesToPrefetch()
{
    return { cmn::ResId::knobLevelStrip, cmn::ResId::controlPanel, cmn::ResId::knobStrip, cmn::ResId::tubeUnlit,
             cmn::ResId::tubeGlow, cmn::ResId::tubeGrille, cmn::ResId::switchStates, cmn::ResId::logo };
}

int CopperhazeEditor::getLogoImageId()
{
    return cmn::ResId::logo;
}

cmn::PluginPanel* CopperhazeEditor::createMainPanel()
{
    auto* panel = new cmn::SpectrumPanel (*this);
    // The input curve is a thin line over a gradient, the output a thicker line without fill:
    // the colours are those of the status bar's fader labels.
    panel->setCurveColour (true, juce::Colour (0xff3e82a6));
    panel->setFillColour (true, juce::Colour (0xbf3e82a6));
    panel->setStrokeWidth (true, 1.0f);
    panel->setFillFlags (true, 10);
    panel->setCurveColour (false, juce::Colour (0xffffcc02));
    panel->setFillColour (false, juce::Colour (0xbfffcc02));
    panel->setStrokeWidth (false, 2.0f);
    panel->setFillFlags (false, 0);
    return panel;
}

cmn::PluginControlPanel* CopperhazeEditor::createControlPanel()
{
    return new CopperhazeCtrlPanel (*this);
}

//==============================================================================
// The processor's editor is made here, beside the editor, so that the processor's own file
// needs nothing of the user interface.
void CopperhazeProcessor::prepareEditorArtwork()
{
    if (editorArtwork == nullptr)
        editorArtwork = cmn::ImagePrefetch::share (CopperhazeEditor::getImagesToPrefetch());

    if (openGLWarmUp == nullptr)
        openGLWarmUp = cmn::OpenGLDriverWarmUp::share();
}

juce::AudioProcessorEditor* CopperhazeProcessor::createEditor()
{
    // An instance a host did not load through the plug-in's entry starts the decoding here;
    // each part of the editor waits for its image only if it is still being decoded.
    prepareEditorArtwork();
    auto* editor = new CopperhazeEditor (*this);
    const auto stored = getEditorSize();
    const auto size = stored.isStored() ? juce::Point<int> (stored.width, stored.height)
                                        : editor->getDefaultEditorSize();
    editor->setSize (size.x, size.y);
    editor->init();
    return editor;
}
