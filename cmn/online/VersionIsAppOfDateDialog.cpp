/*
 * Shows a short message with a question-mark disc and an "Ok" button inside a full-client dialog.
 * showDialog creates the component and hands it to FullClientDialog; the button later finds that
 * enclosing dialog and closes it. resized places the button, while paint asks the two area methods
 * for the places of disc and text on each call, so no layout is stored.
 */
#include "cmn/online/VersionIsAppOfDateDialog.h"

#include "cmn/ui/FullClientDialog.h"
#include "cmn/ui/PluginLookAndFeel.h"

namespace cmn
{

VersionIsAppOfDateDialog::VersionIsAppOfDateDialog (juce::Component* parent, const juce::String& text)
    : parentComponent (parent),
      messageText (text)
{
    // Closing waits for a later message, so the button's own click handler has returned before the
    // dialog goes. The safe pointer covers the case that the component is deleted in between.
    okButton.onClick = [safeThis = juce::Component::SafePointer<VersionIsAppOfDateDialog> (this)] {
        juce::MessageManager::callAsync ([safeThis] {
            if (safeThis != nullptr)
                FullClientDialog::closeAsync (FullClientDialog::findParentDialog (safeThis.getComponent()));
        });
    };
    addAndMakeVisible (okButton);
    setSize (500, 200);
}

VersionIsAppOfDateDialog::~VersionIsAppOfDateDialog() = default;

void VersionIsAppOfDateDialog::showDialog (juce::Component* parent, const juce::String& text)
{
    if (parent == nullptr)
        return;

    FullClientDialog::show (parent, "Latest Version Checker", new VersionIsAppOfDateDialog (parent, text),
                            FullClientDialogOptions::forDialog());
}

void VersionIsAppOfDateDialog::resized()
{
    const int w = juce::jmax (0, getWidth() - 20);
    const int h = juce::jmax (0, getHeight() - 20);
    // Eleven columns inside a 10-pixel margin, the button taking the middle three: at a width of
    // 500, c is 43 and the button spans x 182 to 311.
    const int c = w / 11;
    const int buttonHeight = juce::jmin (h, 24);
    okButton.setBounds (10 + 4 * c, 10 + h - buttonHeight, 3 * c, buttonHeight);
}

juce::Rectangle<int> VersionIsAppOfDateDialog::getIconArea() const
{
    const int w = juce::jmax (0, getWidth() - 20);
    // The bottom 40 pixels are kept for the button. At 500 by 200, t and s are 140 and q is 23, so
    // the disc's area is 94 by 94 at (33, 33). getTextArea must use the same s to start right of
    // it.
    const int t = juce::jmax (0, getHeight() - juce::jmin (getHeight(), 40) - 20);
    const int s = juce::jmin (w, t);
    const int q = t / 6;
    return { 10 + q, 10 + q, juce::jmax (0, s - 2 * q), juce::jmax (0, t - 2 * q) };
}

juce::Rectangle<int> VersionIsAppOfDateDialog::getTextArea() const
{
    const int w = juce::jmax (0, getWidth() - 20);
    const int t = juce::jmax (0, getHeight() - juce::jmin (getHeight(), 40) - 20);
    const int s = juce::jmin (w, t);
    return { s + 10, 30, juce::jmax (0, w - s), juce::jmax (0, t - 40) };
}

void VersionIsAppOfDateDialog::paint (juce::Graphics& g)
{
    auto& lf = *PluginLookAndFeel::getInstance();
    g.fillAll (lf.backgroundColour);

    const auto icon = getIconArea().toFloat();
    juce::Path disc;
    disc.addEllipse (icon);

    juce::GlyphArrangement mark;
    const auto markFont = juce::Font (juce::Font::getDefaultSansSerifFontName(), juce::jlimit (0.1f, 10000.0f, icon.getHeight() * 0.9f),
                                      juce::Font::bold);
    mark.addFittedText (markFont, "?", icon.getX(), icon.getY(), icon.getWidth(), icon.getHeight(), juce::Justification::centred, 1, 1.0f);
    mark.createPath (disc);
    // With even-odd filling, the glyph outline inside the ellipse becomes a hole, so the
    // background shows through the question mark.
    disc.setUsingNonZeroWinding (false);

    g.setColour (juce::Colour (0x6600b0b9));
    g.fillPath (disc);

    g.setColour (lf.textColour);
    g.setFont (lf.font);
    g.drawFittedText (messageText, getTextArea(), juce::Justification::centredLeft, 8, 1.0f);
}

} // namespace cmn
