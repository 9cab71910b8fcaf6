/*
 * Lays the pages side by side in one wide content component and shows a page by moving that
 * component left. setCurrentPage records the new index, then hands the move to the desktop's
 * shared animator and registers for its change messages. changeListenerCallback waits for the
 * content to come to rest, unregisters and tells the listeners. resized places content, dots and
 * pages from currentPage and the page count, so addPage and the dot setters end by calling it.
 */
#include "cmn/ui/SlidingPanelComponent.h"

#include "cmn/ui/PluginLookAndFeel.h"

namespace cmn
{

namespace
{
    constexpr int slideMs = 600;

    juce::ComponentAnimator& animator()
    {
        return juce::Desktop::getInstance().getAnimator();
    }
}

//==============================================================================
/** A dot under the pages: filled for the page shown; a click slides to its page. */
class SlidingPanelComponent::DotButton : public juce::Button
{
public:
    DotButton (SlidingPanelComponent& p, const juce::String& name) : juce::Button (name), panel (p)
    {
        setTitle (name);
        setTooltip (name);
        // The index is looked up at the click, so the button stores no position of its own.
        onClick = [this] { panel.setCurrentPage (indexOfThis()); };
    }

    void paintButton (juce::Graphics& g, bool highlighted, bool) override
    {
        const auto& lf = *PluginLookAndFeel::getInstance();
        const auto size = juce::jmin ((float) getWidth(), (float) getHeight()) * 0.5f;
        const auto dot = juce::Rectangle<float> (size, size).withCentre (getLocalBounds().toFloat().getCentre());
        const bool shown = indexOfThis() == panel.getCurrentPage();

        g.setColour (shown ? lf.accentColour : lf.outlineColour.brighter (highlighted ? 0.6f : 0.2f));
        g.fillEllipse (dot);
    }

private:
    // Finds the record that holds this button by comparing pointers. The -1 for no match is
    // harmless to a click, because setCurrentPage ignores indexes outside the pages.
    int indexOfThis() const
    {
        for (int i = 0; i < panel.pages.size(); ++i)
            if (panel.pages[i]->dotButton.get() == this)
                return i;

        return -1;
    }

