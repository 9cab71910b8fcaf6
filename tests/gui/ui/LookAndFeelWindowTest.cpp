// Look-and-feel drawing that needs real windows: alert boxes, title bars and window buttons.
#include <gtest/gtest.h>

#include "cmn/ui/PluginLookAndFeel.h"
#include "tests/gui/ui/GuiTestSupport.h"

using copperhaze::test::dispatchPendingMessages;
using copperhaze::test::pumpUntil;

namespace
{
juce::Image drawAlert (juce::AlertWindow& alert, juce::Rectangle<int> textArea)
{
    auto& lf = *cmn::PluginLookAndFeel::getInstance();
    juce::Image image (juce::Image::ARGB, alert.getWidth(), alert.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    juce::TextLayout layout;
    juce::AttributedString text ("Message");
    layout.createLayout (text, 200.0f);
    lf.drawAlertBox (g, alert, textArea, layout);
    return image;
}

bool isBackground (juce::Colour c)
{
    return c == cmn::PluginLookAndFeel::getInstance()->backgroundColour;
}
}

TEST (LookAndFeelWindows, alertIconShrinksWithThreeButtons)
{
    juce::AlertWindow alert ("Title", "Message", juce::MessageBoxIconType::WarningIcon);
    alert.setSize (500, 400);
    alert.addButton ("One", 1);
    alert.addButton ("Two", 2);

    // Two buttons: the icon is 110 pixels, its triangle's base lies at y = 130.
    auto image = drawAlert (alert, { 0, 0, 300, 40 });
    EXPECT_FALSE (isBackground (image.getPixelAt (40, 125)));
    EXPECT_FALSE (isBackground (image.getPixelAt (40, 105)));
    EXPECT_TRUE (isBackground (image.getPixelAt (40, 134)));

    // Three buttons and a 40-pixel text area: min (110, 40 + 50) = 90, base at y = 110.
    alert.addButton ("Three", 3);
    image = drawAlert (alert, { 0, 0, 300, 40 });
    EXPECT_FALSE (isBackground (image.getPixelAt (40, 105)));
    EXPECT_TRUE (isBackground (image.getPixelAt (40, 125)));

    // No icon: nothing there.
    juce::AlertWindow plain ("Title", "Message", juce::MessageBoxIconType::NoIcon);
    plain.setSize (500, 400);
    image = drawAlert (plain, { 0, 0, 300, 40 });
    EXPECT_TRUE (isBackground (image.getPixelAt (40, 105)));
}

TEST (LookAndFeelWindows, titleBarAndWindowButtonsFollowThePalette)
{
    auto& lf = *cmn::PluginLookAndFeel::getInstance();
    juce::DocumentWindow window ("Copperhaze", lf.backgroundColour, juce::DocumentWindow::allButtons, false);
    window.setLookAndFeel (&lf);
    window.setUsingNativeTitleBar (false);
    window.setBounds (100, 100, 500, 300);

    juce::Image image (juce::Image::ARGB, 500, 30, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        lf.drawDocumentWindowTitleBar (window, g, 500, 30, 0, 400, nullptr, true);
    }
    // An inactive window: the bar colour with each channel divided by 1.2.
    const auto bar = lf.titleBarColour;
    EXPECT_EQ (image.getPixelAt (450, 2), juce::Colour ((juce::uint8) (bar.getRed() / 1.2), (juce::uint8) (bar.getGreen() / 1.2),
                                                        (juce::uint8) (bar.getBlue() / 1.2), (juce::uint8) 0xff));

    // The close button inside the window: title-bar background; hovered: close red.
    std::unique_ptr<juce::Button> close (lf.createDocumentWindowButton (juce::DocumentWindow::closeButton));
    window.addAndMakeVisible (*close);
    close->setBounds (0, 0, 40, 30);

    auto idle = close->createComponentSnapshot (close->getLocalBounds());
    EXPECT_EQ (idle.getPixelAt (2, 2), lf.titleBarColour);

    close->setState (juce::Button::buttonOver);
    auto hovered = close->createComponentSnapshot (close->getLocalBounds());
    EXPECT_EQ (hovered.getPixelAt (2, 2), lf.closeButtonOverColour);

    // The cross is drawn in the centre square inset by 30 % of the height.
    int crossPixels = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (hovered.getPixelAt (x, y) != lf.closeButtonOverColour)
            {
                ++crossPixels;
                EXPECT_TRUE (x >= 13 && x <= 27 && y >= 8 && y <= 22) << x << ", " << y;
            }
    EXPECT_GT (crossPixels, 20);

    window.removeChildComponent (close.get());
    window.setLookAndFeel (nullptr);
}
