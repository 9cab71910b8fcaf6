#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{

/** The frame's dark appearance: one palette, the embedded Roboto pair and the drawing overrides
    every window of the plug-in shares. The process-wide instance comes from getInstance; derived
    look-and-feels of single controls are separate instances with the same palette and fonts. */
class PluginLookAndFeel : public juce::LookAndFeel_V4,
                          public juce::DeletedAtShutdown
{
public:
    /** Implemented by sliders that draw an image as their thumb, so the thumb radius follows
        the image's proportions. */
    struct ImageThumbSlider
    {
        virtual ~ImageThumbSlider() = default;
        virtual juce::Image getThumbImage() const = 0;
    };

    PluginLookAndFeel();
    ~PluginLookAndFeel() override;

    /** The process-wide instance, created on first use; null only when called again from
        inside its own construction. Safe from any thread. */
    static PluginLookAndFeel* getInstance();

    /** Makes the process-wide instance JUCE's default look-and-feel (message thread). Fonts
        already resolved under another default are resolved again, so plain fonts are Roboto. */
    static void makeDefault();

    /** roundToInt (roundToInt (font height + 0.5) * factor) on the process-wide instance. */
    static float getScaledFontHeight (float factor);

    /** The alert symbol of the given type inside area: a circle (or, when asked, a triangle for
        the warning) with its glyph cut out, to be filled with the non-zero rule off. */
    static juce::Path createAlertIconPath (juce::MessageBoxIconType type, juce::Rectangle<float> area,
                                           bool triangleForWarning);

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    int getTextButtonWidthToFitText (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&, bool highlighted, bool down) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator,
                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar,
                                juce::MenuBarComponent&) override;
    void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                          bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar,
                          juce::MenuBarComponent&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;

    int getSliderThumbRadius (juce::Slider&) override;
    juce::Font getSliderPopupFont (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h,
                                     int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                     bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;

    //==============================================================================
    virtual int getButtonHeight();
    virtual const juce::Colour& getButtonColour();
    virtual const juce::Colour& getButtonOverColour();
    virtual const juce::Colour& getButtonDownColour();
    virtual const juce::Colour& getTranslucentTextColour();

    //==============================================================================
    juce::Colour titleBarColour { 0xff17212b };
    juce::Colour titleButtonOverColour { 0xff2c3847 };
    juce::Colour closeButtonOverColour { 0xffe92539 };
    juce::Colour backgroundColour { 0xff0e1621 };
    juce::Colour panelColour { 0xff17212b };
    juce::Colour headerColour { 0xff276899 };
    juce::Colour outlineColour { 0xff484848 };
    juce::Colour textColour { 0xfffcfcfc };
    juce::Colour iconColour { 0xff708499 };
    juce::Colour accentColour { 0xff6ab2f2 };
    juce::Colour buttonColour { 0xff1d2a39 };
    juce::Colour buttonOverColour { 0xff233446 };
    juce::Colour buttonDownColour { buttonOverColour.darker (0.4f) };
    juce::Colour translucentTextColour { textColour.withAlpha (0.75f) };
    juce::Colour menuColour { 0xff17212b };
    juce::Colour menuHighlightColour { 0xff202b36 };
    juce::Colour toolbarColour { 0xff17212b };
    juce::Font font { 16.0f, juce::Font::plain };
    juce::Font boldFont { 16.0f, juce::Font::bold };

private:
    static int scaledFontHeight (const juce::Font& f, double factor);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginLookAndFeel)
};

} // namespace cmn
