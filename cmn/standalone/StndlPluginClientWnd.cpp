/*
 * Hosts the effect's editor inside the main window and keeps the two sizes in step both ways: a
 * resized editor makes this component follow through componentMovedOrResized, and a resized window
 * passes its area on to the editor through resized. The mute state arrives from the holder's
 * shouldMuteInput, to which inputMutedValue refers, and ends in inputMutedChanged. The holder and
 * its processor must exist before this component is built and must still be there when it is
 * destroyed.
 */
#include "cmn/standalone/StndlPluginClientWnd.h"

#include "cmn/core/PluginProcessor.h"
#include "cmn/standalone/StndlPluginFrameWnd.h"
#include "cmn/ui/BinResManager.h"
#include "cmn/ui/PluginEditor.h"
#include "cmn/ui/PluginLookAndFeel.h"
#include "cmn/ui/PluginToolbar.h"

namespace cmn
{

StndlPluginClientWnd::NotificationArea::NotificationArea()
    : link ("Audio input is muted to avoid feedback loop...", juce::URL()),
      linkFont (PluginLookAndFeel::getInstance()->boldFont.withHeight (PluginLookAndFeel::getInstance()->boldFont.getHeight() * 1.15f))
{
    setOpaque (true);
    link.setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xffff0000));

    link.setFont (linkFont, false, juce::Justification::centredLeft);

    // The client is looked up at click time, as the strip has no parent yet while it is being
    // constructed.
    link.onClick = [this] {
        if (auto* client = findParentComponentOfClass<StndlPluginClientWnd>())
            client->handleInputMutedClick();
    };
    addAndMakeVisible (link);
}

StndlPluginClientWnd::NotificationArea::~NotificationArea() = default;

void StndlPluginClientWnd::NotificationArea::paint (juce::Graphics& g)
{
    auto* lf = dynamic_cast<PluginLookAndFeel*> (&getLookAndFeel());
    g.fillAll ((lf != nullptr ? lf : PluginLookAndFeel::getInstance())->panelColour);
}

void StndlPluginClientWnd::NotificationArea::resized()
{
    // Halving caps the margin for tiny sizes: at a width of 6 it is 3, which leaves 0 rather than
    // a negative width.
    auto r = getLocalBounds().reduced (juce::jmin (5, getWidth() / 2), juce::jmin (5, getHeight() / 2));
    r.removeFromLeft (juce::jmin (10, r.getWidth()));
    link.setBounds (r);
    // Cut to the text's width, so that a click well beside the words misses the link.
    link.setSize ((int) std::ceil (linkFont.getStringWidthFloat (link.getButtonText())) + 6, link.getHeight());
}

//==============================================================================
StndlPluginClientWnd::StndlPluginClientWnd (StndlPluginFrameWnd& ownerWindow)
    : owner (ownerWindow), notificationArea (std::make_unique<NotificationArea>())
{
    auto& holder = *owner.getPluginHolder();
    auto& processor = *holder.processor;

    editor.reset (processor.hasEditor() ? processor.createEditorIfNeeded()
                                        : new juce::GenericAudioProcessorEditor (processor));

    // Shares the holder's value source, so a change made on either side is seen by both.
    inputMutedValue.referTo (holder.shouldMuteInput);

    if (editor != nullptr)
    {
        editor->addComponentListener (this);
        const auto size = getSizeToContainEditor();
        setSize (size.getWidth(), size.getHeight() + getNotificationSpace());
        addAndMakeVisible (editor.get());
    }

    addChildComponent (*notificationArea);

    // Without both inputs and outputs there can be no loop: the value is not listened to and the
    // button starts hidden.
    if (holder.processorHasPotentialFeedbackLoop)
    {
        inputMutedValue.addListener (this);
        shouldShowNotification = inputMutedValue.getValue();
    }

    inputMutedChanged (shouldShowNotification);
}

StndlPluginClientWnd::~StndlPluginClientWnd()
{
    if (editor != nullptr)
    {
        // The processor has to hear of the editor's end while both are alive; the listener goes
        // first so that no size callback reaches a client that is being destroyed.
        editor->removeComponentListener (this);
        owner.getPluginHolder()->processor->editorBeingDeleted (editor.get());
        editor = nullptr;
    }

    inputMutedValue.removeListener (this);
}

