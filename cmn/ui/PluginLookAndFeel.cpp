/*
 * Draws and measures the plug-in's buttons, menus, sliders, alerts, tooltips and window title bars
 * in one set of fonts and colours. One shared object, built on first request under a lock, serves
 * the whole process, and makeDefault installs it as JUCE's default look-and-feel. The constructor
 * loads the fonts before the remaining setup, and the drawing methods then read them and the
 * colour members at paint time. Several methods work in pairs: JUCE asks one for a size and later
 * calls another to paint into it, so both must use the same font and margins.
 */
#include "cmn/ui/PluginLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

#include "cmn/ui/BinResManager.h"

namespace cmn
{

namespace
{
    // Non-null only once an object is fully constructed, so getInstance can read it without taking
    // the lock.
    std::atomic<PluginLookAndFeel*> sharedInstance { nullptr };
    juce::CriticalSection sharedInstanceLock;
    // Per thread, because it answers one question: is this very thread already inside the shared
    // object's constructor? Other threads wait on the lock instead.
    thread_local bool creatingSharedInstance = false;

    // Every style not listed, rotary and vertical ones included, counts as vertical for
    // getSliderThumbRadius.
    bool isHorizontalStyle (juce::Slider::SliderStyle style)
    {
        return style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar || style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal;
    }

    // getTooltipBounds and drawTooltip both lay the text out here, so the box that was measured
    // and the text painted in it break into the same lines. Lines are at most 400 pixels wide, and
    // a text that needs several gets lines of similar length instead of a short last one.
    juce::TextLayout layoutTooltipText (const juce::String& text, const juce::Font& font, juce::Colour colour)
    {
        juce::AttributedString s;
        s.setJustification (juce::Justification::centred);
        s.append (text, font, colour);

        juce::TextLayout layout;
        layout.createLayoutWithBalancedLineLengths (s, 400.0f);
        return layout;
    }

    /** Window button whose colours follow the look-and-feel of the window it sits in. */
    class PluginLookAndFeel_DocWindowButton : public juce::Button
    {
    public:
        PluginLookAndFeel_DocWindowButton (int type, const juce::String& name, juce::Colour c,
                                           const juce::Path& normal, const juce::Path& toggled)
            : juce::Button (name), buttonType (type), colour (c), normalShape (normal), toggledShape (toggled)
        {
        }

        ~PluginLookAndFeel_DocWindowButton() override = default;

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override
        {
            // Grey and the constructor's colour remain in use only when no enclosing resizable
            // window has this look-and-feel.
            auto background = juce::Colour (0xff808080);

            if (auto* window = findParentComponentOfClass<juce::ResizableWindow>())
            {
                if (auto* lf = dynamic_cast<PluginLookAndFeel*> (&window->getLookAndFeel()))
                {
                    // The colours are fetched at each paint, so a changed theme shows at the next
                    // repaint. The member colour is overwritten here, which replaces the one given
                    // to the constructor.
                    if (highlighted)
                    {
                        background = buttonType == juce::DocumentWindow::closeButton ? lf->closeButtonOverColour
                                                                                     : lf->titleButtonOverColour;
                        colour = lf->textColour;
                    }
                    else
                    {
                        background = lf->titleBarColour;
                        colour = lf->iconColour;
                    }
                }
            }

            g.fillAll (background);
            g.setColour (! isEnabled() || down ? colour.withAlpha (0.6f) : colour);

            const auto& shape = getToggleState() ? toggledShape : normalShape;
            const auto h = (float) getHeight();
            // The symbol gets a centred square with 30 percent of the height trimmed from each
            // side. A 40 by 30 button has a 30-pixel square starting at x = 5, and trimming 9
            // pixels all round leaves 12 by 12 for the shape.
            auto square = juce::Rectangle<float> (((float) getWidth() - h) * 0.5f, 0.0f, h, h).reduced (h * 0.3f);
            g.fillPath (shape, shape.getTransformToScaleToFit (square, true));
        }

