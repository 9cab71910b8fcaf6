#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "cmn/ui/DismissButton.h"

namespace cmn
{
class PluginEditor;

/** The strip along the editor's bottom that shows the maker's other products, one banner at a
    time, switching every five seconds with a fade. A banner opens its product's page; the
    dismiss button removes the strip from this editor. Nothing is fetched: the banners are
    embedded and the pages fixed. Message thread only. */
class PluginPromoBar : public juce::Component,
                       public juce::Timer,
                       public juce::ChangeListener
{
public:
    /** One banner: its image fitted into the bar, its page opened on a press. */
    class PromoComponent : public juce::Component
    {
    public:
        PromoComponent (PluginPromoBar& bar, int imageResourceId, const juce::String& pageUrl);
        ~PromoComponent() override;

        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics& g) override;
        void resized() override {}

        /** Where paint draws the image in a component of the given size: fitted, aspect kept,
            centred, rounded to whole pixels. Empty without an image. */
        juce::Rectangle<int> getImageArea() const;

        PluginPromoBar& bar;
        /** The embedded image as loaded; every size is resampled from it. */
        const juce::Image image;
        const juce::String pageUrl;
        /** The image at the size last drawn. */
        juce::Image scaledImage;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PromoComponent)
    };

    static constexpr int switchIntervalMs = 5000;
    static constexpr int fadeMs = 1500;

    explicit PluginPromoBar (PluginEditor& owner);
    ~PluginPromoBar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    PluginEditor& owner;
    DismissButton dismissButton;
    juce::OwnedArray<PromoComponent> banners;
    PromoComponent* currentBanner = nullptr;
    PromoComponent* nextBanner = nullptr;
    juce::ComponentAnimator animator;

private:
    /** The fade has ended (or never started): the incoming banner becomes the current one. */
    void completeSwitch();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPromoBar)
};

} // namespace cmn
