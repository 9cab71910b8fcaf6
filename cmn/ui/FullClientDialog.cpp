/*
 * Shows caller-supplied content as a modal overlay inside a parent component, and supplies a
 * message box to use as such content. show() wraps the dialog in a Callback handed to JUCE's modal
 * manager, so ending the modal state later deletes callback, dialog and content together. User
 * closes go through closeAsync(), which marks the dialog as closing and posts a command that
 * handleCommandMessage() turns into the end of the modal state. The content's bounds drive the
 * layout: title bar, dismiss button, panel outline and shadow are derived from them whenever the
 * content moves or resizes. A message box sizes itself to its text and buttons, and its finish()
 * closes the dialog before reporting the result.
 */
#include "cmn/ui/FullClientDialog.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

#include "cmn/core/PluginProcessor.h"
#include "cmn/ui/IDraggableComponent.h"
#include "cmn/ui/PluginLookAndFeel.h"

namespace cmn
{

namespace
{
    // Band around content and title bar that holds the shadow and also counts as panel for mouse
    // presses.
    constexpr int panelMargin = 20;
    // Smallest x and y the content may have, in the dialog's coordinates.
    constexpr int contentMinimumPosition = 20;

    // The look-and-feel instance must exist whenever a dialog is built or painted.
    PluginLookAndFeel& sharedLookAndFeel()
    {
        return *PluginLookAndFeel::getInstance();
    }

    // Looks at direct children only, which is where show() puts a dialog; one nested deeper does
    // not affect the dimming here.
    bool hasOpenDialogChild (const juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
            if (auto* dialog = dynamic_cast<FullClientDialog*> (child); dialog != nullptr && dialog->isOpen())
                return true;

        return false;
    }

    // Clamping the number keeps later comparisons within the known icons: 7 becomes InfoIcon and
    // -1 becomes NoIcon.
    juce::MessageBoxIconType toKnownIconType (juce::MessageBoxIconType type)
    {
        return static_cast<juce::MessageBoxIconType> (juce::jlimit ((int) juce::MessageBoxIconType::NoIcon,
                                                                    (int) juce::MessageBoxIconType::InfoIcon,
                                                                    (int) type));
    }

    // Adds a dialog before those nested inside it, and siblings from back to front.
    // deleteDialogsOf() depends on this order when it walks the list backwards. Safe pointers are
    // stored because deleting one dialog can delete others in the list.
    void collectDialogs (juce::Component& root, juce::Array<juce::Component::SafePointer<FullClientDialog>>& found)
    {
        for (auto* child : root.getChildren())
        {
            if (auto* dialog = dynamic_cast<FullClientDialog*> (child))
                found.add (dialog);

            collectDialogs (*child, found);
        }
    }

    bool anyVisibleWindowIsAlwaysOnTop()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i))
                if (c->isVisible() && c->isAlwaysOnTop())
                    return true;

        return false;
    }
}

//==============================================================================
FullClientDialog::Callback::Callback (juce::Component& parent, const juce::String& title,
                                      std::unique_ptr<juce::Component> content, const Options& options)
    : dialog (new FullClientDialog (parent, title, std::move (content), options))
{
    // The back pointer lets deleteDialogsOf() take the dialog out of this callback without waiting
    // for the modal manager.
    dialog->owner = this;
}

FullClientDialog::Callback::~Callback()
{
    // The dialog is null here when deleteDialogsOf() has already taken it; otherwise the link is
    // cut first, so the dialog's destructor never sees a half-destroyed owner.
    if (dialog != nullptr)
        dialog->owner = nullptr;

    dialog.reset();
}