    private:
        int buttonType;
        juce::Colour colour;
        // The paths may use any unit, since paintButton scales them to its square and keeps their
        // proportions.
        juce::Path normalShape, toggledShape;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginLookAndFeel_DocWindowButton)
    };
}

//==============================================================================
PluginLookAndFeel::PluginLookAndFeel()
{
    // The fonts hold their faces themselves: a font that resolves its face by name on first use
    // keeps whatever the default look-and-feel gave it then.
    if (auto regular = BinResManager::getTypeface (ResId::regularFont))
    {
        // Fonts created without a face name, such as the title bar's, then resolve to this face as
        // well while this look-and-feel is the default.
        setDefaultSansSerifTypeface (regular);
        font = juce::Font (regular).withHeight (16.0f);
    }
    else
    {
        font = juce::Font (16.0f, juce::Font::plain);
    }

    // This has to follow the choice of the regular font, because the fallback derives the bold one
    // from it.
    if (auto bold = BinResManager::getTypeface (ResId::boldFont))
        boldFont = juce::Font (bold).withHeight (16.0f);
    else
        boldFont = font.boldened();

    // JUCE's own widgets look colours up by id. The values are copied here once, so a later change
    // to the member colours does not reach these ids.
    setColour (juce::ListBox::backgroundColourId, toolbarColour);
    setColour (juce::ComboBox::backgroundColourId, backgroundColour);
    setColour (juce::ComboBox::textColourId, textColour);
}

PluginLookAndFeel::~PluginLookAndFeel()
{
    // compare_exchange_strong needs a variable to compare with and writes to it when the
    // comparison fails, hence the local copy. The shared pointer is cleared only if it names this
    // object; destroying a separately created instance leaves the shared one in place.
    auto* self = this;
    sharedInstance.compare_exchange_strong (self, nullptr);
}

// Returns the shared object and creates it on the first call. The result is null in one case: a
// call made on the creating thread while the constructor is still running.
PluginLookAndFeel* PluginLookAndFeel::getInstance()
{
    if (auto* existing = sharedInstance.load())
        return existing;

    const juce::ScopedLock sl (sharedInstanceLock);

    // Another thread may have finished creating the object while this one waited for the lock, so
    // the pointer is read again before anything is built.
    if (auto* existing = sharedInstance.load())
        return existing;

    // JUCE's critical section lets its owner enter again, so the lock does not stop a nested call
    // from the constructor. Without this test such a call would build a second object, and that
    // one a third, without end.
    if (creatingSharedInstance)
        return nullptr;

    creatingSharedInstance = true;
    auto* created = new PluginLookAndFeel();
    // Published after the constructor has returned; a thread that skips the lock sees either null
    // or a finished object.
    sharedInstance.store (created);
    creatingSharedInstance = false;
    return created;
}

void PluginLookAndFeel::makeDefault()
{
    auto* shared = getInstance();

    // Leaves early when the shared object is still being built or is already the default, so
    // repeated calls do not throw away the typeface cache.
    if (shared == nullptr || &juce::LookAndFeel::getDefaultLookAndFeel() == shared)
        return;

    juce::LookAndFeel::setDefaultLookAndFeel (shared);
    // JUCE caches the face each font name resolved to, and a change of default look-and-feel
    // does not clear it: a font resolved earlier (a dialog shown before any editor opened) would
    // keep JUCE's own default face for the life of the process.
    juce::Typeface::clearTypefaceCache();
}

// Adding 0.5 before the first rounding pushes a fractional height up to the next whole pixel. A
// height of 15.2 becomes 15.7 and rounds to 16; with a factor of 1.8 that gives 28.8, so the
// result is 29.
int PluginLookAndFeel::scaledFontHeight (const juce::Font& f, double factor)
{
    return juce::roundToInt (juce::roundToInt (f.getHeight() + 0.5f) * factor);
}

// Works from the shared object's font and answers 0 while that object is still under construction
// on this thread, so a caller must accept a zero height then.
float PluginLookAndFeel::getScaledFontHeight (float factor)
{
    if (auto* lf = getInstance())
        return (float) scaledFontHeight (lf->font, factor);

    return 0.0f;
}

