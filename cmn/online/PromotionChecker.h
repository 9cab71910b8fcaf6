#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "cmn/online/OnlineUtils.h"
#include "cmn/online/PromotionInfo.h"

namespace cmn
{

/** Fetches the maker's current offers on its own thread and shows them in the "Latest Deals"
    dialog of the current editor. Silent, it reports no failure and shows an offer set only once
    (its id is kept under "lsdid" in the configuration). The plug-in builds construct none. */
class PromotionChecker : public juce::Thread
{
public:
    class DealsDialog;
    class DealsComponent;
    class PromoComponent;

    static constexpr juce::int64 maxDocumentBytes = 1024 * 1024;
    static constexpr juce::int64 maxThumbnailBytes = 4 * 1024 * 1024;
    static constexpr int maxThumbnailExtent = 2048;
    static constexpr int maxCards = 50;
    static constexpr const char* shownDealsKey = "lsdid";

    /** Starts the thread at once; address defaults to "/deals.json" of the maker's site. */
    explicit PromotionChecker (bool silent, const juce::String& address = {});
    /** Posted work finds no checker from here on; a request in progress is cancelled. */
    ~PromotionChecker() override;

    void run() override;

    /** The offers of the document at address, or none when it cannot be read or is no valid
        deals document. Blocks. */
    static std::unique_ptr<PromotionInfo> fetchDeals (const juce::String& address, OnlineUtils::Request& request);
    static std::unique_ptr<PromotionInfo> parseDeals (const juce::String& json);

    /** Message thread: shows the offers unless silent and already shown. */
    static void showDeals (const juce::String& dealsId, const juce::String& dealsName, const juce::Array<PromotionInfo::Deal>& deals,
                           bool silent);

    static juce::String getFailureTitle() { return "Verkano Server Communication Error"; }
    static juce::String getFailureText();
    /** The maker's home page, opened when no offer is valid. */
    static juce::String getHomePage();

    const bool silent;
    const juce::String url;

private:
    OnlineUtils::Request request { this };
    // Made here, on the constructing thread: the worker only copies it.
    juce::WeakReference<PromotionChecker> selfReference;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PromotionChecker)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PromotionChecker)
};

//==============================================================================
/** The "Latest Deals" dialog: the offer set's name, a scrolling column of cards and "Cancel". */
class PromotionChecker::DealsDialog : public juce::Component
{
public:
    DealsDialog (const juce::String& dealsName, const juce::Array<PromotionInfo::Deal>& deals);
    ~DealsDialog() override;

    /** Shows the dialog in the current editor, or opens the home page when no offer is valid,
        or does nothing (silent, or no editor). */
    static void launch (const juce::String& dealsName, const juce::Array<PromotionInfo::Deal>& deals, bool silent);

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr const char* noOffersText =
        "Currently there are no special offers available. Stay tuned not to miss it in the future.";

    juce::String dealsName;
    juce::TextButton cancelButton { "Cancel" };
    std::unique_ptr<DealsComponent> dealsList;
    juce::Rectangle<int> headingArea;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DealsDialog)
};

//==============================================================================
/** The scrolling column of offer cards; valid offers only, at most maxCards. */
class PromotionChecker::DealsComponent : public juce::Viewport
{
public:
    explicit DealsComponent (const juce::Array<PromotionInfo::Deal>& deals);
    ~DealsComponent() override;

    /** Whether an offer gets a card: not expired, a discount of at least 1, a purchase page. */
    static bool isShowable (const PromotionInfo::Deal& deal);

    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    juce::Component* getHolder() const { return getViewedComponent(); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DealsComponent)
};

//==============================================================================
/** One offer: picture (downloaded on the card's own thread), title, description, last day,
    prices, discount badge, "Buy now" and "Learn more...". */
class PromotionChecker::PromoComponent : public juce::Component,
                                         public juce::Thread
{
public:
    explicit PromoComponent (const PromotionInfo::Deal& deal);
    ~PromoComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void run() override;

    /** The picture's pixel size from its header (PNG, JPEG, GIF), or nothing. */
    static std::optional<juce::Point<int>> readImageHeaderSize (const juce::MemoryBlock& data);

    bool hasThumbnail() const;

    const PromotionInfo::Deal deal;
    const int topGap = 12;
    juce::TextButton buyButton { "Buy now" }, learnMoreButton { "Learn more..." };

private:
    juce::CriticalSection thumbnailLock;
    juce::Image thumbnail;
    OnlineUtils::Request request { this };
    const juce::Component::SafePointer<PromoComponent> safeThis { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PromoComponent)
};

} // namespace cmn