//==============================================================================
FullClientDialog::FullClientDialog (juce::Component& parentToCover, const juce::String& title,
                                    std::unique_ptr<juce::Component> contentToOwn, const Options& opts)
    : juce::Component (title),
      parent (&parentToCover),
      content (std::move (contentToOwn)),
      options (opts),
      titleBarHeight (juce::roundToInt (1.4f * sharedLookAndFeel().boldFont.getHeight()))
{
    setBufferedToImage (false);
    setOpaque (false);

    // Added hidden, and made visible only once its content and bounds are in place.
    parentToCover.addChildComponent (this);
    // Needed to hear componentBeingDeleted() should the parent go before the dialog.
    parentToCover.addComponentListener (this);

    if (options.withDismissButton)
    {
        dismissButton = std::make_unique<DismissButton>();
        dismissButton->setTooltip ("Dismiss");
        dismissButton->setWantsKeyboardFocus (false);
        // The close has to be asynchronous: the dialog owns this button, so deleting it here would
        // destroy the button inside its own click handler.
        dismissButton->onClick = [this] { closeAsync (this); };
        addAndMakeVisible (*dismissButton);
    }

    // The constrainer keeps the whole content inside the dialog while it is dragged.
    constrainer.setMinimumOnscreenAmounts (0x10000, 0x10000, 0x10000, 0x10000);

    addAndMakeVisible (*content);
    // Storing the size before setBounds() makes resized() see no change, so the explicit
    // centreContent() below does the first centring.
    lastSize = parentToCover.getLocalBounds();
    setBounds (lastSize);
    centreContent();

    setAlwaysOnTop (true);
    setVisible (true);
    content->grabKeyboardFocus();
    content->repaint();
}

FullClientDialog::~FullClientDialog()
{
    if (hasKeyboardFocus (true))
        giveAwayKeyboardFocus();

    setVisible (false);

    // The parent may already be gone (its safe pointer is then null): never touch it then.
    if (auto* p = parent.getComponent())
    {
        // The parent holds a raw listener pointer to this dialog, so it must be removed before the
        // dialog is gone.
        p->removeComponentListener (this);
        p->removeChildComponent (this);
    }

    // Deleting a child component makes it detach from its parent, so both go while the dialog is
    // still a complete object.
    dismissButton.reset();
    content.reset();
}

//==============================================================================
juce::Component::SafePointer<FullClientDialog> FullClientDialog::show (juce::Component* parentToCover,
                                                                       const juce::String& title,
                                                                       juce::Component* contentToOwn,
                                                                       const Options& requested)
{
    // Ownership is taken before the checks, so a null parent still gets the content deleted.
    std::unique_ptr<juce::Component> ownedContent (contentToOwn);

    if (ownedContent == nullptr || parentToCover == nullptr)
        return {};

    // Stacked dialogs dim the parent once. One that is closing (say, the message box whose
    // result callback opens this dialog) is about to take its dimming with it, so it does not count.
    auto options = requested;

    // Zero fails the "greater than 0" test in paint(). The change is made on a copy, so the
    // caller's options stay as they were.
    if (hasOpenDialogChild (*parentToCover))
        options.dimBackground = 0.0f;

    // A raw pointer, because enterModalState() below passes the callback to the modal manager,
    // which deletes it when the modal state ends.
    auto* callback = new Callback (*parentToCover, title, std::move (ownedContent), options);
    auto* dialog = callback->getDialog();

    dialog->content->setVisible (true);
    dialog->setVisible (true);
    dialog->content->grabKeyboardFocus();
    dialog->setBounds (parentToCover->getLocalBounds());
    // The last argument stays false: the callback already deletes the dialog, and letting the
    // manager delete it as well would free it twice.
    dialog->enterModalState (true, callback, false);

    return dialog;
}

void FullClientDialog::closeAsync (juce::Component* dialog)
{
    if (dialog == nullptr)
        return;

    // The flag is set at once, not when the command arrives, so isOpen() and paint() treat the
    // dialog as leaving in the meantime. Other component types just get the command posted.
    if (auto* fullClientDialog = dynamic_cast<FullClientDialog*> (dialog); fullClientDialog != nullptr && ! fullClientDialog->closing)
    {
        fullClientDialog->closing = true;
        fullClientDialog->repaint();
    }

    dialog->postCommandMessage (closeCommandId);
}

bool FullClientDialog::isOpen() const
{
    // Passing false asks whether the dialog is modal at all, not whether it is the foremost one,
    // so a dialog beneath a stacked one still counts as open.
    return ! closing && isVisible() && isCurrentlyModal (false);
}

FullClientDialog* FullClientDialog::findParentDialog (juce::Component* component)
{
    return component != nullptr ? component->findParentComponentOfClass<FullClientDialog>() : nullptr;
}

