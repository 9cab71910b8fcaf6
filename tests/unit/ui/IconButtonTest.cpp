// Icon buttons recoloured from the black single-colour icons.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

#include "cmn/ui/IconButtons.h"
#include "cmn/ui/PluginLookAndFeel.h"
#include "cmn/ui/ResourceIds.h"

namespace
{
/** The colour most of the fully covered icon pixels have, drawn over nothing. */
juce::Colour dominantOpaqueColour (const juce::Image& image)
{
    std::map<juce::uint32, int> counts;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Any pixel with some alpha counts, because a disabled icon is translucent throughout
            // and an opaque-only test would find nothing in it. Edge pixels vary with their
            // coverage and spread over many entries, while the inside of the icon adds up in one.
            if (c.getAlpha() > 0)
                ++counts[c.getARGB()];
        }

    // Stays 0, transparent black, when nothing was drawn, so a missing icon fails the colour
    // comparison.
    juce::uint32 best = 0;
    int bestCount = 0;

    // The map runs in ascending order and the comparison is strict, so on a tie the lowest ARGB
    // value wins.
    for (auto [argb, n] : counts)
        if (n > bestCount)
            best = argb, bestCount = n;

    return juce::Colour (best);
}

/** The icon image a button shows in a state, rendered alone at 48 x 48. */
juce::Image renderState (juce::DrawableButton& button, std::function<void()> setState)
{
    button.setBounds (0, 0, 48, 48);
    setState();
    // The image starts out cleared, so pixels the icon doesn't cover keep alpha 0 and aren't
    // counted.
    juce::Image image (juce::Image::ARGB, 48, 48, true, juce::SoftwareImageType());

    // The button shows the image of its state as its one drawable child.
    for (auto* child : button.getChildren())
        if (auto* shown = dynamic_cast<juce::Drawable*> (child))
        {
            // The child is drawn directly and not through the button, so its own alpha has to be
            // passed on as opacity. The button's alpha plays no part, which is why a button made
            // with 0.5 still shows opaque colours in the tests.
            juce::Graphics g (image);
            shown->drawWithin (g, { 0.0f, 0.0f, 48.0f, 48.0f }, juce::RectanglePlacement::centred, shown->getAlpha());
        }

    return image;
}

/** Exact for opaque colours; a translucent one loses a little in premultiplied storage. */
void expectColour (juce::Colour actual, juce::Colour expected)
{
    // At alpha 0x80 a red of 112 is stored as about 56 and comes back as 111 or 112, so a
    // translucent colour can't be compared exactly.
    const int tolerance = expected.isOpaque() ? 0 : 2;
    const auto text = actual.toDisplayString (true).toStdString();
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << text;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << text;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << text;
    // Integer division gives 0 for opaque colours and 1 for translucent ones.
    EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), tolerance / 2) << text;
}
}

TEST (IconButton, paletteFormRecoloursEachStateAndSetsAlpha)
{
    auto button = cmn::createIconButton (cmn::ResId::closeIcon, 0.5f);
    ASSERT_NE (button, nullptr);
    // A component keeps its alpha in eight bits, so 0.5 can come back up to one step off.
    EXPECT_NEAR (button->getAlpha(), 0.5f, 1.0f / 255.0f);
    EXPECT_FALSE (button->isOpaque());
    EXPECT_EQ (button->findColour (juce::DrawableButton::backgroundOnColourId), juce::Colour (0xffff0000));
    EXPECT_EQ (button->getStyle(), juce::DrawableButton::ImageFitted);

    // One button goes through all the states in turn, so each step starts from what the last one
    // left behind and the order matters.
    auto& b = *button;
    expectColour (dominantOpaqueColour (renderState (b, [&] { b.setState (juce::Button::buttonNormal); })),
                  juce::Colour (0xff708499));
    expectColour (dominantOpaqueColour (renderState (b, [&] { b.setState (juce::Button::buttonOver); })),
                  juce::Colour (0xfffcfcfc));
    expectColour (dominantOpaqueColour (renderState (b, [&] { b.setState (juce::Button::buttonDown); })),
                  juce::Colour (0xff708499));
    // The button is still down from the step before, so it is set back to normal first. The
    // disabled colour is the normal one at alpha 0x80.
    expectColour (dominantOpaqueColour (renderState (b, [&] { b.setState (juce::Button::buttonNormal);
                                                              b.setEnabled (false); })),
                  juce::Colour (0x80708499));
    // Enabled again first, or the disabled look would still apply while the toggle is on.
    expectColour (dominantOpaqueColour (renderState (b, [&] { b.setEnabled (true);
                                                              b.setToggleState (true, juce::dontSendNotification); })),
                  juce::Colour (0xff6ab2f2));
}

TEST (IconButton, fullAlphaLeavesTheComponentAlphaAlone)
{
    auto button = cmn::createIconButton (cmn::ResId::closeIcon, 1.0f);
    EXPECT_FLOAT_EQ (button->getAlpha(), 1.0f);
}

TEST (IconButton, fullFormUsesTheGivenColoursAndRecoloursIconsWithoutFill)
{
    // Five different colours, so two states mixed up are noticed; in the palette form normal and
    // down look the same. All are opaque, so expectColour compares them exactly.
    const juce::Colour normal (0xff112233), over (0xff445566), down (0xff778899), disabled (0xffaabbcc), on (0xffddeeff);

    // The input-muted icon carries no fill attribute at all: its paths are black by default.
    for (int id : { cmn::ResId::inputMutedIcon, cmn::ResId::menuIcon, cmn::ResId::folderIcon })
    {
        // expectColour doesn't know which icon it is looking at, so the trace adds the resource to
        // its failure messages.
        SCOPED_TRACE ("resource " + std::to_string (id));
        // A new button for each icon, since the last step leaves the old one toggled on.
        auto button = cmn::createIconButton (id, normal, over, down, disabled, on);
        auto& b = *button;
        expectColour (dominantOpaqueColour (renderState (b, [&] { b.setState (juce::Button::buttonNormal); })), normal);
        expectColour (dominantOpaqueColour (renderState (b, [&] { b.setState (juce::Button::buttonOver); })), over);
        expectColour (dominantOpaqueColour (renderState (b, [&] { b.setState (juce::Button::buttonDown); })), down);
        expectColour (dominantOpaqueColour (renderState (b, [&] { b.setState (juce::Button::buttonNormal);
                                                                  b.setEnabled (false); })), disabled);
        expectColour (dominantOpaqueColour (renderState (b, [&] { b.setEnabled (true);
                                                                  b.setToggleState (true, juce::dontSendNotification); })),
                      on);
    }
}

TEST (IconButton, resourcesThatAreNoSvgGiveAButtonWithoutImages)
{
    // 64003 is absent from the table.
    for (int id : { cmn::ResId::logo, cmn::ResId::regularFont, 64003 })
    {
        // A button comes back even when there is no icon to show, so what is missing is its image
        // and not the component.
        auto button = cmn::createIconButton (id, 1.0f);
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getNormalImage(), nullptr) << id;
    }
}
