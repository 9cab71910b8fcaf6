/*
 * Rotates a fixed set of embedded banners inside one bar. A timer starts each switch: it picks the
 * next banner, lays it over the current one and cross-fades the two through the animator. The
 * animator's change message then ends the switch in completeSwitch. currentBanner and nextBanner
 * carry the state: nextBanner is non-null just while a switch is open, so whichever of the timer
 * and the change message comes first can finish it and the other finds nothing left to do.
 */
#include "cmn/online/PluginPromoBar.h"

#include "cmn/online/OnlineUtils.h"
#include "cmn/ui/BinResManager.h"
#include "cmn/ui/ImageUtils.h"
#include "cmn/ui/PluginEditor.h"
#include "cmn/ui/PluginLookAndFeel.h"

namespace cmn
{

namespace
{
    struct Banner
    {
        // The scheme is kept per entry and combined with the site's origin when the bar is built;
        // the page is appended to the result.
        int imageId;
        const char* scheme;
        const char* page;
    };

    // The maker's other products, in the order they are shown.
    constexpr Banner bannerTable[] = {
        { 64038, "https", "/products/discover" },
        { 64037, "http", "/products/musicians" },
        { 64034, "http", "/products/warmth" },
        { 64036, "http", "/products/detail" },
        { 64035, "http", "/products/presets" },
    };
}

//==============================================================================
PluginPromoBar::PromoComponent::PromoComponent (PluginPromoBar& barToUse, int imageResourceId, const juce::String& page)
    : bar (barToUse),
      image (BinResManager::getImage (imageResourceId)),
      pageUrl (page)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

PluginPromoBar::PromoComponent::~PromoComponent() = default;

void PluginPromoBar::PromoComponent::mouseDown (const juce::MouseEvent&)
{
    OnlineUtils::openAddress (pageUrl);
}

juce::Rectangle<int> PluginPromoBar::PromoComponent::getImageArea() const
{
    // Also keeps the division by the image height below from dividing by zero.
    if (! image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0)
        return {};

    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto w = (float) image.getWidth(), h = (float) image.getHeight();
    // Fits to the full height first and falls back to the full width if that is too wide. An 800
    // by 60 image in a 400 by 60 bar would need 800 pixels, so it becomes 400 by 30, placed at (0,
    // 15).
    auto fittedWidth = w * H / h;
    auto fittedHeight = H;

    if (fittedWidth > W)
    {
        fittedWidth = W;
        fittedHeight = h * W / w;
    }

    return { juce::roundToInt ((W - fittedWidth) / 2.0f), juce::roundToInt ((H - fittedHeight) / 2.0f),
             juce::roundToInt (fittedWidth), juce::roundToInt (fittedHeight) };
}

void PluginPromoBar::PromoComponent::paint (juce::Graphics& g)
{
    g.fillAll (PluginLookAndFeel::getInstance()->backgroundColour);

    const auto area = getImageArea();

    if (area.isEmpty())
        return;

    // Always from the original: resampling a resampled copy blurs it and drifts its size.
    if (scaledImage.getWidth() != area.getWidth() || scaledImage.getHeight() != area.getHeight())
        scaledImage = area.getWidth() == image.getWidth() && area.getHeight() == image.getHeight()
                          ? image
                          : resizeImage (image, area.getWidth(), area.getHeight());

    g.drawImage (scaledImage, area.toFloat(), juce::RectanglePlacement::stretchToFit);
}

//==============================================================================
PluginPromoBar::PluginPromoBar (PluginEditor& ownerToUse) : owner (ownerToUse)
{
    setOpaque (true);

    const auto origin = OnlineUtils::getSiteOrigin();

    for (const auto& b : bannerTable)
        banners.add (new PromoComponent (*this, b.imageId, OnlineUtils::withScheme (origin, b.scheme) + b.page));

    for (auto* banner : banners)
    {
        // The first banner starts opaque and the others transparent. They are added hidden, so a
        // banner becomes visible when its turn comes.
        banner->setAlpha (banner == banners.getFirst() ? 1.0f : 0.0f);
        addChildComponent (banner);
    }

    addAndMakeVisible (dismissButton);
    dismissButton.onClick = [safeThis = juce::Component::SafePointer<PluginPromoBar> (this)] {
        // Dismissing may delete this bar and the button with it, so it waits until the button's
        // click callback has returned. The SafePointer covers a bar that is gone before the
        // message arrives.
        juce::MessageManager::callAsync ([safeThis] {
            if (safeThis != nullptr)
                safeThis->owner.dismissPromotionBar();
        });
    };

    animator.addChangeListener (this);

    currentBanner = banners.getFirst();

    if (currentBanner != nullptr)
        currentBanner->setVisible (true);

    // Calls resized() at once, which gives bounds to currentBanner; that is why the first banner
    // is chosen before this line.
    setSize (400, 60);
    startTimer (switchIntervalMs);
}

PluginPromoBar::~PluginPromoBar()
{
    stopTimer();
    animator.removeChangeListener (this);
    animator.cancelAllAnimations (false);
}

void PluginPromoBar::paint (juce::Graphics& g)
{
    g.fillAll (PluginLookAndFeel::getInstance()->backgroundColour);
}

void PluginPromoBar::resized()
{
    // A running fade also holds the bounds it started with, so it is ended before the new bounds
    // are set. Banners that are not part of a switch get theirs in timerCallback, when their turn
    // comes.
    animator.cancelAllAnimations (true);

    for (auto* banner : { currentBanner, nextBanner })
        if (banner != nullptr)
            banner->setBounds (getLocalBounds());

    dismissButton.setBounds (getWidth() - 22, 2, 20, 20);
}

void PluginPromoBar::timerCallback()
{
    animator.cancelAllAnimations (true);

    if (banners.isEmpty())
        return;

    // A switch still waiting for the animator's message completes first.
    if (nextBanner != nullptr)
        completeSwitch();

    const auto index = banners.indexOf (currentBanner);
    // Wraps around: after index 4 of five banners comes (4 + 1) % 5 = 0. An unknown current banner
    // also leads to 0.
    nextBanner = banners[index < 0 ? 0 : (index + 1) % banners.size()];

    nextBanner->setBounds (getLocalBounds());
    nextBanner->setVisible (true);
    nextBanner->toFront (false);
    // The incoming banner was just raised above everything, so the button is raised again to stay
    // visible and clickable.
    dismissButton.toFront (false);

    animator.fadeIn (nextBanner, fadeMs);

    if (currentBanner != nullptr && currentBanner != nextBanner)
        animator.fadeOut (currentBanner, fadeMs);

    // Nothing animates while the bar is not on screen: the animator will announce no end, so
    // the switch completes now, or the rotation would stop for good.
    if (! animator.isAnimating())
        completeSwitch();
}

void PluginPromoBar::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Change messages arrive late. One posted by the cancel in timerCallback can come when the
    // next fade is already running, and the isAnimating check keeps it from cutting that switch
    // short.
    if (source == &animator && ! animator.isAnimating() && nextBanner != nullptr)
        completeSwitch();
}

void PluginPromoBar::completeSwitch()
{
    // With a single banner, current and next are the same, and hiding it would leave the bar
    // empty.
    if (currentBanner != nullptr && currentBanner != nextBanner)
        currentBanner->setVisible (false);

    currentBanner = nextBanner;
    nextBanner = nullptr;
}

} // namespace cmn