int FullClientDialog::deleteDialogsOf (juce::Component& parentToClear)
{
    juce::Array<juce::Component::SafePointer<FullClientDialog>> found;
    collectDialogs (parentToClear, found);

    int deleted = 0;

    // Topmost first, so that a dialog never outlives one stacked over it.
    for (int i = found.size(); --i >= 0;)
    {
        auto* dialog = found.getReference (i).getComponent();

        // Already deleted along with a dialog handled earlier in this loop.
        if (dialog == nullptr)
            continue;

        // Ends the modal state while the dialog still exists. The manager cleans up its callback
        // on a later message, by which time the callback's pointer is null.
        if (dialog->isCurrentlyModal (false))
            dialog->exitModalState (0);

        // The modal callback still owns the dialog; take it back so the manager's later
        // clean-up finds nothing to delete.
        std::unique_ptr<FullClientDialog> taken;

        if (dialog->owner != nullptr)
        {
            // release() gives up the pointer without deleting, so exactly one owner remains: the
            // local one, which deletes the dialog immediately.
            taken.reset (dialog->owner->dialog.release());
            dialog->owner = nullptr;
        }

        jassert (taken.get() == dialog);
        taken.reset();
        ++deleted;
    }

    return deleted;
}

//==============================================================================
juce::Rectangle<int> FullClientDialog::getTitleBarBounds() const
{
    // The bar sits directly on top of the content, with the same width: content at (100, 80) sized
    // 300 by 200 with a bar height of 21 gives a bar at (100, 59) sized 300 by 21.
    const auto c = content->getBounds();
    return { c.getX(), c.getY() - titleBarHeight, juce::jmax (0, c.getWidth()), juce::jmax (0, titleBarHeight) };
}

juce::Rectangle<int> FullClientDialog::getTitleTextBounds() const
{
    const auto bar = getTitleBarBounds();

    if (dismissButton == nullptr)
        return bar;

    // The title is centred in the space left of the button. With the bar from 100 to 400 and a
    // button 38 wide, the text gets 100 to 362. Taking the smaller left edge keeps the width from
    // going negative.
    const int left = juce::jmin (bar.getX(), dismissButton->getX());
    return { left, bar.getY(), dismissButton->getX() - left, bar.getHeight() };
}

void FullClientDialog::centreContent()
{
    content->setCentrePosition (getLocalBounds().getCentre());
    keepContentClearOfEdges();
}

void FullClientDialog::keepContentClearOfEdges()
{
    // Content larger than the dialog would be centred at a negative position: 500 wide in a dialog
    // of 480 gives x = -10, which becomes 20. The overflow then falls to the right and bottom, and
    // the title bar stays reachable.
    const auto pos = content->getPosition();
    const auto clear = juce::Point<int> (juce::jmax (contentMinimumPosition, pos.x),
                                         juce::jmax (contentMinimumPosition, pos.y));
    // Moving the content calls childBoundsChanged(), which comes back here; the second pass finds
    // the position clear and stops.
    if (clear != pos)
        content->setTopLeftPosition (clear);
}

void FullClientDialog::refreshPanelBounds()
{
    const auto c = content->getBounds();
    // Content at (100, 80) sized 300 by 200 with a bar of 21 gives a panel at (80, 39) sized 340
    // by 261.
    const juce::Rectangle<int> area (c.getX() - panelMargin, c.getY() - titleBarHeight - panelMargin,
                                     c.getWidth() + 2 * panelMargin, c.getHeight() + titleBarHeight + 2 * panelMargin);

    // The shadow depends on the panel's size alone, so dragging reuses the cached image and a new
    // size makes paint() render it again.
    if (area.getWidth() != panelBounds.getWidth() || area.getHeight() != panelBounds.getHeight())
        shadowImage = {};

    panelBounds = area;
}

