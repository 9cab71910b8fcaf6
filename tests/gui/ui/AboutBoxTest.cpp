// The about box over Copperhaze's editor: its layout and texts, the version line of each plug-in
// format, its dialog opened from the main menu and closed by its dismiss button or a click
// outside, and its link to the maker's site; with COPPERHAZE_SCREENSHOT_DIR set, a picture of
// the box over the editor.
#include <gtest/gtest.h>

#include "cmn/ui/PluginAboutBox.h"
#include "cmn/ui/PluginLookAndFeel.h"
#include "tests/gui/ui/MainMenuTestSupport.h"

using namespace copperhaze::test;
using Rect = juce::Rectangle<int>;
using AboutBox = cmn::PluginAboutBox;
using Wrapper = juce::AudioProcessor::WrapperType;

namespace
{
std::unique_ptr<CopperhazeEditor> openEditor (CopperhazeProcessor& processor)
{
    return initialiseLikeCreateEditor (std::make_unique<CopperhazeEditor> (processor));
}

bool isText (juce::Colour c) { return c.getBrightness() > 0.45f; }

/** The span between the first and the last line of a strip that holds a text pixel, lines
    being columns or rows; an empty range when there is none. */
juce::Range<int> textSpan (const juce::Image& image, Rect strip, bool columns)
{
    const auto lines = columns ? strip.getHorizontalRange() : strip.getVerticalRange();
    const auto along = columns ? strip.getVerticalRange() : strip.getHorizontalRange();
    int first = -1, last = -1;

    for (int line = lines.getStart(); line < lines.getEnd(); ++line)
        for (int i = along.getStart(); i < along.getEnd(); ++i)
            if (isText (columns ? image.getPixelAt (line, i) : image.getPixelAt (i, line)))
            {
                if (first < 0)
                    first = line;
                last = line;
                break;
            }

    return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
}

juce::Range<int> textColumns (const juce::Image& image, Rect strip) { return textSpan (image, strip, true); }
juce::Range<int> textRows (const juce::Image& image, Rect strip) { return textSpan (image, strip, false); }
}

//==============================================================================
TEST (AboutBox, LaysOutLogoNameVersionNoticeAndLinkIn400x380)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    auto editor = openEditor (*processor);
    AboutBox box (*editor);

    EXPECT_EQ (box.getBounds(), Rect (0, 0, 400, 380));
    EXPECT_TRUE (box.isOpaque());
    ASSERT_TRUE (box.getLogo().isValid());
    EXPECT_EQ (box.getLogo().getBounds(), Rect (0, 0, 128, 128));

    // Inside the 20-pixel margin (W 360, H 340): the 120-pixel logo centred at the top, a
    // 10-pixel gap, the name 70 high with a 0.35 x 70 font, the version 31 high (1.25 x 24.5
    // rounded) with a 0.75 x 24.5 font, a 20-pixel gap and the notice 24 high with a 0.75 x 24
    // font; the link 30 high, 10 above the bottom margin.
    const auto layout = box.getLayout();
    EXPECT_EQ (layout.logo, Rect (140, 20, 120, 120));
    EXPECT_EQ (layout.name, Rect (20, 150, 360, 70));
    EXPECT_FLOAT_EQ (layout.nameFontHeight, 24.5f);
    EXPECT_EQ (layout.version, Rect (20, 220, 360, 31));
    EXPECT_FLOAT_EQ (layout.versionFontHeight, 18.375f);
    EXPECT_EQ (layout.notice, Rect (20, 271, 360, 24));
    EXPECT_FLOAT_EQ (layout.noticeFontHeight, 18.0f);
    EXPECT_EQ (box.getLink().getBounds(), Rect (20, 320, 360, 30));

    // The link: the maker's other software at the maker's site, bold 17.25, darkened accent,
    // no address tooltip.
    auto& link = box.getLink();
    EXPECT_EQ (link.getButtonText(), "More audio software by Verkano");
    EXPECT_EQ (link.getURL().toString (false), "https://www.verkano.com");
    EXPECT_EQ (link.getTooltip(), juce::String());
    EXPECT_EQ (link.findColour (juce::HyperlinkButton::textColourId), juce::Colour (0xff4b7fac));
    EXPECT_TRUE (link.isVisible());

    // Painted: the logo scaled once to 120 x 120 where the layout puts it, each line of text
    // inside its own strip, centred.
    const auto picture = snapshot (box);
    EXPECT_EQ (box.getLogo().getBounds(), Rect (0, 0, 120, 120));
    auto& lf = *cmn::PluginLookAndFeel::getInstance();
    EXPECT_EQ (picture.getPixelAt (5, 5), lf.backgroundColour);
    EXPECT_NE (picture.getPixelAt (200, 80), lf.backgroundColour);

    for (auto strip : { layout.name, layout.version, layout.notice })
    {
        SCOPED_TRACE (strip.toString());
        const auto rows = textRows (picture, strip);
        ASSERT_FALSE (rows.isEmpty());
        EXPECT_GE (rows.getStart(), strip.getY());
        EXPECT_LE (rows.getEnd(), strip.getBottom());
        const auto columns = textColumns (picture, strip);
        EXPECT_NEAR ((columns.getStart() + columns.getEnd()) / 2.0, 200.0, 3.0);
    }

    // Nothing drawn between the notice and the link.
    EXPECT_TRUE (textRows (picture, { 20, 296, 360, 22 }).isEmpty());
}

