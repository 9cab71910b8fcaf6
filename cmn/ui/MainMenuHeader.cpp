/*
 * Fills the header with its colour and, once a valid logo is set, draws it near the left edge at a
 * size taken from the header's current height.
 */
#include "cmn/ui/MainMenuHeader.h"

#include "cmn/ui/ImageUtils.h"
#include "cmn/ui/PluginLookAndFeel.h"

namespace cmn
{

namespace
{
    constexpr int logoWidth = 30;
}

PluginEditor::MainMenuHeader::MainMenuHeader (PluginEditor& owner) : editor (owner)
{
    setSize (250, 60);
}

PluginEditor::MainMenuHeader::~MainMenuHeader() = default;

void PluginEditor::MainMenuHeader::setLogo (const juce::Image& image)
{
    logo = image;
    repaint();
}

void PluginEditor::MainMenuHeader::paint (juce::Graphics& g)
{
    g.fillAll (PluginLookAndFeel::getInstance()->headerColour);

    if (! logo.isValid())
        return;

    // A height of 60 gives top 15, h 30 and x 15; a height of 40 gives h 25 and x 12. At 15 or
    // less h is 0 and only the background shows.
    const int top = juce::jmin (getHeight(), 15);
    const int h = juce::jmin (getHeight() - top, 30);
    const int x = juce::jmin (getWidth(), h / 2);

    if (h <= 0)
        return;

    // Scaled once with the resampler; later paints reuse the copy.
    if (logo.getWidth() != logoWidth || logo.getHeight() != h)
        if (auto scaled = resizeImage (logo, logoWidth, h); scaled.isValid())
            logo = scaled;

    // If scaling gave no valid image, logo still has its old size and is stretched here.
    g.drawImage (logo, x, top, logoWidth, h, 0, 0, logo.getWidth(), logo.getHeight());
}

} // namespace cmn