void FullClientDialog::placeDismissButton()
{
    // Done before the early return, because mouseDown() and paint() need the panel bounds in
    // dialogs without a button too.
    refreshPanelBounds();

    if (dismissButton == nullptr)
        return;

    const auto c = content->getBounds();
    // A bar of 21 gives a button 38 wide, but never wider than the content.
    const int d = juce::roundToInt (1.8f * (float) titleBarHeight);
    const int w = juce::jmin (c.getWidth(), d);
    dismissButton->setBounds (c.getRight() - w, c.getY() - titleBarHeight, w,
                              juce::jmin (c.getHeight() + titleBarHeight, titleBarHeight));
}

void FullClientDialog::updatePanelPath()
{
    const auto c = content->getBounds().toFloat();
    const auto t = (float) titleBarHeight;

    // The outline runs 4.5 pixels outside content and title bar. It must be rebuilt after each
    // content move, since it is kept in dialog coordinates.
    panelPath.clear();
    panelPath.addRoundedRectangle (c.getX() - 4.5f, c.getY() - t - 4.5f,
                                   juce::jmax (0.0f, c.getWidth() + 9.0f), juce::jmax (0.0f, c.getHeight() + t + 9.0f),
                                   9.0f, 9.0f, true, true, true, true);
    repaint();
}

//==============================================================================
void FullClientDialog::paint (juce::Graphics& g)
{
    auto& lf = sharedLookAndFeel();

    if (options.dimBackground > 0.0f && ! closing)
        g.fillAll (juce::Colour (0x40808080));

    refreshPanelBounds();

    // Rendered on first use and after a size change. The shape is inset by 10 pixels to leave the
    // blur of radius 10 room inside the image.
    if (shadowImage.isNull() && ! panelBounds.isEmpty())
    {
        shadowImage = juce::Image (juce::Image::ARGB, panelBounds.getWidth(), panelBounds.getHeight(), true);
        juce::Graphics sg (shadowImage);
        juce::Path shape;
        shape.addRoundedRectangle (10.0f, 10.0f, (float) panelBounds.getWidth() - 20.0f,
                                   (float) panelBounds.getHeight() - 20.0f, 12.0f);
        juce::DropShadow (juce::Colour (0x80000000), 10, { 0, 2 }).drawForPath (sg, shape);
    }

    if (shadowImage.isValid())
        g.drawImageAt (shadowImage, panelBounds.getX(), panelBounds.getY());

    // Filled after the shadow, so that only the part of the shadow beyond the panel's edge shows.
    g.setColour (lf.panelColour);
    g.fillPath (panelPath);

    if (titleBarHeight > 0)
    {
        g.setColour (lf.textColour);
        g.setFont (lf.font);
        g.drawFittedText (getName(), getTitleTextBounds(), juce::Justification::centred, 1);
    }

    g.setColour (lf.outlineColour);
    g.strokePath (panelPath, juce::PathStrokeType (2.0f));
}

void FullClientDialog::resized()
{
    // Both rectangles start at the origin, so only a change of size re-centres the content.
    if (getLocalBounds() != lastSize)
    {
        lastSize = getLocalBounds();
        centreContent();
    }

    placeDismissButton();
    updatePanelPath();
}

void FullClientDialog::parentSizeChanged()
{
    // The dialog has to cover the parent exactly; setBounds() leads to resized(), which lays out
    // the rest.
    if (auto* p = getParentComponent())
        setBounds (p->getLocalBounds());
}

void FullClientDialog::childBoundsChanged (juce::Component* child)
{
    // Placing the dismiss button also arrives here, and reacting to it would only repeat the
    // layout. Only the content drives it, including when it resizes itself as MessageBox::layout()
    // does.
    if (child != content.get())
        return;

    keepContentClearOfEdges();
    placeDismissButton();
    updatePanelPath();
}

void FullClientDialog::mouseDown (const juce::MouseEvent& e)
{
    // panelBounds includes the margin, so a press just outside the visible outline starts a drag
    // instead of closing the dialog.
    if (panelBounds.contains (e.getPosition()))
    {
        // The content is what moves; the dialog keeps covering the parent while
        // childBoundsChanged() brings bar, button and outline along.
        dragger.startDraggingComponent (content.get(), e);
        dragging = true;
    }
    else if (closesOnOutsideClick())
    {
        closeAsync (this);
    }
    else
    {
        juce::ModalComponentManager::getInstance()->bringModalComponentsToFront();
    }
}

