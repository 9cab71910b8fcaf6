/*
 * Builds icon buttons by recolouring one black drawable for each button state. The first overload
 * takes the colours from the look-and-feel, leaves the building to the second, then sets opacity
 * and alpha on the result.
 */
#include "cmn/ui/IconButtons.h"

#include "cmn/ui/BinResManager.h"
#include "cmn/ui/PluginLookAndFeel.h"

namespace cmn
{

std::unique_ptr<juce::DrawableButton> createIconButton (int id, float alpha)
{
    auto& lf = *PluginLookAndFeel::getInstance();
    auto button = createIconButton (id, lf.iconColour, lf.textColour, lf.iconColour,
                                    lf.iconColour.withAlpha (0.5f), lf.accentColour);

    button->setOpaque (false);
    // The look-and-feel draws icon buttons without reading this colour.
    button->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0xffff0000));

    if (alpha < 1.0f)
        button->setAlpha (alpha);

    return button;
}

std::unique_ptr<juce::DrawableButton> createIconButton (int id, juce::Colour normal, juce::Colour over,
                                                        juce::Colour down, juce::Colour disabled,
                                                        juce::Colour normalOn)
{
    auto button = std::make_unique<juce::DrawableButton> (juce::String(), juce::DrawableButton::ImageFitted);
    auto drawable = BinResManager::getDrawable (id);

    // A missing drawable still yields a button, so the other overload can set it up without a null
    // check.
    if (drawable == nullptr)
        return button;

    auto recoloured = [&drawable] (juce::Colour colour) {
        // replaceColour changes the drawable itself, so each state starts from a fresh copy; after
        // one pass the black to look for would be gone.
        auto copy = drawable->createCopy();
        copy->replaceColour (juce::Colours::black, colour);
        return copy;
    };

    auto normalImage = recoloured (normal);
    auto overImage = recoloured (over);
    auto downImage = recoloured (down);
    auto disabledImage = recoloured (disabled);
    auto normalOnImage = recoloured (normalOn);

    // setImages makes its own copies, so the local drawables may be freed on return.
    button->setImages (normalImage.get(), overImage.get(), downImage.get(), disabledImage.get(), normalOnImage.get());
    return button;
}

} // namespace cmn