TEST (AboutBox, ABoxOnly100HighDrawsTheLogoHigherAndGivesTheTextNoRoom)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    auto editor = openEditor (*processor);
    AboutBox box (*editor);
    box.setSize (400, 100);

    const auto layout = box.getLayout();
    EXPECT_EQ (layout.logo, Rect (140, -10, 120, 120));
    EXPECT_EQ (layout.name.getHeight(), 0);
    EXPECT_EQ (layout.version.getHeight(), 0);
    EXPECT_EQ (layout.notice.getHeight(), 0);
    // The link keeps what the margins leave: 30 of the 30 pixels.
    EXPECT_EQ (box.getLink().getBounds(), Rect (20, 40, 360, 30));

    const auto picture = snapshot (box);
    EXPECT_NE (picture.getPixelAt (200, 5), cmn::PluginLookAndFeel::getInstance()->backgroundColour);
}

TEST (AboutBox, VersionLineCarriesThePluginFormatButNotInTheStandaloneApplication)
{
    struct Case
    {
        Wrapper type;
        const char* text;
    };
    const Case cases[] = {
        { juce::AudioProcessor::wrapperType_VST3, "ver. 2.0.2(VST3)" },
        { juce::AudioProcessor::wrapperType_VST, "ver. 2.0.2(VST)" },
        { juce::AudioProcessor::wrapperType_Standalone, "ver. 2.0.2" },
        { juce::AudioProcessor::wrapperType_Undefined, "ver. 2.0.2(Undefined)" },
        { juce::AudioProcessor::wrapperType_AudioUnit, "ver. 2.0.2(AU)" },
        { juce::AudioProcessor::wrapperType_LV2, "ver. 2.0.2(LV2)" },
    };

    auto& lf = *cmn::PluginLookAndFeel::getInstance();
    const auto versionFont = lf.boldFont.withHeight (18.375f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto processor = makeProcessor (c.type);
        ASSERT_EQ (processor->wrapperType, c.type);
        auto editor = openEditor (*processor);
        AboutBox box (*editor);
        EXPECT_EQ (box.getVersionText(), c.text);

        // What is drawn is as wide as that text in the version font, centred in the box.
        const auto picture = snapshot (box);
        const auto columns = textColumns (picture, box.getLayout().version);
        EXPECT_NEAR ((double) columns.getLength(), versionFont.getStringWidthFloat (c.text), 4.0);
        EXPECT_NEAR ((columns.getStart() + columns.getEnd()) / 2.0, 200.0, 3.0);
    }

    // A format JUCE may add later gets empty parentheses.
    EXPECT_EQ (AboutBox::getVersionText ((Wrapper) 99), "ver. 2.0.2()");
}

//==============================================================================
class AboutDialog : public testing::Test
{
protected:
    void TearDown() override
    {
        opened.reset();
    }

    /** Slides the menu out and clicks "About..." in it; the dialog that opens. */
    cmn::FullClientDialog* openFromMenu()
    {
        if (! opened->showMenu())
            return nullptr;

        opened->clickRow (3);
        pumpUntil ([this] { return findOpenDialog (*opened->editor) != nullptr; }, 3000);
        opened->settle();
        return findOpenDialog (*opened->editor);
    }

    std::unique_ptr<OpenedMenuEditor> opened = std::make_unique<OpenedMenuEditor>();
    MenuProbeEditor* editor = opened->editor.get();
    PeerMouse* mouse = opened->mouse.get();
};

TEST_F (AboutDialog, OpensDimmedAndCentredAndItsDismissButtonClosesIt)
{
    auto* dialog = openFromMenu();
    ASSERT_NE (dialog, nullptr);
    juce::Component::SafePointer<cmn::FullClientDialog> watched (dialog);

    EXPECT_EQ (dialog->getName(), "About");
    const auto& options = dialog->getOptions();
    EXPECT_FLOAT_EQ (options.dimBackground, 0.25f);
    EXPECT_TRUE (options.withDismissButton);
    EXPECT_TRUE (options.dismissOnOutsideClick);

    auto* box = dynamic_cast<AboutBox*> (dialog->getContent());
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getVersionText(), "ver. 2.0.2(VST3)");
    // 400 x 380 centred in the 1024 x 800 editor, its title bar above it with the dismiss
    // button at the right.
    EXPECT_EQ (box->getBounds(), Rect (312, 210, 400, 380));
    ASSERT_NE (dialog->getDismissButton(), nullptr);
    EXPECT_EQ (dialog->getDismissButton()->getBounds(), Rect (672, 188, 40, 22));

    pumpUntil ([] { return false; }, 200);
    saveEditorScreenshot (snapshot (*editor), "about_box.png");

    // The dismiss button, pressed through the window, closes the dialog and the box goes with it.
    mouse->click (editor->getLocalPoint (dialog->getDismissButton(), juce::Point<int> (20, 11)));
    EXPECT_TRUE (pumpUntil ([&] { return watched == nullptr; }, 3000));
    EXPECT_EQ (findOpenDialog (*editor), nullptr);
}