void FullClientDialog::mouseDrag (const juce::MouseEvent& e)
{
    // A drag that began outside the panel leaves the flag false and moves nothing.
    if (dragging)
        dragger.dragComponent (content.get(), e, &constrainer);
}

void FullClientDialog::mouseUp (const juce::MouseEvent&) { dragging = false; }
void FullClientDialog::mouseExit (const juce::MouseEvent&) { dragging = false; }

bool FullClientDialog::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        // Escape follows the same rule as a click on a blocked component. The key counts as
        // handled even when the dialog stays open, so it does not travel on to the parent.
        inputAttemptWhenModal();
        return true;
    }

    return false;
}

void FullClientDialog::inputAttemptWhenModal()
{
    // JUCE calls this when the user tries to use a component that the modal dialog blocks.
    if (closesOnOutsideClick())
        closeAsync (this);
    else
        juce::ModalComponentManager::getInstance()->bringModalComponentsToFront();
}

bool FullClientDialog::canModalEventBeSentToComponent (const juce::Component* target)
{
    // Tells JUCE which outside components still get input. The editor itself does only when an
    // outside click may close the dialog; alert windows and draggable components always do. The
    // target's own type is tested, not that of its parents.
    if (closesOnOutsideClick() && dynamic_cast<const juce::AudioProcessorEditor*> (target) != nullptr)
        return true;

    return dynamic_cast<const juce::AlertWindow*> (target) != nullptr || dynamic_cast<const IDraggableComponent*> (target) != nullptr;
}

void FullClientDialog::handleCommandMessage (int commandId)
{
    if (commandId != closeCommandId)
        return;

    // Set here as well, for a close command posted without closeAsync().
    closing = true;
    // The manager deletes the dialog on a later message, so the object is still valid for the next
    // call.
    exitModalState (0);
    setVisible (false);
}

void FullClientDialog::componentBeingDeleted (juce::Component& component)
{
    // Compared with the stored parent, as the dialog reacts to that component alone.
    if (&component != parent.getComponent())
        return;

    // The parent goes first: end the modal state so the manager deletes this dialog soon,
    // and forget the parent so nothing here reaches it again.
    component.removeComponentListener (this);
    parent = nullptr;

    if (isCurrentlyModal (false))
        exitModalState (0);
}

//==============================================================================
FullClientDialog::MessageBox::MessageBox (const juce::String& message, juce::MessageBoxIconType type)
    : text (message.isEmpty() ? juce::String (" ") : message.substring (0, 2048)),
      iconType (toKnownIconType (type))
{
    setAlwaysOnTop (anyVisibleWindowIsAlwaysOnTop());
    // The box has no size yet, so growing only is no restriction here; the limits are worked out
    // again once it has a parent.
    layout (true);
    repaint();
}

void FullClientDialog::MessageBox::parentHierarchyChanged()
{
    // When the dialog's constructor adds the box, the dialog is still empty and nothing is laid
    // out. The layout follows through parentSizeChanged(), after the dialog gets its bounds.
    layoutForParent();
}

void FullClientDialog::MessageBox::parentSizeChanged()
{
    layoutForParent();
}

void FullClientDialog::MessageBox::layoutForParent()
{
    // Laid out before it had a parent, the box took the display's size as its limit; once it
    // is over an editor (the dialog covers it exactly), the editor's size is the limit.
    if (auto* p = getParentComponent(); p != nullptr && ! p->getLocalBounds().isEmpty() && juce::Point<int> (p->getWidth(), p->getHeight()) != laidOutForParentSize)
        layout (false);
}

juce::Rectangle<float> FullClientDialog::MessageBox::getTextLayoutBounds() const
{
    return { textLayout.getWidth(), textLayout.getHeight() };
}

FullClientDialog::MessageBox::~MessageBox()
{
    buttons.clear();
}

void FullClientDialog::MessageBox::setResultCallback (juce::ModalComponentManager::Callback* callback)
{
    resultCallback.reset (callback);
}

