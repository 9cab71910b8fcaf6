/*
 * Builds and paints the content of an "About" dialog and opens its link in the browser. The
 * constructor loads the logo and sets a fixed size, which places the link through resized.
 * getLayout works out the boxes and font heights from the current size and changes nothing; paint
 * calls it each time and draws into the result. The static text methods can be used without a box.
 */
#include "cmn/ui/PluginAboutBox.h"

#include "cmn/core/PluginProcessor.h"
#include "cmn/ui/BinResManager.h"
#include "cmn/ui/FullClientDialog.h"
#include "cmn/ui/ImageUtils.h"
#include "cmn/ui/PluginEditor.h"
#include "cmn/ui/PluginLookAndFeel.h"
#include "platform/FolderOpener.h"

namespace cmn
{

namespace
{
    constexpr int margin = 20;
    constexpr int logoSize = 120;
}

PluginAboutBox::PluginAboutBox (PluginEditor& editorToUse)
    : editor (editorToUse),
      logo (BinResManager::getImage (editorToUse.getLogoImageId())),
      link (linkCaption, getLinkUrl())
{
    // paint fills the whole area, so JUCE need not draw what lies behind.
    setOpaque (true);

    auto& lf = *PluginLookAndFeel::getInstance();
    // The false keeps JUCE from scaling the font to the button's height.
    link.setFont (lf.boldFont.withHeight (lf.boldFont.getHeight() + 1.25f), false, juce::Justification::centred);
    // JUCE's link shows its address as a tooltip; the caption says enough.
    link.setTooltip ({});
    link.setColour (juce::HyperlinkButton::textColourId, lf.accentColour.darker (0.4f));
    addAndMakeVisible (link);

    // Triggers resized, which gives the link its bounds.
    setSize (400, 380);
}

PluginAboutBox::~PluginAboutBox() = default;

void PluginAboutBox::showAboutBox (PluginEditor& editor)
{
    FullClientDialog::show (&editor, "About", new PluginAboutBox (editor), FullClientDialog::Options::forDialog());
}

void PluginAboutBox::SiteLink::clicked()
{
    // The false leaves the URL's GET parameters out of the address.
    platform::openAddressInBrowser (getURL().toString (false));
}

juce::URL PluginAboutBox::getLinkUrl()
{
    return juce::URL (JucePlugin_ManufacturerWebsite);
}

juce::String PluginAboutBox::getVersionNumber()
{
    return JucePlugin_VersionString;
}

juce::String PluginAboutBox::getFormatName (juce::AudioProcessor::WrapperType type)
{
    using P = juce::AudioProcessor;

    switch (type)
    {
        case P::wrapperType_Undefined: return "Undefined";
        case P::wrapperType_VST: return "VST";
        case P::wrapperType_VST3: return "VST3";
        case P::wrapperType_AudioUnit: return "AU";
        case P::wrapperType_AudioUnitv3: return "AUv3";
        case P::wrapperType_AAX: return "AAX";
        case P::wrapperType_Standalone: return {};
        case P::wrapperType_Unity: return "Unity";
        case P::wrapperType_LV2: return "LV2";
        default: return {};
    }
}

juce::String PluginAboutBox::getVersionText (juce::AudioProcessor::WrapperType type)
{
    auto text = "ver. " + getVersionNumber();

    // With version 2.0.2, VST3 gives "ver. 2.0.2(VST3)" and the standalone application "ver.
    // 2.0.2".
    if (type != juce::AudioProcessor::wrapperType_Standalone)
        text << "(" << getFormatName (type) << ")";

    return text;
}

juce::String PluginAboutBox::getVersionText() const
{
    return getVersionText (editor.pluginProcessor->wrapperType);
}

PluginAboutBox::Layout PluginAboutBox::getLayout() const
{
    Layout layout;
    const int w = juce::jmax (getWidth() - 2 * margin, 0);
    const int h = juce::jmax (getHeight() - 2 * margin, 0);
    // The free height still left. Each row and gap takes at most this much, so in a low box the
    // lower rows shrink to nothing and no height turns negative.
    int remaining = h;
    int y = margin;

    // In a box 140 high, h is 100: the logo's top is 20 + (100 - 120) / 2 = 10, and the logo uses
    // up all the height, leaving none for the text. Without a logo the name starts at the top
    // margin.
    if (logo.isValid())
    {
        // A box lower than the logo centres it vertically, drawing it partly outside.
        layout.logo = { margin + (w - logoSize) / 2, h < logoSize ? margin + (h - logoSize) / 2 : margin, logoSize, logoSize };
        remaining -= juce::jmin (remaining, logoSize);
        const int gap = juce::jmin (remaining, 10);
        remaining -= gap;
        y = margin + juce::jmin (h, logoSize) + gap;
    }

    // At 400 x 380 with a logo, 210 is left and y is 150. The name takes 70 with a font of 24.5,
    // the version starts at 220 and takes 31 (1.25 x 24.5, rounded), and the notice starts at 251
    // + 20 = 271 with height 24 and font 18.
    const int nameHeight = juce::jmin (remaining, 70);
    layout.name = { margin, y, w, nameHeight };
    layout.nameFontHeight = 0.35f * (float) nameHeight;
    y += nameHeight;
    remaining -= nameHeight;

    layout.versionFontHeight = layout.nameFontHeight * 0.75f;
    const int versionHeight = juce::jmin (remaining, juce::roundToInt (1.25f * layout.nameFontHeight));
    layout.version = { margin, y, w, versionHeight };
    y += versionHeight;
    remaining -= versionHeight;

    const int gap = juce::jmin (remaining, 20);
    const int noticeHeight = juce::jmin (remaining - gap, 24);
    layout.notice = { margin, y + gap, w, noticeHeight };
    layout.noticeFontHeight = 0.75f * (float) noticeHeight;
    return layout;
}

void PluginAboutBox::paint (juce::Graphics& g)
{
    auto& lf = *PluginLookAndFeel::getInstance();
    g.fillAll (lf.backgroundColour);

    const auto layout = getLayout();

    if (logo.isValid())
    {
        // Scaled once with the resampler; the box keeps the copy.
        if (logo.getWidth() != logoSize || logo.getHeight() != logoSize)
            if (auto scaled = resizeImage (logo, logoSize, logoSize); scaled.isValid())
                logo = scaled;

        g.drawImage (logo, layout.logo.toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    g.setColour (lf.textColour);

    const auto nameFont = lf.boldFont.withHeight (layout.nameFontHeight);
    g.setFont (nameFont);
    // The 1 allows a single line; JUCE squeezes or shortens a text that is too wide for it.
    g.drawFittedText (productName, layout.name, juce::Justification::centred, 1);

    g.setFont (nameFont.withHeight (layout.versionFontHeight));
    g.drawFittedText (getVersionText(), layout.version, juce::Justification::centredTop, 1);

    g.setFont (lf.font.withHeight (layout.noticeFontHeight));
    g.drawFittedText (rightsNotice, layout.notice, juce::Justification::centred, 1);
}

void PluginAboutBox::resized()
{
    auto area = getLocalBounds().reduced (margin);
    area.removeFromBottom (10);
    // In a box 380 high the link runs from 320 to 350, below the notice, which ends at 295.
    link.setBounds (area.removeFromBottom (juce::jmin (30, area.getHeight())));
}

} // namespace cmn