    SlidingPanelComponent& panel;
};

//==============================================================================
SlidingPanelComponent::PageRecord::PageRecord (const juce::String& n, juce::Component* p, bool owns)
    : page (p), name (n), ownsPage (owns)
{
}

// The page is held by a SafePointer, so an owned page that was already deleted elsewhere reads as
// null here and the delete does nothing.
SlidingPanelComponent::PageRecord::~PageRecord()
{
    if (ownsPage)
        delete page.getComponent();

    dotButton.reset();
}

//==============================================================================
SlidingPanelComponent::SlidingPanelComponent()
{
    addAndMakeVisible (content);
}

// The animator belongs to the desktop and outlives this panel, so it must drop both its listener
// and its reference to content before they are destroyed. The pages are cleared while content,
// their parent, still exists.
SlidingPanelComponent::~SlidingPanelComponent()
{
    animator().removeChangeListener (this);
    animator().cancelAnimation (&content, false);
    removeChildComponent (&content);
    pages.clear();
}

void SlidingPanelComponent::addPage (const juce::String& name, juce::Component* page, bool takeOwnership)
{
    auto* record = pages.add (new PageRecord (name, page, takeOwnership));
    // The dot must exist before resized runs, which uses the dotButton of each record without a
    // null check. A null page still gets a record and a dot, and its place stays empty.
    record->dotButton = std::make_unique<DotButton> (*this, name);
    addChildComponent (*record->dotButton);

    if (page != nullptr)
        content.addAndMakeVisible (page);

    resized();
}

// An index outside the array gives a null record, and a page deleted elsewhere gives a null page;
// both come back as null.
juce::Component* SlidingPanelComponent::getPage (int index) const
{
    auto* record = pages[index];
    return record != nullptr ? record->page.getComponent() : nullptr;
}

juce::Button* SlidingPanelComponent::getDotButton (int index) const
{
    auto* record = pages[index];
    return record != nullptr ? record->dotButton.get() : nullptr;
}

void SlidingPanelComponent::setShowDots (bool shouldShow)
{
    showDots = shouldShow;
    resized();
}

void SlidingPanelComponent::setDotSize (int newSize)
{
    dotSize = juce::jmax (0, newSize);
    resized();
}

void SlidingPanelComponent::setCurrentPage (int index)
{
    if (index == currentPage || ! juce::isPositiveAndBelow (index, pages.size()))
        return;

    // Set before the slide starts, so the dots mark the target page during the slide and a resize
    // places the content for it.
    currentPage = index;

    // A slide still running stops where it is; the new one starts from there.
    if (animator().isAnimating (&content))
        animator().cancelAnimation (&content, false);

    // Adding a listener twice keeps one registration, so a slide that replaces another needs no
    // removal first. With a width of 300, page 2 gives a target x of -600; the zero start and end
    // speeds make the slide ease in and out.
    animator().addChangeListener (this);
    animator().animateComponent (&content, { -(index * getWidth()), content.getY(), content.getWidth(), content.getHeight() },
                                 1.0f, slideMs, false, 0.0, 0.0);
    repaint();
}

void SlidingPanelComponent::notifyListeners()
{
    if (! juce::isPositiveAndBelow (currentPage, pages.size()))
        return;

    auto* page = pages[currentPage]->page.getComponent();
    listeners.call ([this, page] (Listener& l) { l.pageChanged (currentPage, page); });
}

void SlidingPanelComponent::paint (juce::Graphics& g)
{
    g.fillAll (PluginLookAndFeel::getInstance()->backgroundColour);
}

void SlidingPanelComponent::resized()
{
    const int W = getWidth(), H = getHeight(), n = pages.size();
    // With a width of 300, three pages and page 1 shown, the content is 900 wide at x -300.
    content.setBounds (-(W * currentPage), content.getY(), W * n, H);

    int pageHeight = H;

    for (auto* record : pages)
        record->dotButton->setVisible (showDots);

    if (showDots)
    {
        const auto a = juce::roundToInt (PluginLookAndFeel::getScaledFontHeight (1.0f));
        const auto b = juce::roundToInt (PluginLookAndFeel::getScaledFontHeight (0.5f));
        // The dot row takes its height from the bottom of the panel, at most all of it, and the
        // pages get the rest.
        const int rowHeight = juce::jmin (H, a + dotSize);
        pageHeight = H - rowHeight;

        const int buttonHeight = juce::jmax (rowHeight - 2 * b, 0);
        // Centres the row: a width of 300 with three dots of 16 gives a start of 126, 48 left to
        // share out, and dots at 126, 142 and 158.
        const int rowStart = (W - n * dotSize) / 2;
        int x = rowStart, remaining = W - 2 * rowStart;

        for (auto* record : pages)
        {
            const int w = juce::jmin (remaining, dotSize);
            record->dotButton->setBounds (x, pageHeight + b, w, buttonHeight);
            x += w;
            remaining -= w;
        }
    }

    // Pages deleted elsewhere have left their places empty.
    for (int i = n; --i >= 0;)
        if (auto* page = pages[i]->page.getComponent())
            page->setBounds (W * i, 0, W, pageHeight);
}

void SlidingPanelComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The animator is shared, so its messages may concern other components, or the cancelled slide
    // when a new one is already running. Both are told apart by asking whether content still
    // moves.
    if (source == &animator() && ! animator().isAnimating (&content))
    {
        // Unregistering comes first, so that a listener starting another slide from pageChanged
        // keeps the registration which that slide makes.
        animator().removeChangeListener (this);
        notifyListeners();
    }
}

} // namespace cmn