TEST_F (AboutDialog, DismissButtonLightsUnderThePointerAndDimsItsCrossWhilePressed)
{
    auto* dialog = openFromMenu();
    ASSERT_NE (dialog, nullptr);
    auto& button = *dialog->getDismissButton();
    ASSERT_EQ (button.getBounds().getHeight(), 22);
    auto& lf = *cmn::PluginLookAndFeel::getInstance();

    // The cross fills the 8.8-pixel square centred in the 40 x 22 button: (15.6, 6.6) to
    // (24.4, 15.4). Returns the background and the square's pixel nearest the symbol colour.
    const auto look = [&] (juce::Colour symbol) {
        const auto picture = snapshot (button);
        int nearest = 1000;
        for (int y = 6; y < 16; ++y)
            for (int x = 15; x < 25; ++x)
            {
                const auto c = picture.getPixelAt (x, y);
                nearest = juce::jmin (nearest, std::abs (c.getRed() - symbol.getRed()) + std::abs (c.getGreen() - symbol.getGreen()) + std::abs (c.getBlue() - symbol.getBlue()));
            }
        for (auto p : { juce::Point<int> (3, 3), juce::Point<int> (12, 11), juce::Point<int> (28, 11), juce::Point<int> (20, 3) })
            EXPECT_EQ (picture.getPixelAt (p.x, p.y), picture.getPixelAt (3, 3)) << p.toString();
        return std::make_pair (picture.getPixelAt (3, 3), nearest);
    };

    const auto atRest = look (lf.iconColour);
    EXPECT_EQ (atRest.first, lf.titleBarColour);
    EXPECT_LE (atRest.second, 12);

    // The pointer over it, through the window.
    const auto centre = editor->getLocalPoint (&button, juce::Point<int> (20, 11));
    editor->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, centre.toFloat(), {},
                                         juce::MouseInputSource::defaultPressure,
                                         juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    ASSERT_TRUE (pumpUntil ([&] { return button.isOver(); }, 2000));
    const auto hovered = look (lf.textColour);
    EXPECT_EQ (hovered.first, juce::Colour (0xff2c3847));
    EXPECT_LE (hovered.second, 12);

    // Pressed: the cross at alpha 0x99 over the lit background.
    mouse->press (centre);
    ASSERT_TRUE (button.isDown());
    const auto pressedCross = juce::Colour (0xff2c3847).interpolatedWith (lf.textColour, 0x99 / 255.0f);
    const auto pressed = look (pressedCross);
    EXPECT_EQ (pressed.first, juce::Colour (0xff2c3847));
    EXPECT_LE (pressed.second, 12);
    const auto full = look (lf.textColour);
    EXPECT_GT (full.second, 60);

    juce::Component::SafePointer<cmn::FullClientDialog> watched (dialog);
    mouse->release (centre);
    EXPECT_TRUE (pumpUntil ([&] { return watched == nullptr; }, 3000));
}

TEST_F (AboutDialog, AClickOutsideClosesItAndAClickInsideDoesNot)
{
    auto* dialog = openFromMenu();
    ASSERT_NE (dialog, nullptr);
    juce::Component::SafePointer<cmn::FullClientDialog> watched (dialog);

    // On the box's text: it stays.
    mouse->click ({ 512, 420 });
    pumpUntil ([] { return false; }, 200);
    EXPECT_NE (watched, nullptr);

    mouse->click ({ 100, 700 });
    EXPECT_TRUE (pumpUntil ([&] { return watched == nullptr; }, 3000));
}

TEST_F (AboutDialog, TheLinkOpensTheMakersSite)
{
#if JUCE_WINDOWS
    GTEST_SKIP() << "Windows opens the address with the shell's default browser; no stand-in browser to record it";
#else
    RecordingOpener opener;
    ASSERT_NO_FATAL_FAILURE (opener.install());

    auto* dialog = openFromMenu();
    ASSERT_NE (dialog, nullptr);
    auto& link = dynamic_cast<AboutBox*> (dialog->getContent())->getLink();
    mouse->click (editor->getLocalPoint (&link, link.getLocalBounds().getCentre()));

    ASSERT_TRUE (opener.waitForRecord());
    EXPECT_EQ (opener.recorded(), "https://www.verkano.com");
#endif
}