int PluginLookAndFeel::getButtonHeight() { return scaledFontHeight (font, 1.8); }
const juce::Colour& PluginLookAndFeel::getButtonColour() { return buttonColour; }
const juce::Colour& PluginLookAndFeel::getButtonOverColour() { return buttonOverColour; }
const juce::Colour& PluginLookAndFeel::getButtonDownColour() { return buttonDownColour; }
const juce::Colour& PluginLookAndFeel::getTranslucentTextColour() { return translucentTextColour; }

//==============================================================================
void PluginLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool highlighted, bool down)
{
    // Pressed takes precedence over hovered. The colour JUCE passes in is ignored, so a colour set
    // on an individual button has no effect on its background.
    auto base = down ? getButtonDownColour() : highlighted ? getButtonOverColour()
                                                           : getButtonColour();
    base = base.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
               .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    if (down)
        base = base.contrasting (0.2f);
    else if (highlighted)
        base = base.contrasting (0.05f);

    // Half a pixel is taken off each side so that the outline, which is centred on this edge,
    // stays inside the button.
    const auto bounds = button.getLocalBounds().toFloat().reduced (0.5f);
    constexpr float cornerSize = 3.0f;
    const auto outline = outlineColour.withAlpha (0.5f);

    const bool left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
    const bool top = button.isConnectedOnTop(), bottom = button.isConnectedOnBottom();

    // A corner is rounded only if neither of the two edges that meet there joins a neighbour. A
    // button connected on its left alone has square left corners and rounded right ones, so a row
    // of joined buttons reads as one bar.
    if (left || right || top || bottom)
    {
        juce::Path path;
        path.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                                  cornerSize, cornerSize,
                                  ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));
        g.setColour (base);
        g.fillPath (path);
        g.setColour (outline);
        g.strokePath (path, juce::PathStrokeType (1.0f));
    }
    else
    {
        g.setColour (base);
        g.fillRoundedRectangle (bounds, cornerSize);
        g.setColour (outline);
        g.drawRoundedRectangle (bounds, cornerSize, 2.0f);
    }
}

// The text is 60 percent of the button height and never taller than 16: a 20-pixel button gets 12,
// a 30-pixel one would get 18 and is held at 16. Measuring and drawing of text buttons both take
// their font from here.
juce::Font PluginLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return font.withHeight (juce::jmin (0.6f * (float) buttonHeight, 16.0f));
}

// The button's height is added as side margin. At height 24 the font is 14.4, and a text 50.2 wide
// gives 51 + 24 = 75. The two indents of drawButtonText take at most 9 each at that height, so the
// text fits on one line.
int PluginLookAndFeel::getTextButtonWidthToFitText (juce::TextButton& button, int buttonHeight)
{
    const auto f = getTextButtonFont (button, buttonHeight);
    return buttonHeight + (int) std::ceil (f.getStringWidthFloat (button.getButtonText()));
}

void PluginLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto f = getTextButtonFont (button, button.getHeight());
    g.setFont (f);
    g.setColour (getTranslucentTextColour().withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    const int yIndent = juce::jmin (4, juce::roundToInt (0.3f * (float) button.getHeight()));
    const int cornerSize = juce::jmin (button.getWidth(), button.getHeight()) / 2;
    const int fontHeight = juce::roundToInt (f.getHeight() * 0.6f);
    // The indent shrinks on a side that joins another button. For a button of 100 by 24,
    // cornerSize is 12 and fontHeight 9: a free side gets 2 + 12 / 2 = 8, a connected side 2 + 12
    // / 4 = 5. With both sides free, 84 pixels remain for the text.
    const int leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = button.getWidth() - leftIndent - rightIndent;

    // Very narrow buttons leave no room between the indents and show no text at all.
    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth,
                          button.getHeight() - yIndent * 2, juce::Justification::centred, 2);
}

void PluginLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    // The box scales with the font: at height 16 it is 17.6 wide, and the text then starts at 18 +
    // 10 = 28.
    const float tickWidth = font.getHeight() * 1.1f;

    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(), highlighted, down);

    g.setColour (getTranslucentTextColour());
    g.setFont (font);

    // setOpacity replaces the colour's alpha and does not multiply it, so disabled text is drawn
    // at exactly half opacity whatever alpha the translucent colour has.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    const int textX = juce::roundToInt (tickWidth) + 10;
    g.drawFittedText (button.getButtonText(), textX, 0,
                      juce::jmax (0, juce::jmax (0, button.getWidth() - textX) - 2), button.getHeight(),
                      juce::Justification::centredLeft, 10);
    g.setOpacity (1.0f);
}

void PluginLookAndFeel::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool highlighted, bool down)
{
    const bool on = button.getToggleState();
    // The default colour is fully transparent and doubles as the mark for "no background". A
    // non-opaque button that is idle and switched off keeps it and shows only its drawable.
    juce::Colour background;

    // An opaque button must cover its whole state range with some colour, so it falls back to the
    // normal button colour. In both branches hovering outranks pressed and switched on.
    if (button.isOpaque())
        background = highlighted ? getButtonOverColour() : (down || on) ? getButtonDownColour()
                                                                        : getButtonColour();
    else if (highlighted || down || on)
        background = highlighted ? getButtonOverColour() : getButtonDownColour();

    if (background != juce::Colour())
    {
        const auto w = (float) button.getWidth(), h = (float) button.getHeight();
        juce::Path shape;
        shape.addRoundedRectangle (0.0f, 0.0f, w, h, w / 8.0f, h / 8.0f, true, true, true, true);
        g.setColour (background);
        g.fillPath (shape);
    }

    // Other styles have no caption here; the background is all that is painted for them.
    if (button.getStyle() != juce::DrawableButton::ImageAboveTextLabel)
        return;

    // The caption takes a quarter of the height, up to 16 pixels: 10 for a button 40 high, and 16
    // instead of 25 for one 100 high. A button too low for one pixel of text gets none.
    const int textH = juce::jmin (juce::roundToInt (0.25f * (float) button.getHeight()), 16);

    if (textH < 1)
        return;

    g.setFont ((float) textH);
    g.setColour (button.findColour (on ? juce::DrawableButton::textColourOnId : juce::DrawableButton::textColourId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.4f));
    g.drawFittedText (button.getButtonText(), 2, button.getHeight() - textH - 1, button.getWidth() - 4, textH,
                      juce::Justification::centred, 1);
}

//==============================================================================
juce::Path PluginLookAndFeel::createAlertIconPath (juce::MessageBoxIconType type, juce::Rectangle<float> area,
                                                   bool triangleForWarning)
{
    juce::Path icon;
    char glyph = '?';

    if (type == juce::MessageBoxIconType::WarningIcon)
    {
        // A warning has an exclamation mark on either shape, information an "i", and the remaining
        // types a question mark.
        glyph = '!';

        if (triangleForWarning)
        {
            icon.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(),
                              area.getX(), area.getBottom());
            icon = icon.createPathWithRoundedCorners (5.0f);
        }
        else
        {
            icon.addEllipse (area);
        }
    }
    else
    {
        glyph = type == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
        icon.addEllipse (area);
    }

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (juce::Font (area.getHeight() * 0.9f, juce::Font::bold), juce::String::charToString (glyph),
                          area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          juce::Justification::centred, false);
    // The character's outline joins the same path as the background shape. With the even-odd rule
    // set next, the area covered by both counts as outside, so one fill leaves the character as a
    // hole through which the box colour shows.
    glyphs.createPath (icon);
    icon.setUsingNonZeroWinding (false);
    return icon;
}

void PluginLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                      const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    // The outline goes first. Its stroke is centred on the edge, so one pixel lies inside the
    // window, and the fill below starts one pixel further in and leaves that ring visible.
    g.setColour (outlineColour);
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), 6.0f, 2.0f);

    const auto bounds = alert.getLocalBounds().reduced (1);
    g.reduceClipRegion (bounds);
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (bounds.toFloat(), 6.0f);

    // The icon is at most 110 pixels. A box 200 high has 198 inside, so 218 is cut to 110. Extra
    // components or more than two buttons need the lower part of the box, and the icon is then
    // also limited to the text height plus 50.
    int iconSize = juce::jmin (bounds.getHeight() + 20, 110);

    if (alert.containsAnyExtraComponents() || alert.getNumButtons() > 2)
        iconSize = juce::jmin (iconSize, textArea.getHeight() + 50);

    int iconSpace = 0;
    const auto type = alert.getAlertType();

    if (type != juce::MessageBoxIconType::NoIcon)
    {
        const auto square = juce::Rectangle<int> (20, 20, iconSize, iconSize).toFloat();
        g.setColour (type == juce::MessageBoxIconType::WarningIcon ? juce::Colour (0x66ff2a00)
                                                                   : juce::Colour (0xff00b0b9).withAlpha (0.4f));
        // The icon is translucent and painted before the text because they can overlap: a
        // 110-pixel icon spans x = 20 to 130, while the text begins at 91.
        g.fillPath (createAlertIconPath (type, square, true));
        iconSpace = 90;
    }

    g.setColour (textColour);
    // The button row's height plus 20 is kept out of the text area, so getAlertWindowButtonHeight
    // affects this layout as well as the buttons.
    textLayout.draw (g, juce::Rectangle<int> (1 + iconSpace, 30, bounds.getWidth(),
                                              bounds.getHeight() - getAlertWindowButtonHeight() - 20)
                            .toFloat());
}

int PluginLookAndFeel::getAlertWindowButtonHeight() { return getButtonHeight(); }
juce::Font PluginLookAndFeel::getAlertWindowMessageFont() { return font; }
juce::Font PluginLookAndFeel::getAlertWindowFont() { return boldFont; }

//==============================================================================
void PluginLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (menuColour);
    g.fillRect (0, 0, width, height);
    g.setColour (textColour.withAlpha ((juce::uint8) 0x40));
    g.drawRect (0, 0, width, height, 1);
}

void PluginLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // Centres the one-pixel line: in a row 11 high, 5 pixels are removed above it and 5 remain
        // below.
        r.removeFromTop (juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f));
        g.setColour (textColour.withAlpha ((juce::uint8) 0x4c));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto colour = textColourToUse != nullptr ? *textColourToUse : textColour;
    auto r = area.reduced (1);

    // An inactive item is dimmed and never gets the highlight bar, even under the mouse. A
    // highlighted one drops the caller's text colour in favour of the theme's, to suit the bar
    // behind it.
    if (! isActive)
    {
        colour = colour.withMultipliedAlpha (0.5f);
    }
    else if (isHighlighted)
    {
        g.setColour (menuHighlightColour.brighter (0.05f));
        g.fillRect (r);
        colour = textColour;
    }

    g.setColour (colour);
    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

    auto menuFont = getPopupMenuFont();
    // The font shrinks to fit a low row. An area 28 high leaves 26 after the border and allows 26
    // / 1.3 = 20, so a 16-pixel font stays as it is.
    const float maxFontHeight = (float) r.getHeight() / 1.3f;

    if (menuFont.getHeight() > maxFontHeight)
        menuFont.setHeight (maxFontHeight);

    g.setFont (menuFont);

    // This column is taken off whether or not there is something to put in it, so ticked and plain
    // items start their text at the same x.
    const auto iconArea = r.removeFromLeft (juce::roundToInt (maxFontHeight)).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        // An item with an icon is set in by a further half column. An icon also takes the place of
        // the tick, which is not drawn for such an item.
        r.removeFromLeft (juce::roundToInt (maxFontHeight * 0.5f));
    }
    else if (isTicked)
    {
        juce::Path dot;
        dot.addEllipse (0.0f, 0.0f, 1.0f, 1.0f);
        // The dot is what remains after trimming the column at both sides: a 20-pixel column loses
        // about 5.7 on each and gives a dot roughly 8.6 across.
        g.fillPath (dot, dot.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 3.5f, 0.0f), true));
    }

    if (hasSubMenu)
    {
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        // Taking the arrow's width off the row before the text is drawn keeps a long caption from
        // running under the arrow.
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto halfH = (float) r.getCentreY();

        juce::Path arrow;
        arrow.startNewSubPath (x, halfH - arrowH * 0.5f);
        arrow.lineTo (x + arrowH * 0.6f, halfH);
        arrow.lineTo (x, halfH + arrowH * 0.5f);
        g.strokePath (arrow, juce::PathStrokeType (2.0f));
    }

    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    // The shortcut is right-aligned in the same rectangle as the caption, in a smaller and
    // slightly narrower version of the font already fitted to the row.
    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = menuFont;
        shortcutFont.setHeight (shortcutFont.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

void PluginLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                    const juce::String& sectionName)
{
    g.setFont (getPopupMenuFont().boldened());
    g.setColour (textColour);
    // The title sits at the bottom of the upper four fifths of the row, which leaves a gap between
    // it and the first item below.
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                      (int) ((float) area.getHeight() * 0.8f), juce::Justification::bottomLeft, 1);
}

void PluginLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                   int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // Without a standard height (zero or negative) a separator is 10 pixels high, otherwise a
        // tenth of the standard.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 10 : 10;
        return;
    }

    auto menuFont = getPopupMenuFont();

    // Matches the limit in drawPopupMenuItem closely enough that measured text fits when drawn.
    // For a standard height of 20 the font is held to 13.3 here, while the drawing allows (20 - 2)
    // / 1.3 = 13.8.
    if (standardMenuItemHeight > 0 && menuFont.getHeight() > (float) standardMenuItemHeight / 1.5f)
        menuFont.setHeight ((float) standardMenuItemHeight / 1.5f);

    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt (menuFont.getHeight() * 1.5f);
    // Two row heights are added to the text width to make room for the icon column, the arrow and
    // the margins that the drawing takes off.
    idealWidth = (int) std::ceil (menuFont.getStringWidthFloat (text)) + idealHeight * 2;
}

void PluginLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int width, int height, bool isMouseOverBar,
                                               juce::MenuBarComponent& menuBar)
{
    juce::LookAndFeel_V4::drawMenuBarBackground (g, width, height, isMouseOverBar, menuBar);
}

void PluginLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int itemIndex,
                                         const juce::String& itemText, bool isMouseOverItem, bool isMenuOpen,
                                         bool isMouseOverBar, juce::MenuBarComponent& menuBar)
{
    juce::LookAndFeel_V4::drawMenuBarItem (g, width, height, itemIndex, itemText, isMouseOverItem, isMenuOpen,
                                           isMouseOverBar, menuBar);
}

//==============================================================================
void PluginLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX,
                                      int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    juce::LookAndFeel_V4::drawComboBox (g, width, height, isButtonDown, buttonX, buttonY, buttonW, buttonH, box);
}

juce::Font PluginLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return font;
}

void PluginLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The right-hand 29 pixels stay free for the arrow that the base class paints there.
    label.setBounds (1, 1, box.getWidth() - 30, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

juce::PopupMenu::Options PluginLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // The nearest enclosing editor becomes the menu's parent. A box that is not inside an editor
    // keeps the base options unchanged.
    auto options = juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label);

    // Inside a plug-in the menu opens within the editor rather than as a desktop window.
    for (auto* p = box.getParentComponent(); p != nullptr; p = p->getParentComponent())
        if (dynamic_cast<juce::AudioProcessorEditor*> (p) != nullptr)
            return options.withParentComponent (p);

    return options;
}

juce::Font PluginLookAndFeel::getLabelFont (juce::Label&)
{
    return font;
}