void FullClientDialog::MessageBox::addButton (const juce::String& caption, int returnValue,
                                              const juce::KeyPress& shortcut1, const juce::KeyPress& shortcut2)
{
    // The array owns the button from here on.
    auto* button = buttons.add (new juce::TextButton (caption, {}));
    button->setWantsKeyboardFocus (true);
    button->setExplicitFocusOrder (1);
    button->setMouseClickGrabsKeyboardFocus (false);
    // Without a command manager this only stores the return value on the button as its command id;
    // onClick below delivers the result.
    button->setCommandToTrigger (nullptr, returnValue, false);
    button->setEnabled (true);

    if (shortcut1.isValid())
        button->addShortcut (shortcut1);

    if (shortcut2.isValid())
        button->addShortcut (shortcut2);

    // finish() runs after the click has been fully handled. The safe pointer covers a box deleted
    // between the click and the posted call.
    button->onClick = [safeBox = juce::Component::SafePointer<MessageBox> (this), returnValue] {
        juce::MessageManager::callAsync ([safeBox, returnValue] {
            if (auto* box = safeBox.getComponent())
                box->finish (returnValue);
        });
    };

    auto& lf = sharedLookAndFeel();
    const int height = lf.getAlertWindowButtonHeight();
    int widest = 0;

    for (auto* b : buttons)
        widest = juce::jmax (widest, lf.getTextButtonWidthToFitText (*b, height));

    // One or two buttons share the widest width: needs of 60 and 90 make both 90. From the third
    // on, each has its own width, including those added earlier.
    for (auto* b : buttons)
        b->setSize (buttons.size() <= 2 ? widest : lf.getTextButtonWidthToFitText (*b, height), height);

    addAndMakeVisible (button, 0);
    // Must come after the sizing above, since the button row affects the box's minimum width and
    // its height.
    layout (false);
}

void FullClientDialog::MessageBox::finish (int returnValue)
{
    // Closing first marks the dialog as closing, so a box opened from the callback over the same
    // parent still dims it.
    if (auto* dialog = findParentDialog (this))
        closeAsync (dialog);

    // Taken out first, so a second press reaching here finds nothing to call.
    if (auto callback = std::move (resultCallback))
        callback->modalStateFinished (returnValue);
}

