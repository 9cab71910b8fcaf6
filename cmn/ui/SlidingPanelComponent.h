#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{

/** Shows one of several pages at a time and slides horizontally to another in 600 ms, with an
    optional row of dot buttons (one per page) under the pages. The pages lie side by side in
    one content component that the desktop's animator moves. Message thread only. */
class SlidingPanelComponent : public juce::Component,
                              public juce::ChangeListener
{
public:
    /** Told when a slide has ended (not when one is replaced by another). */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** page is null when the page has gone meanwhile. */
        virtual void pageChanged (int pageIndex, juce::Component* page) = 0;
    };

    SlidingPanelComponent();
    ~SlidingPanelComponent() override;

    /** Adds a page after the others, with its dot button; the panel deletes it when it owns it.
        A page not owned may be deleted elsewhere: its place stays empty. */
    void addPage (const juce::String& name, juce::Component* page, bool takeOwnership);

    int getNumPages() const noexcept { return pages.size(); }
    int getCurrentPage() const noexcept { return currentPage; }

    /** Slides to the page; indexes outside the pages and the page already shown do nothing. */
    void setCurrentPage (int index);

    void setShowDots (bool shouldShow);
    bool isShowingDots() const noexcept { return showDots; }
    void setDotSize (int newSize);
    int getDotSize() const noexcept { return dotSize; }

    juce::Component* getPage (int index) const;
    juce::Button* getDotButton (int index) const;
    juce::Component& getContent() noexcept { return content; }

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    /** Tells the listeners which page is shown, when it is one of the pages. */
    void notifyListeners();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    class DotButton;

    struct PageRecord
    {
        PageRecord (const juce::String& name, juce::Component* page, bool owns);
        ~PageRecord();

        juce::Component::SafePointer<juce::Component> page;
        std::unique_ptr<juce::Button> dotButton;
        juce::String name;
        bool ownsPage;
    };

    juce::ListenerList<Listener> listeners;
    juce::OwnedArray<PageRecord> pages;
    juce::Component content;
    int currentPage = 0;
    int dotSize = 16;
    bool showDots = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlidingPanelComponent)
};

} // namespace cmn