//==============================================================================
int PluginLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    const bool horizontal = isHorizontalStyle (slider.getSliderStyle());

    // A picture thumb is scaled to fill the slider's thickness, and the radius is half its
    // resulting length along the track. An image of 40 by 20 in a horizontal slider 30 high is
    // drawn 60 long, which gives 0.5 * 40 * 30 / 20 = 30.
    if (auto* imageThumb = dynamic_cast<ImageThumbSlider*> (&slider))
    {
        const auto image = imageThumb->getThumbImage();

        // This also keeps the divisions below from meeting a zero width or height.
        if (! image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0)
            return 0;

        const auto iw = (double) image.getWidth(), ih = (double) image.getHeight();
        return horizontal ? juce::roundToInt (0.5 * iw * slider.getHeight() / ih)
                          : juce::roundToInt (0.5 * ih * slider.getWidth() / iw);
    }

    // A drawn thumb fills the slider's thickness up to a radius of 12: a horizontal slider 20 high
    // gets 10, one 40 high gets 12.
    return horizontal ? juce::jmin (12, (int) (0.5f * (float) slider.getHeight()))
                      : juce::jmin (12, (int) (0.5f * (float) slider.getWidth()));
}

juce::Font PluginLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return font;
}

// JUCE's layout asks getSliderThumbRadius and insets the track of a non-bar slider by that amount,
// so changing the radius also moves the ends of the track.
juce::Slider::SliderLayout PluginLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    return juce::LookAndFeel_V2::getSliderLayout (slider);
}

//==============================================================================
void PluginLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                    int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                                    bool drawTitleTextOnLeft)
{
    if (w * h == 0)
        return;

    const bool isActive = window.isActiveWindow();
    g.fillAll (isActive ? titleBarColour : titleBarColour.darker (0.2f));

    const juce::Font titleFont ((float) h * 0.65f, juce::Font::plain);
    g.setFont (titleFont);

    int textW = (int) std::ceil (titleFont.getStringWidthFloat (window.getName()));
    int iconW = 0, iconH = 0;

    if (icon != nullptr && icon->getHeight() > 0)
    {
        iconH = (int) titleFont.getHeight();
        // Multiplying before dividing keeps the integer arithmetic exact enough for small icons. A
        // 32 by 32 icon at height 16 gives 16, and 4 more pixels separate it from the title.
        iconW = icon->getWidth() * iconH / icon->getHeight() + 4;
    }

    textW = juce::jmin (titleSpaceW, textW + iconW);
    // Centring uses the full window width, not just the free space between the buttons, so the
    // title may first land too far right.
    int textX = drawTitleTextOnLeft ? titleSpaceX : juce::jmax (titleSpaceX, (w - textW) / 2);

    // Slides the title back into its space. With w = 300, a space from 10 to 210 and a title 180
    // wide, centring gives 60 and an end at 240, so it moves to 30. It cannot pass the left end,
    // because textW was limited to the width of the space.
    if (textX + textW > titleSpaceX + titleSpaceW)
        textX = titleSpaceX + titleSpaceW - textW;

    if (icon != nullptr && iconH > 0)
    {
        // The opacity has to be set before the image is drawn, as it applies to images too; the
        // title's colour, set afterwards, replaces it.
        g.setOpacity (isActive ? 1.0f : 0.6f);
        g.drawImageWithin (*icon, textX, (h - iconH) / 2, iconW, iconH, juce::RectanglePlacement::centred, false);
        textX += iconW;
        textW -= iconW;
    }

    // A title colour set on the window or on this look-and-feel wins over the theme's text colour.
    const bool ownTextColour = window.isColourSpecified (juce::DocumentWindow::textColourId) || isColourSpecified (juce::DocumentWindow::textColourId);
    g.setColour (ownTextColour ? window.findColour (juce::DocumentWindow::textColourId) : textColour);
    g.drawText (window.getName(), textX, 0, textW, h, juce::Justification::centredLeft, true);
    g.setOpacity (1.0f);
}