int StndlPluginClientWnd::getNotificationSpace() const
{
    return notificationArea->isVisible() ? notificationHeight : 0;
}

juce::Rectangle<int> StndlPluginClientWnd::getSizeToContainEditor() const
{
    if (editor == nullptr)
        return {};

    // An editor of 400 x 300 with a scale of 1.5 gives 600 x 450 here.
    return getLocalArea (editor.get(), editor->getLocalBounds());
}

void StndlPluginClientWnd::inputMutedChanged (bool newValue)
{
    shouldShowNotification = newValue;

    if (editor != nullptr)
    {
        const auto extra = getNotificationSpace();
        const auto size = getSizeToContainEditor();

        if (auto* constrainer = editor->getConstrainer())
        {
            // The editor's limits cover the editor alone, so the window adds its frame: a minimum
            // width of 400 with 4 pixels of border on either side becomes 408.
            const auto border = owner.getContentComponentBorder();
            const auto width = border.getLeftAndRight();
            const auto height = border.getTopAndBottom() + extra;
            owner.setResizeLimits (juce::jmax (10, constrainer->getMinimumWidth() + width),
                                   juce::jmax (10, constrainer->getMinimumHeight() + height),
                                   constrainer->getMaximumWidth() + width, constrainer->getMaximumHeight() + height);
        }

        setSize (size.getWidth(), size.getHeight() + extra);
    }

    if (auto* frameEditor = dynamic_cast<PluginEditor*> (editor.get()))
    {
        if (auto* toolbar = frameEditor->toolbar.get(); toolbar != nullptr && toolbar->inputMutedButton != nullptr)
        {
            toolbar->inputMutedButton->setVisible (newValue);
            toolbar->resized();
        }
    }
}

void StndlPluginClientWnd::handleInputMutedClick()
{
    auto* holder = owner.getPluginHolder();

    if (dynamic_cast<PluginEditor*> (editor.get()) != nullptr)
        holder->showAudioSettingsDialog (editor.get());
    else
        holder->shouldMuteInput = false;
}

void StndlPluginClientWnd::valueChanged (juce::Value& value)
{
    inputMutedChanged (value.getValue());
}

void StndlPluginClientWnd::componentMovedOrResized (juce::Component&, bool, bool)
{
    if (editor == nullptr)
        return;

    const auto size = getSizeToContainEditor();
    setSize (size.getWidth(), size.getHeight() + getNotificationSpace());
}

void StndlPluginClientWnd::resized()
{
    auto r = getLocalBounds();

    if (notificationArea->isVisible())
        notificationArea->setBounds (r.removeFromTop (notificationHeight));

    if (editor != nullptr)
    {
        // Bounds are set as they are before the transform, so the position goes through its
        // inverse: 30 pixels from the top at a scale of 1.5 become 20. The constrainer may still
        // alter the size, and componentMovedOrResized then makes this component follow.
        const auto position = r.getTopLeft().toFloat().transformedBy (editor->getTransform().inverted());
        const auto area = editor->getLocalArea (this, r.toFloat()).withPosition (position).toNearestInt();
        editor->setBoundsConstrained (area);
    }
}

void StndlPluginClientWnd::parentHierarchyChanged()
{
    auto* frameEditor = dynamic_cast<PluginEditor*> (editor.get());

    if (getParentComponent() == nullptr || frameEditor == nullptr)
        return;

    // A missing or undecodable icon clears the window's icons.
    const auto icon = BinResManager::decodeImage (frameEditor->pluginProcessor->getIconResourceId());

    // The frame joins the desktop later than its content is set, so the first call finds no peer;
    // the one that follows addToDesktop sets the icons.
    if (auto* peer = getPeer())
    {
        if (auto* window = dynamic_cast<juce::DocumentWindow*> (&peer->getComponent()))
        {
            window->setIcon (icon);
            window->repaint (window->getTitleBarArea());
        }

        peer->setIcon (icon);
    }
}

} // namespace cmn