void FullClientDialog::MessageBox::layout (bool onlyGrow)
{
    auto& lf = sharedLookAndFeel();
    const auto messageFont = lf.getAlertWindowMessageFont();

    // The width the text would take on a single line. The constructor has limited the text to 2048
    // characters and replaced an empty one with a space.
    const int wid = juce::jmax ((int) std::ceil (messageFont.getStringWidthFloat (getName())),
                                (int) std::ceil (messageFont.getStringWidthFloat (text)));
    // The side of a square with the text's area, so long texts grow wider as well as taller. A
    // line of 1600 at font height 16 gives 160 and a wish of 300 + 320 = 620; in a parent 800 wide
    // with an icon, the limit of 560 - 120 = 440 wins.
    const int sw = (int) std::sqrt ((double) wid * messageFont.getHeight());
    const int parentWidth = getParentWidth(), parentHeight = getParentHeight();
    // Remembered so that layoutForParent() can skip a parent size already dealt with.
    laidOutForParentSize = { parentWidth, parentHeight };
    const int maxWidth = (int) (0.7 * parentWidth);
    const bool hasIcon = iconType != juce::MessageBoxIconType::NoIcon;
    const int textMargin = hasIcon ? 120 : 40;

    // The text is wrapped narrow enough for the box's widest size to hold it with the icon
    // space and margins beside it; wrapped at the widest size itself, it ran past the edge.
    const int wrapWidth = juce::jmax (1, juce::jmin (maxWidth - textMargin, 300 + 2 * sw));

    juce::AttributedString attributed;
    attributed.setJustification (hasIcon ? juce::Justification::topLeft : juce::Justification::centredTop);

    if (getName().isNotEmpty())
        attributed.append (getName(), lf.getAlertWindowTitleFont(), lf.textColour);

    attributed.append ("\n" + text + "\n", messageFont, lf.textColour);
    textLayout.createLayoutWithBalancedLineLengths (attributed, (float) wrapWidth);

    // Balancing narrows the lines; when the text then would not fit the height the editor
    // allows, it takes the full wrap width instead, so that as much of it as possible shows.
    const int firstButtonHeight = buttons.isEmpty() ? 0 : buttons.getFirst()->getHeight();
    // The height formula below solved for the text. With a parent 650 high and buttons of 30, 600
    // / 1.2 - 90 leaves 410, and (410 + 30 + 60) * 1.2 is 600 again. Change both together.
    const double heightForText = (parentHeight - 50) / 1.2 - (buttons.isEmpty() ? 40 : firstButtonHeight + 60);

    if (textLayout.getHeight() > heightForText)
        textLayout.createLayout (attributed, (float) wrapWidth);

    int buttonsTotal = 0;

    for (auto* b : buttons)
        buttonsTotal += b->getWidth() + 16;

    // The order decides: at least 350, cut to the limit, widened for the buttons, then cut again,
    // so the limit of 70% of the parent wins. A parent 400 wide gives 280.
    int w = juce::jmax (350, (int) textLayout.getWidth() + textMargin);
    w = juce::jmin (w, maxWidth);
    w = juce::jmax (w, 40 + buttonsTotal);
    w = juce::jmin (w, maxWidth);

    int h = buttons.isEmpty() ? (int) textLayout.getHeight() + 40
                              : (int) textLayout.getHeight() + buttons.getFirst()->getHeight() + 60;
    // Text of 100 with buttons of 30 gives 190, which becomes 228.
    h = juce::roundToInt (h * 1.2);
    h = juce::jmin (h, parentHeight - 50);

    // Keeps the current size as a minimum; with false the box may also shrink.
    if (onlyGrow)
    {
        w = juce::jmax (w, getWidth());
        h = juce::jmax (h, getHeight());
    }

    // Resizing around the centre keeps a box centred that the dialog has centred.
    setBounds (getBounds().withSizeKeepingCentre (w, h));
    textArea = { 10, 10, w - 20, h - 10 };

    int total = 0;

    for (auto* b : buttons)
        total += b->getWidth();

    // Gaps lie between buttons only: two of 90 make 196, so in a box of 350 the row starts at 77.
    total += 16 * juce::jmax (0, buttons.size() - 1);

    int x = (w - total) / 2;
    // The buttons' lower edge lies at 95% of the height, 217 in a box 228 high.
    const int bottom = juce::roundToInt (0.95 * h);

    for (auto* b : buttons)
    {
        b->setTopLeftPosition (x, bottom - b->getHeight());
        b->toFront (false);
        x += b->getWidth() + 16;
    }

    int y = juce::jmax ((int) textLayout.getHeight() + 40, hasIcon ? 90 : 0) + 20;

    for (auto* extra : extraComponents)
    {
        extra->setBounds (juce::roundToInt (0.1 * w), y, juce::roundToInt (0.8 * w), 22);
        y += 32;
    }

    // A box with buttons does not take the focus itself, so that JUCE passes it to a child and the
    // keyboard works on the buttons.
    setWantsKeyboardFocus (getNumChildComponents() == 0);
}

void FullClientDialog::MessageBox::paint (juce::Graphics& g)
{
    auto& lf = sharedLookAndFeel();

    g.setColour (lf.outlineColour);
    g.drawRoundedRectangle (getLocalBounds().toFloat(), 6.0f, 2.0f);

    const auto inner = getLocalBounds().reduced (1);
    // The clip keeps the background off the outermost pixel, where the outline drawn before it
    // stays visible.
    g.reduceClipRegion (inner);
    g.setColour (lf.backgroundColour);
    g.fillRoundedRectangle (inner.toFloat(), 6.0f);

    int iconSize = juce::jmin (inner.getHeight() + 20, 110);

    if (! extraComponents.isEmpty() || buttons.size() > 2)
        iconSize = juce::jmin (iconSize, textArea.getHeight() + 50);

    int iconSpace = 0;

    if (iconType != juce::MessageBoxIconType::NoIcon)
    {
        // Warnings have their own tint; the other icons share one. The icon's area can reach x =
        // 130 while the text starts at 91, so the icon is faint and drawn first.
        g.setColour (iconType == juce::MessageBoxIconType::WarningIcon ? juce::Colour (0x33ff2a00)
                                                                       : juce::Colour (0x3300b0b9));
        g.fillPath (PluginLookAndFeel::createAlertIconPath (iconType,
                                                            juce::Rectangle<int> (20, 20, iconSize, iconSize).toFloat(),
                                                            false));
        iconSpace = 90;
    }

    // A text too long for the box (its height is limited by the editor's) is cut off above
    // the buttons rather than drawn over them.
    const juce::Rectangle<int> textBounds (1 + iconSpace, 30, inner.getWidth(),
                                           inner.getHeight() - lf.getAlertWindowButtonHeight() - 20);
    // Stops 6 pixels above the buttons; the clip below also handles a negative result by showing
    // no text.
    const int textBottom = buttons.isEmpty() ? textBounds.getBottom()
                                             : juce::jmin (textBounds.getBottom(), buttons.getFirst()->getY() - 6);
    g.reduceClipRegion (juce::Rectangle<int> (0, 0, getWidth(), juce::jmax (0, textBottom)));
    g.setColour (lf.textColour);
    textLayout.draw (g, textBounds.toFloat());
}

