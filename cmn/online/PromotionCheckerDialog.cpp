// The deals dialog, its scrolling list and the offer cards.
#include "cmn/online/PromotionChecker.h"

#include <limits>

#include "cmn/core/PluginProcessor.h"
#include "cmn/ui/BinResManager.h"
#include "cmn/ui/FullClientDialog.h"
#include "cmn/ui/PluginLookAndFeel.h"

namespace cmn
{

namespace
{
    PluginLookAndFeel& pluginLookAndFeel()
    {
        return *PluginLookAndFeel::getInstance();
    }

    juce::Font styled (const juce::Font& base, float height, int style)
    {
        return base.withHeight (height).withStyle (style);
    }
}

//==============================================================================
PromotionChecker::DealsDialog::DealsDialog (const juce::String& name, const juce::Array<PromotionInfo::Deal>& deals)
    : dealsName (name)
{
    dealsList = std::make_unique<DealsComponent> (deals);

    // A list without a holder has no cards. Resetting it makes a null dealsList the mark for "no
    // offers", which launch, resized and paint all test.
    if (dealsList->getHolder() == nullptr)
        dealsList.reset();
    else
        addAndMakeVisible (*dealsList);

    // The dialog can live in a DialogWindow of its own or inside the editor as a FullClientDialog,
    // and Cancel has to close whichever holds it.
    cancelButton.onClick = [this] {
        if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
            window->exitModalState (0);
        else
            FullClientDialog::closeAsync (FullClientDialog::findParentDialog (this));
    };
    addAndMakeVisible (cancelButton);

    // Comes last because it runs resized(), which depends on whether dealsList was kept.
    if (dealsList != nullptr)
        setSize (840, 720);
    else
        setSize (720, 240);
}

PromotionChecker::DealsDialog::~DealsDialog() = default;

void PromotionChecker::DealsDialog::launch (const juce::String& dealsName, const juce::Array<PromotionInfo::Deal>& deals, bool silent)
{
    auto dialog = std::make_unique<DealsDialog> (dealsName, deals);

    // Without a showable offer, a silent run ends here before openAddress is evaluated. Otherwise
    // the home page is tried, and if openAddress returns false the dialog is shown after all, with
    // noOffersText.
    if (dialog->dealsList == nullptr && (silent || OnlineUtils::openAddress (getHomePage())))
        return;

    // The dialog goes to the editor only when it was shown; otherwise it is deleted here.
    if (auto* processor = PluginProcessor::getCurrentInstance())
        if (processor->showDialogInEditor ("Latest Deals", dialog.get(), FullClientDialogOptions::forMessageBox()))
            dialog.release();
}

void PromotionChecker::DealsDialog::resized()
{
    // With a name at 840 by 720, w is 820 and h 700. The heading takes 52, leaving y 62 and h 648.
    // The bottom strip b is 60, so Cancel sits at (380, 655) and the list runs from y 72 to 640.
    // The jmin and jmax calls keep sizes from going negative in a small dialog.
    const int w = juce::jmax (0, getWidth() - 20);
    int h = juce::jmax (0, getHeight() - 20);
    int y = 10;
    headingArea = {};

    if (dealsList != nullptr && dealsName.isNotEmpty())
    {
        headingArea = { 10, y, w, juce::jmin (h, 52) };
        y += headingArea.getHeight();
        h -= headingArea.getHeight();
    }

    const int b = juce::jmin (h, 60);
    const int t = juce::jmin (b, 5);
    cancelButton.setBounds ((w - 80) / 2 + 10, y + (h - b) + t + (b - t - juce::jmin (b - t, 20) - 35) / 2, 80, 35);

    if (dealsList != nullptr)
        dealsList->setBounds (10, y + 10, w, juce::jmax (0, h - b - 20));
}

void PromotionChecker::DealsDialog::paint (juce::Graphics& g)
{
    auto& lf = pluginLookAndFeel();
    g.fillAll (lf.backgroundColour);
    g.setColour (lf.textColour);

    if (dealsList != nullptr)
    {
        if (! headingArea.isEmpty() && dealsName.isNotEmpty())
        {
            g.setFont (styled (lf.boldFont, (float) headingArea.getHeight() * 0.8f, juce::Font::bold | juce::Font::italic));
            g.drawText (dealsName, headingArea, juce::Justification::centred, true);
        }

        return;
    }

    g.setFont (lf.font.withHeight (lf.font.getHeight() * 1.25f));
    // The text fills the space above the Cancel button, so resized() has to have placed the button
    // first.
    g.drawFittedText (noOffersText, { 20, 10, juce::jmax (0, getWidth() - 40), juce::jmax (0, cancelButton.getY() - 20) },
                      juce::Justification::centred, 4);
}

//==============================================================================
PromotionChecker::DealsComponent::DealsComponent (const juce::Array<PromotionInfo::Deal>& deals) : juce::Viewport (juce::String())
{
    auto holder = std::make_unique<juce::Component> ("DealsItemsHolder");
    int width = 0, height = 0;

    for (const auto& deal : deals)
    {
        // Counts the cards made, not the offers read, so expired offers do not use up the limit.
        // As each card starts a thread when constructed, this also bounds the number of download
        // threads.
        if (holder->getNumChildComponents() >= maxCards)
            break;

        if (! isShowable (deal))
            continue;

        auto* card = new PromoComponent (deal);
        holder->addAndMakeVisible (card);
        width = juce::jmax (width, card->getWidth());
        height += card->getHeight();
    }

    // The holder is deleted on this return. It has no children then, so no card is leaked, and the
    // viewport is left without a viewed component.
    if (holder->getNumChildComponents() == 0)
        return;

    holder->setSize (width, height);
    int y = 0;

    // A second pass, because the common width is known only after the cards have been created.
    // Three cards of height 220 go to y 0, 220 and 440 in a holder 660 high.
    for (auto* card : holder->getChildren())
    {
        card->setBounds (0, y, width, card->getHeight());
        y += card->getHeight();
    }

    setViewedComponent (holder.release(), true);
}

PromotionChecker::DealsComponent::~DealsComponent()
{
    // The cards are the holder's children, not owned by it: they go with it.
    if (auto* holder = getViewedComponent())
        holder->deleteAllChildren();
}

bool PromotionChecker::DealsComponent::isShowable (const PromotionInfo::Deal& deal)
{
    // Whole seconds, rounded toward zero: with 999 ms left the result is 0 and the offer already
    // counts as expired.
    const auto secondsLeft = (deal.getUntilTime().toMilliseconds() - juce::Time::currentTimeMillis()) / 1000;
    return secondsLeft > 0 && deal.getDiscountPercent() >= 1 && deal.buy_url.isNotEmpty();
}

void PromotionChecker::DealsComponent::resized()
{
    if (auto* holder = getViewedComponent())
    {
        // The scroll bar's width is taken off even while the bar is hidden, so the cards keep
        // their width when it appears. The heights do not change, so the y positions set in the
        // constructor stay right.
        holder->setSize (juce::jmax (0, getWidth() - getScrollBarThickness()), holder->getHeight());

        for (auto* card : holder->getChildren())
            card->setSize (holder->getWidth(), card->getHeight());
    }

    juce::Viewport::resized();
}

void PromotionChecker::DealsComponent::paintOverChildren (juce::Graphics& g)
{
    auto& bar = getVerticalScrollBar();

    if (! bar.isVisible())
        return;

    // The shadows leave out the scroll bar: if it is on the left, they start to its right.
    const int x = bar.getX() > 0 ? 0 : bar.getWidth();
    const int w = getWidth() - juce::jmin (getWidth(), bar.getWidth());
    const int h = juce::roundToInt (0.65f * 20.0f);
    const auto dark = juce::Colour (0xd1000000);

    // Fades from dark at top to clear at bottom. The lower shadow passes the two the other way
    // round, so its dark end lies on the viewport's bottom edge.
    const auto shadow = [&] (float top, float bottom) {
        juce::ColourGradient gradient (dark, 0.0f, top, dark.withAlpha ((juce::uint8) 0), 0.0f, bottom, false);
        gradient.addColour (0.4, juce::Colour (0x33000000));
        gradient.addColour (0.6, juce::Colour (0x0d000000));
        g.setGradientFill (gradient);
    };

    // A shadow marks an edge beyond which there is more to scroll to, so the upper one is missing
    // at the very top and the lower one at the very end.
    if (getViewPositionY() > 0)
    {
        shadow (0.0f, (float) h);
        g.fillRect (x, 0, w, h);
    }

    if (auto* holder = getViewedComponent(); holder != nullptr && getViewPositionY() + getViewHeight() < holder->getHeight())
    {
        shadow ((float) getHeight(), (float) (getHeight() - h));
        g.fillRect (x, getHeight() - h, w, h);
    }
}

//==============================================================================
PromotionChecker::PromoComponent::PromoComponent (const PromotionInfo::Deal& dealToShow)
    : juce::Thread ("dnwl_image"),
      deal (dealToShow)
{
    // The thread may run before the constructor is finished. That works because the members run
    // uses are initialised before this body begins; anything new that run needs must be set up
    // there too.
    startThread();

    buyButton.onClick = [this] {
        if (deal.buy_url.isNotEmpty())
            OnlineUtils::openDocumentAddress (deal.buy_url);
    };
    learnMoreButton.onClick = [this] {
        if (deal.info_url.isNotEmpty())
            OnlineUtils::openDocumentAddress (deal.info_url);
    };

    addAndMakeVisible (buyButton);
    addAndMakeVisible (learnMoreButton);
    setSize (720, 220);
}

PromotionChecker::PromoComponent::~PromoComponent()
{
    // Ends a fetch in progress so that the thread can stop within the wait. It must be finished
    // before the members it uses are destroyed.
    request.cancel();
    stopThread (3000);
}

bool PromotionChecker::PromoComponent::hasThumbnail() const
{
    const juce::ScopedLock sl (thumbnailLock);
    return thumbnail.isValid();
}

std::optional<juce::Point<int>> PromotionChecker::PromoComponent::readImageHeaderSize (const juce::MemoryBlock& block)
{
    const auto* d = static_cast<const juce::uint8*> (block.getData());
    const auto n = block.getSize();
    const auto be16 = [d] (size_t i) { return (int) ((d[i] << 8) | d[i + 1]); };
    // Returned as 64 bits so that a value above the int range stays positive. The PNG branch then
    // clamps it to the largest int, which run rejects as too big.
    const auto be32 = [d] (size_t i) { return (juce::int64) (((juce::uint32) d[i] << 24) | ((juce::uint32) d[i + 1] << 16) | ((juce::uint32) d[i + 2] << 8) | d[i + 3]); };

    // PNG: the first chunk is IHDR, width and height at 16 and 20.
    if (n >= 24 && std::memcmp (d, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp (d + 12, "IHDR", 4) == 0)
        return juce::Point<int> ((int) std::min<juce::int64> (be32 (16), std::numeric_limits<int>::max()),
                                 (int) std::min<juce::int64> (be32 (20), std::numeric_limits<int>::max()));

    // GIF: the logical screen's size, little-endian.
    if (n >= 10 && (std::memcmp (d, "GIF87a", 6) == 0 || std::memcmp (d, "GIF89a", 6) == 0))
        return juce::Point<int> (d[6] | (d[7] << 8), d[8] | (d[9] << 8));

    // JPEG: the first start-of-frame segment.
    if (n >= 4 && d[0] == 0xff && d[1] == 0xd8)
    {
        // Starts after the two-byte start marker and steps from segment to segment. The bound
        // guarantees bytes up to i + 8, the last one read for a frame's width.
        for (size_t i = 2; i + 9 < n;)
        {
            if (d[i] != 0xff)
                return {};

            const auto marker = d[i + 1];

            // Start-of-frame markers lie in 0xc0 to 0xcf, but 0xc4, 0xc8 and 0xcc in that range
            // are other segments. The height is stored before the width, hence i + 7 for x and i +
            // 5 for y.
            if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
                return juce::Point<int> (be16 (i + 7), be16 (i + 5));

            // The stored length includes its own two bytes but not the marker: a segment at 2 with
            // length 16 leads to 20. Even a length of 0 moves on by 2, so the loop ends.
            i += 2 + (size_t) be16 (i + 2);
        }
    }

    return {};
}

void PromotionChecker::PromoComponent::run()
{
    if (deal.thumb_url.isEmpty())
        return;

    OnlineUtils::FetchOptions options;
    options.connectionTimeoutMs = 5000;
    options.maxRedirects = 5;
    options.maxBytes = maxThumbnailBytes;
    const auto answer = OnlineUtils::fetch (deal.thumb_url, options, request);

    if (! answer.isOk() || threadShouldExit())
        return;

    // A few bytes of header can announce a picture of gigabytes: its size is checked first.
    const auto size = readImageHeaderSize (answer.body);

    // Data in a format the header reader does not know ends here too, and the card stays without a
    // picture.
    if (! size.has_value() || size->x <= 0 || size->y <= 0 || size->x > maxThumbnailExtent || size->y > maxThumbnailExtent)
        return;

    auto picture = BinResManager::decodeImage (answer.body.getData(), answer.body.getSize());

    if (! picture.isValid() || threadShouldExit())
        return;

    {
        // Held just for the assignment. Decoding is done before it, so paint, which takes the same
        // lock, does not wait for a decode.
        const juce::ScopedLock sl (thumbnailLock);
        thumbnail = picture;
    }

    // Repainting belongs on the message thread; a card deleted in the meantime is skipped.
    juce::MessageManager::callAsync ([card = safeThis] {
        if (card != nullptr)
            card->repaint();
    });
}

void PromotionChecker::PromoComponent::resized()
{
    auto& lf = pluginLookAndFeel();
    const int T = juce::jmin (getWidth(), getHeight() * 4 / 3);
    const int bh = juce::jmin (juce::jmax (0, getHeight() - 20), lf.getButtonHeight());
    const int free = juce::jmax (0, getWidth() - T - 20);
    const auto captionWidth = [&lf] (const juce::Button& b) { return (int) std::ceil (lf.font.getStringWidthFloat (b.getButtonText())); };
    const int bw = juce::roundToInt (1.75 * juce::jmax (captionWidth (buyButton), captionWidth (learnMoreButton)));
    // If two full-width buttons do not fit, they share the free width and the gap becomes 0. At
    // 720 by 220, T is 293 and free 407; with bw at 120 the gap is 55, so the buttons start at x
    // 358 and 533.
    const int buttonWidth = free < 2 * bw ? free / 2 : bw;
    const int gap = (free - 2 * buttonWidth) / 3;
    const int y = juce::jmax (0, getHeight() - 20) - bh + 10;

    const int buyX = T + 10 + gap;
    buyButton.setBounds (buyX, y, juce::jmin (buttonWidth, juce::jmax (0, getWidth() - buyX)), bh);
    const int moreX = buyButton.getRight() + gap;
    learnMoreButton.setBounds (moreX, y, juce::jmin (buttonWidth, juce::jmax (0, getWidth() - moreX)), bh);
}

void PromotionChecker::PromoComponent::paint (juce::Graphics& g)
{
    auto& lf = pluginLookAndFeel();
    const int W = getWidth(), H = getHeight();

    g.fillAll (lf.panelColour);
    // The strip on top, in the background colour, separates this card from the one above it.
    const int s = juce::jmin (H, topGap);
    g.setColour (lf.backgroundColour);
    g.fillRect (0, 0, W, s);

    // At 720 by 220, s is 12, b 208, T 277 and c 443: a 4:3 picture column on the left and the
    // texts on the right.
    const int b = H - s;
    const int T = juce::jmin (W, b * 4 / 3);
    const int c = W - T;
    const int boldItalic = juce::Font::bold | juce::Font::italic;

    g.setColour (lf.textColour);
    const int h1 = juce::jmin (b, 38);
    g.setFont (styled (lf.boldFont, 36.0f, boldItalic));
    g.drawText (deal.name, T, s, c, h1, juce::Justification::centred, true);

    const int g1 = juce::jmin (b - h1, 12);
    const int y2 = s + h1 + g1;
    // m is the height still left for the rows below. Each row takes at most that much, so a low
    // card shrinks its last rows to nothing instead of giving them negative heights. At 220 high,
    // the date line starts at y 126.
    int m = b - h1 - g1;
    const int h2 = juce::jmin (m, 52);
    g.setFont (styled (lf.boldFont, 24.0f, boldItalic));
    g.drawFittedText (deal.descr, T, y2, c, h2, juce::Justification::centred, 2, 1.0f);

    m -= h2;
    const int g2 = juce::jmin (m, 12);
    m -= g2;
    const auto until = deal.getUntilTime();
    const auto date = juce::String (until.getDayOfMonth()) + " " + TRANS (until.getMonthName (true)) + " " + juce::String (until.getYear());
    g.setFont (lf.boldFont);
    g.drawText ("Valid until: " + date, T, y2 + h2 + g2, c, juce::jmin (m, 12), juce::Justification::centred, true);

    const int P = juce::jmin (b, 38);
    const int yP = H - P;
    const auto priceFont = styled (lf.boldFont, 24.0f, juce::Font::bold);

    {
        const juce::ScopedLock sl (thumbnailLock);

        if (thumbnail.isValid())
        {
            const juce::Rectangle<float> area (10.0f, (float) (s + 10), (float) juce::jmax (0, T - 20), (float) juce::jmax (0, b - P - 20));
            // Scales up as well as down, keeping the aspect. A 300 by 200 picture in the 257 by
            // 150 area is scaled by 0.75 to 225 by 150.
            const auto placed = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                                    .appliedTo (thumbnail.getBounds().toFloat(), area)
                                    .toNearestInt();
            g.drawImage (thumbnail, placed.toFloat(), juce::RectanglePlacement::stretchToFit);
        }
    }

    g.setFont (priceFont);
    const auto discount = deal.getDiscountPercent();

    // Without a discount there is a single price, centred, and neither strike-through nor badge.
    if (discount <= 0)
    {
        g.setColour (lf.textColour);
        g.drawText (deal.reg_price, 0, yP, T, P, juce::Justification::centred, true);
        return;
    }

    g.setColour (lf.textColour);
    // The two prices meet around the column's middle: the new one ends 5 pixels before T / 2 and
    // the regular one starts 5 after it.
    g.drawText (deal.new_price, 5, yP, juce::jmax (0, T / 2 - 10), P, juce::Justification::centredRight, true);

    const int L = juce::jmax (0, T - T / 2 - 10);
    const auto faded = lf.textColour.withAlpha ((juce::uint8) 0xbf);
    g.setColour (faded);
    g.drawText (deal.reg_price, T / 2 + 5, yP, L, P, juce::Justification::centredLeft, true);
    // Capped at the space the text has, then widened by 4; as the line starts 2 pixels before the
    // text, it sticks out by 2 on both sides.
    const int strike = juce::jmin ((int) std::ceil (priceFont.getStringWidthFloat (deal.reg_price)), L) + 4;
    g.fillRect (T / 2 + 3, yP + (P - 3) / 2, strike, 3);

    // The badge's side length: at 720 by 220 it is the smaller of 85 and 138, so an 85-pixel
    // square in the top right corner of the picture column. It is painted after the picture and so
    // lies over it.
    const int r = juce::jmin ((b - P) / 2, T / 2);

    if (r <= 0)
        return;

    const juce::Rectangle<int> badge (T - r, s, r, r);
    const auto centre = badge.toFloat().getCentre();
    juce::Path star;
    const auto pi = juce::MathConstants<float>::pi;

    // 32 points make 16 spikes, the first pointing straight up. With r at 85, the tips lie 42.5
    // from the centre and the notches 34.
    for (int i = 0; i < 32; ++i)
    {
        // Even points on the outer circle at k * pi / 8, odd ones inside, half a step on.
        const auto radius = i % 2 == 0 ? (float) r / 2.0f : 0.4f * (float) r;
        const auto angle = (float) (i / 2) * pi / 8.0f + (i % 2 == 0 ? 0.0f : pi / 16.0f);
        const juce::Point<float> point (centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle));

        if (i == 0)
            star.startNewSubPath (point);
        else
            star.lineTo (point);
    }

    star.closeSubPath();
    g.setColour (juce::Colour (0xffff0000));
    g.fillPath (star);

    g.setColour (juce::Colour (0xffffffff));
    g.setFont (styled (lf.boldFont, (float) r / 3.0f, lf.boldFont.getStyleFlags()));
    g.drawText ("-" + juce::String (discount) + "%", badge, juce::Justification::centred, false);
}

} // namespace cmn