// The caller takes ownership of the returned button. An unknown type gives null.
juce::Button* PluginLookAndFeel::createDocumentWindowButton (int buttonType)
{
    constexpr float thickness = 0.15f;
    juce::Path shape;

    if (buttonType == juce::DocumentWindow::closeButton)
    {
        shape.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, thickness);
        shape.addLineSegment ({ 1.0f, 0.0f, 0.0f, 1.0f }, thickness);
        return new PluginLookAndFeel_DocWindowButton (buttonType, "close", juce::Colour (0xff9a131d), shape, shape);
    }

    if (buttonType == juce::DocumentWindow::minimiseButton)
    {
        shape.addLineSegment ({ 0.0f, 0.5f, 1.0f, 0.5f }, thickness);
        return new PluginLookAndFeel_DocWindowButton (buttonType, "minimise", juce::Colour (0xffaa8811), shape, shape);
    }

    if (buttonType == juce::DocumentWindow::maximiseButton)
    {
        // This shape is built on a 100-unit square and the other two on a unit square; the
        // difference vanishes when the button scales its path.
        const juce::PathStrokeType stroke (30.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

        juce::Path square;
        square.addRectangle (0.0f, 0.0f, 100.0f, 100.0f);
        stroke.createStrokedPath (shape, square);

        // The toggled symbol, which JUCE selects while the window is full screen, shows two
        // overlapping squares. The rear one is an open line that stops at 45 on both sides, where
        // the front square begins.
        juce::Path restore;
        restore.startNewSubPath (45.0f, 100.0f);
        restore.lineTo (0.0f, 100.0f);
        restore.lineTo (0.0f, 0.0f);
        restore.lineTo (100.0f, 0.0f);
        restore.lineTo (100.0f, 45.0f);
        restore.addRectangle (45.0f, 45.0f, 100.0f, 100.0f);
        juce::Path toggled;
        stroke.createStrokedPath (toggled, restore);

        return new PluginLookAndFeel_DocWindowButton (buttonType, "maximise", juce::Colour (0xff0a830a), shape, toggled);
    }

    return nullptr;
}

//==============================================================================
juce::Rectangle<int> PluginLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea)
{
    // The colour does not influence the size, so any would do for measuring.
    const auto layout = layoutTooltipText (tipText, font, juce::Colours::black);
    const int w = (int) (layout.getWidth() + 14.0f);
    const int h = (int) (layout.getHeight() + 6.0f);

    // The tip opens towards the middle of the area: left of the pointer in the right half, above
    // it in the lower half. A text 100 wide makes a box of 114; with the pointer at x = 1500 in an
    // area 1920 wide, it starts at 1500 - 126 = 1374. The last step moves it inside if it still
    // sticks out.
    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6,
                                 w, h)
        .constrainedWithin (parentArea);
}

void PluginLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto bounds = juce::Rectangle<int> (width, height).toFloat();

    g.setColour (getButtonDownColour());
    g.fillRoundedRectangle (bounds, 3.0f);

    g.setColour (outlineColour);
    // The one-pixel outline runs through pixel centres, and the limits at zero keep a tiny tip
    // from producing a negative size.
    g.drawRoundedRectangle (juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                                                    juce::jmax (0.0f, bounds.getHeight() - 1.0f)),
                            3.0f, 1.0f);

    layoutTooltipText (text, font, textColour).draw (g, bounds);
}

int PluginLookAndFeel::getTabButtonBestWidth (juce::TabBarButton& button, int tabDepth)
{
    int width = (int) std::ceil (font.getStringWidthFloat (button.getButtonText().trim())) + getTabButtonOverlap (tabDepth) * 2 + 20;

    // An extra component adds its length along the bar, which is its height when the bar is
    // vertical.
    if (auto* extra = button.getExtraComponent())
        width += button.getTabbedButtonBar().isVertical() ? extra->getHeight() : extra->getWidth();

    // However short or long the caption, the tab stays between two and eight times its depth: 60
    // to 240 pixels for a depth of 30.
    return juce::jlimit (tabDepth * 2, tabDepth * 8, width);
}

} // namespace cmn