//==============================================================================
void FullClientDialog::MessageBox::showBox (std::unique_ptr<MessageBox> box, const juce::String& caption,
                                            bool withCancel, juce::ModalComponentManager::Callback* callback,
                                            juce::Component* editor, const juce::String& title)
{
    box->addButton (caption, 1);

    if (withCancel)
        box->addButton ("Cancel", 0);

    // Stored before the editor is checked, so on the early return box and callback are deleted
    // together. Only finish() calls it: a dialog closed in another way drops it uncalled.
    box->setResultCallback (callback);

    if (editor == nullptr)
        return;

    // release() is right here because show() takes ownership of the content in its first
    // statement.
    FullClientDialog::show (editor, title, box.release(), Options::forMessageBox());
}

juce::ModalComponentManager::Callback* FullClientDialog::MessageBox::wrap (std::function<void (int)> callback)
{
    // An empty function becomes a null callback, which finish() skips.
    return callback != nullptr ? juce::ModalCallbackFunction::create (std::move (callback)) : nullptr;
}

void FullClientDialog::MessageBox::show (juce::Component* editor, const juce::String& title, const juce::String& message,
                                         juce::ModalComponentManager::Callback* callback, const juce::String& caption)
{
    showBox (std::make_unique<MessageBox> (message, juce::MessageBoxIconType::WarningIcon), caption, false, callback,
             editor, title);
}

void FullClientDialog::MessageBox::showWithCancel (juce::Component* editor, const juce::String& title,
                                                   const juce::String& message,
                                                   juce::ModalComponentManager::Callback* callback,
                                                   const juce::String& caption)
{
    showBox (std::make_unique<MessageBox> (message, juce::MessageBoxIconType::QuestionIcon), caption, true, callback,
             editor, title);
}

void FullClientDialog::MessageBox::show (const juce::String& message, juce::ModalComponentManager::Callback* callback,
                                         const juce::String& caption)
{
    // Without a processor the editor is null, and showBox() then discards box and callback.
    auto* processor = PluginProcessor::getCurrentInstance();
    show (processor != nullptr ? processor->getActiveEditor() : nullptr,
          processor != nullptr ? processor->getPluginDisplayName() : juce::String(), message, callback, caption);
}

void FullClientDialog::MessageBox::show (const juce::String& message, std::function<void (int)> callback,
                                         const juce::String& caption)
{
    // Converts the function and continues through the callback form, so both share one path.
    show (message, wrap (std::move (callback)), caption);
}

void FullClientDialog::MessageBox::showWithCancel (const juce::String& message,
                                                   juce::ModalComponentManager::Callback* callback,
                                                   const juce::String& caption)
{
    auto* processor = PluginProcessor::getCurrentInstance();
    showWithCancel (processor != nullptr ? processor->getActiveEditor() : nullptr,
                    processor != nullptr ? processor->getPluginDisplayName() : juce::String(), message, callback,
                    caption);
}

void FullClientDialog::MessageBox::showWithCancel (const juce::String& message, std::function<void (int)> callback,
                                                   const juce::String& caption)
{
    showWithCancel (message, wrap (std::move (callback)), caption);
}

} // namespace cmn
