#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace cmn
{

class PluginEditor;

/** The "About" dialog's content: the product logo, the product name, the version with the
    plug-in format, the maker's rights notice and a link to the maker's site. */
class PluginAboutBox : public juce::Component
{
public:
    explicit PluginAboutBox (PluginEditor& editor);
    ~PluginAboutBox() override;

    /** Shows a new box over the editor in a dimmed dialog that a click outside closes. */
    static void showAboutBox (PluginEditor& editor);

    // The product's own texts.
    static constexpr const char* productName = "Verkano-CopperhazeEx";
    static constexpr const char* productShortName = "Copperhaze";
    static constexpr const char* makerName = "Verkano";
    static constexpr const char* rightsNotice = "Copyright (C) 2026 Verkano";
    static constexpr const char* linkCaption = "More audio software by Verkano";

    /** The maker's site, the same address the plug-in's identity gives hosts. */
    static juce::URL getLinkUrl();
    /** The build's version number, "2.0.2". */
    static juce::String getVersionNumber();
    /** The plug-in format's name for the version line; empty for the standalone application,
        which shows no parentheses. */
    static juce::String getFormatName (juce::AudioProcessor::WrapperType type);
    /** "ver. " and the version, then the format in parentheses unless standalone. */
    static juce::String getVersionText (juce::AudioProcessor::WrapperType type);
    juce::String getVersionText() const;

    /** Where paint puts the logo and the three lines, and their font heights. */
    struct Layout
    {
        juce::Rectangle<int> logo, name, version, notice;
        float nameFontHeight = 0, versionFontHeight = 0, noticeFontHeight = 0;
    };

    Layout getLayout() const;

    const juce::Image& getLogo() const noexcept { return logo; }
    juce::HyperlinkButton& getLink() noexcept { return link; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    /** Opens its address through the platform's opener: JUCE's own hands it to a shell. */
    class SiteLink : public juce::HyperlinkButton
    {
    public:
        using juce::HyperlinkButton::HyperlinkButton;
        void clicked() override;
    };

    PluginEditor& editor;
    juce::Image logo;
    SiteLink link;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginAboutBox)
};

} // namespace cmn
