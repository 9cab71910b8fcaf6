/*
 * Builds the editor's bars, panels and preset manager, lays them out, and carries keys, dropped
 * files and preset steps to the part that handles them. Construction has two stages: the
 * constructor makes the bars and side panels, then init adds the main panel and the control panel
 * with its frame, and derives the size limits from the latter. The control panel's position is
 * kept in the processor as a fraction of the main panel, and both a drag and a window resize place
 * the frame from it. The destructor stores the current A/B state and takes the parts down in a
 * fixed order.
 */
#include "cmn/ui/PluginEditor.h"

#include "cmn/ui/PluginPresetManager.h"
#include "cmn/ui/PluginPresetManagerDialogs.h"
#include "cmn/core/PluginProcessor.h"
#include "cmn/online/PluginPromoBar.h"
#include "cmn/ui/FullClientDialog.h"
#include "cmn/ui/PluginControlPanel.h"
#include "cmn/ui/PluginControlPanelFrame.h"
#include "cmn/ui/PluginLookAndFeel.h"
#include "cmn/ui/PluginPanel.h"
#include "cmn/ui/PluginRightPanel.h"
#include "cmn/ui/PluginSidePanel.h"
#include "cmn/ui/PluginStatusBar.h"
#include "cmn/ui/PluginPresetCombo.h"
#include "cmn/ui/PluginToolbar.h"

namespace cmn
{

namespace
{
    constexpr int barHeight = 30; // toolbar and status bar
    constexpr int maximumEditorExtent = 10000;
}

PluginEditor::PluginEditor (PluginProcessor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse),
      FullClientDialogHost (static_cast<juce::Component&> (*this)),
      pluginProcessor (&processorToUse),
      ownConstrainer (getConstrainer())
{
    renderManager = std::make_unique<juce::Render3DManager> (*this);
    // Frames come from component repaints and Render3DManager::requestFrame: redrawing the
    // whole editor at the display's rate while nothing changes costs a core under software GL.
    renderManager->openGLContext.setContinuousRepainting (false);
    renderManager->openGLContext.setComponentPaintingEnabled (true);

    processorToUse.createAnalysers (false);

    PluginLookAndFeel::makeDefault();
    // A tooltip window without a parent goes on the desktop and inherits no look and feel from the
    // editor, so it is given one here. The destructor clears it before deleting the window.
    tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr);
    tooltipWindow->setLookAndFeel (&getLookAndFeel());

    mainMenuItems = createMainMenuItems (juce::JUCEApplicationBase::isStandaloneApp());
    menuFont = PluginLookAndFeel::getInstance()->font;
    menuFont.setHeight (menuFont.getHeight() * 1.1f);
    createSidePanel();

    toolbar = std::make_unique<PluginToolbar> (*this);
    addAndMakeVisible (*toolbar);
    statusBar = std::make_unique<PluginStatusBar> (*this);
    addAndMakeVisible (*statusBar);

    rightPanel = std::make_unique<PluginRightPanel> (*this);
    // Starts hidden. Showing or hiding it later calls componentVisibilityChanged, which lays the
    // editor out again.
    addChildComponent (*rightPanel);
    rightPanel->addComponentListener (this);

    // The toolbar made the combo box the manager fills; the toolbar's states follow the manager.
    presetManager = std::make_unique<PluginPresetManager> (processorToUse, toolbar->presetCombo.get());
    toolbar->attachPresetManager();

    showPromotionBarIfDue();
    processorToUse.addActionListener (this);
}

PluginEditor::~PluginEditor()
{
    // Comes first, while the panels and the preset manager that an open dialog may refer to still
    // exist.
    endOwnModalComponents();

    // Puts the processor's present state into the A/B slot in use, so that the slot holds the
    // latest values once the editor is gone.
    pluginProcessor->setABSlot (pluginProcessor->getCurrentABState(), [this] {
        juce::XmlElement current ("ab_state");
        pluginProcessor->storeStateToXml (current);
        return current;
    }());
    pluginProcessor->removeActionListener (this);

    tooltipWindow->setLookAndFeel (nullptr);
    tooltipWindow.reset();
    setLookAndFeel (nullptr);

    pluginProcessor->deleteAnalysers();

    // Before any renderer goes: they are all released here, and none waits for the render
    // thread that every open editor shares.
    renderManager->closeContext();

    // If the window has already gone, the pointer yields null and delete does nothing.
    delete newVersionWindow.getComponent();
    versionChecker.reset();

    promoBar.reset();
    statusBar.reset();
    controlPanel.reset();
    controlPanelFrame.reset();
    mainPanel.reset();
    mainMenuItems.clear();
    toolbar.reset();
    // The toolbar and status bar are gone by now, and a visibility callback would lead to resized,
    // which uses both unchecked.
    if (rightPanel != nullptr)
        rightPanel->removeComponentListener (this);
    rightPanel.reset();
    sidePanel.reset();
    presetManager.reset();
    renderManager.reset();
}

void PluginEditor::endOwnModalComponents()
{
    // Plug-in instances share one modal component manager: only the modal components inside
    // this editor end here (its dialogs, menus shown inside it), never another instance's.
    FullClientDialog::deleteDialogsOf (*this);

    auto& modal = *juce::ModalComponentManager::getInstance();
    // Collected before any is ended, because ending one changes the manager's list and may delete
    // others; a safe pointer to a deleted component turns null.
    juce::Array<juce::Component::SafePointer<juce::Component>> own;

    for (int i = modal.getNumModalComponents(); --i >= 0;)
        if (auto* c = modal.getModalComponent (i); c != nullptr && (c == this || isParentOf (c)))
            own.add (c);

    // Passing false also accepts a modal component that lies beneath another one, so a whole stack
    // of them is ended.
    for (auto& c : own)
        if (c != nullptr && c->isCurrentlyModal (false))
            c->exitModalState (0);
}

void PluginEditor::createSidePanel()
{
    sidePanel = std::make_unique<PluginSidePanel> ("Panel");
    sidePanel->shadowWidth = 0;
    sidePanel->setDismissOnClickAway (true);
    sidePanel->animated = true;

    // The main menu's header is 60 high.
    sidePanel->headerHeight = 60;
    createMainMenuHeaderAndContent();

    sidePanel->setVisible (true);
    addAndMakeVisible (*sidePanel);

    sidePanel->onMoved = [this] { resized(); };
    sidePanel->onShownChanged = [this] (bool shown) {
        if (shown)
        {
            resized();

            // hasFocus (true) counts a focused child too, so accessibility focus already inside
            // the menu is not moved.
            if (auto* handler = sidePanel->getAccessibilityHandler())
                if (! handler->hasFocus (true))
                    handler->grabFocus();

            return;
        }

        // On closing, the layout follows 250 ms later instead of at once. The editor may be
        // deleted in between, hence the safe pointer.
        juce::Timer::callAfterDelay (250, [safeThis = juce::Component::SafePointer<PluginEditor> (this)] {
            if (safeThis != nullptr)
                safeThis->resized();
        });
    };
}

// The order matters: the frame's constructor takes its size from the control panel, and
// getSizeLimits reads the panel's size as well, so the panel comes before both. Either panel may
// be null, and its part is then left out.
void PluginEditor::init()
{
    mainPanel.reset (createMainPanel());

    if (mainPanel != nullptr)
    {
        mainPanel->initPanel();
        addAndMakeVisible (*mainPanel);
    }

    controlPanel.reset (createControlPanel());

    if (controlPanel != nullptr)
    {
        controlPanel->createControls();
        controlPanelFrame.reset (createControlPanelFrame (controlPanel.get()));
        addAndMakeVisible (*controlPanelFrame);
    }

    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    getSizeLimits (minWidth, minHeight, maxWidth, maxHeight);

    // A change of size calls resized by itself; without one, the new children still need a layout,
    // so it is called directly. A 900 x 700 editor with a minimum of 1024 x 600 becomes 1024 x
    // 700.
    if (getWidth() < minWidth || getHeight() < minHeight)
        setBounds (getX(), getY(), juce::jmax (getWidth(), minWidth), juce::jmax (getHeight(), minHeight));
    else
        resized();

    // A constrainer set with setConstrainer (a host's or a derived editor's) stays in charge.
    if (getConstrainer() == nullptr || getConstrainer() == ownConstrainer)
        setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);

    createVersionChecker();
    loadMainMenuLogo();

    // Until this is set, resized does not report the size to the processor, so the sizes passed
    // through while building do not replace the stored one.
    initialised = true;
    setWantsKeyboardFocus (true);

    // An editor embedded in a host's window gets keys only while it holds the focus, and the
    // host does not hand it over: a press anywhere inside the editor takes it.
    addMouseListener (this, true);
}

void PluginEditor::mouseDown (const juce::MouseEvent&)
{
    if (! isShowing())
        return;

    // Passing true counts children, so a child that already has the focus, such as a text field,
    // keeps it.
    if (! hasKeyboardFocus (true))
        grabKeyboardFocus();

    // JUCE may still count a component as focused after the host took the window system's
    // focus away (its focus-out can arrive late); the window asks for it again.
    if (auto* peer = getPeer(); peer != nullptr && ! peer->isFocused())
        peer->grabFocus();
}

int PluginEditor::getLogoImageId()
{
    return pluginProcessor->getIconResourceId();
}

// With a 700 x 350 control panel the minimum is 820 x 550 inside a host and 820 x 600 standalone.
// The result depends on the panel's current size, so the panel must have been sized before the
// call.
void PluginEditor::getSizeLimits (int& minWidth, int& minHeight, int& maxWidth, int& maxHeight)
{
    maxWidth = maxHeight = maximumEditorExtent;

    if (controlPanel == nullptr)
    {
        minWidth = 1024;
        minHeight = 600;
        return;
    }

    // The panel's own size, not its frame's: the frame adds its title bar and shadow.
    minWidth = controlPanel->getWidth() + 120;
    minHeight = juce::JUCEApplicationBase::isStandaloneApp() ? 600 : controlPanel->getHeight() + 200;
}

PluginPanel* PluginEditor::createMainPanel()
{
    return new PluginPanel (*this);
}

PluginControlPanelFrame* PluginEditor::createControlPanelFrame (PluginControlPanel* panel)
{
    return new PluginControlPanelFrame (*this, *panel);
}

void PluginEditor::layoutMainPanel (juce::Rectangle<int> area)
{
    if (mainPanel != nullptr)
        mainPanel->setBounds (area);
}

// Cuts strips off the area in turn, each limited to what is left, so that a tiny window gives
// empty parts and not negative sizes. In a 1000 x 700 editor without a promo bar and with a
// visible right panel 200 wide, the main panel gets 800 x 640 at (0, 30). The toolbar, status bar
// and right panel are used unchecked and must exist before the editor is given a size.
void PluginEditor::resized()
{
    if (initialised)
        pluginProcessor->setEditorSize (getWidth(), getHeight());

    auto area = getLocalBounds();
    toolbar->setBounds (area.removeFromTop (juce::jmin (barHeight, area.getHeight())));

    if (promoBar != nullptr)
        promoBar->setBounds (area.removeFromBottom (juce::jmin (promoBar->getHeight(), area.getHeight())));

    statusBar->setBounds (area.removeFromBottom (juce::jmin (barHeight, area.getHeight())));

    const int rightWidth = rightPanel->getWidth();
    // Placed even while hidden, so that it is in position when shown; it takes width from the main
    // panel only while visible.
    rightPanel->setBounds (area.getRight() - rightWidth, area.getY(), rightWidth, area.getHeight());

    if (rightPanel->isVisible())
        area.removeFromRight (juce::jmin (area.getWidth(), rightWidth));

    // Before the frame, whose placement reads the main panel's new bounds.
    layoutMainPanel (area);
    layoutControlPanelFrame();
}

void PluginEditor::componentVisibilityChanged (juce::Component& component)
{
    if (&component == rightPanel.get())
        resized();
}

void PluginEditor::paint (juce::Graphics& g)
{
    auto& lf = *PluginLookAndFeel::getInstance();
    g.fillAll (lf.backgroundColour);
    g.setColour (lf.toolbarColour);
    g.fillRect (0, 0, getWidth(), juce::jmin (barHeight, getHeight()));
}

// Ctrl+Down expands and Ctrl+Up collapses. A key that would change nothing returns false, so that
// it can travel on to other handlers.
bool PluginEditor::keyPressed (const juce::KeyPress& key)
{
    if (controlPanelFrame == nullptr || ! key.getModifiers().isCtrlDown())
        return false;

    const bool collapsed = controlPanelFrame->isCollapsed();

    if (key.getKeyCode() == juce::KeyPress::downKey && collapsed)
    {
        controlPanelFrame->setCollapsed (false);
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::upKey && ! collapsed)
    {
        controlPanelFrame->setCollapsed (true);
        return true;
    }

    return false;
}

// Turns a wanted centre on screen into a fraction of the main panel, or of the editor if there is
// none. A point at (400, 700) inside an 800 x 640 panel gives (0.5, 1.0), as each axis is held
// between 0 and 1.
juce::Point<float> PluginEditor::getRelativeControlPanelPosition (juce::Point<int> screenPosition) const
{
    if (controlPanel == nullptr)
        return {};

    const juce::Component& reference = mainPanel != nullptr ? static_cast<const juce::Component&> (*mainPanel)
                                                            : static_cast<const juce::Component&> (*this);
    // A null source component means that the point is in screen coordinates.
    const auto local = reference.getLocalPoint (nullptr, screenPosition);
    const auto stored = pluginProcessor->getControlPanelPosition();

    // Against an empty reference there is no fraction to compute: the stored one stays.
    const auto fraction = [] (int value, int extent, float storedFraction) {
        return extent > 0 ? juce::jlimit (0.0f, 1.0f, (float) value / (float) extent) : storedFraction;
    };

    return { fraction (local.x, reference.getWidth(), stored.x),
             fraction (local.y, reference.getHeight(), stored.y) };
}

// The fraction stored is that of the wanted centre, before the frame is fitted into the area. Near
// an edge it can therefore lie further out than the frame's real centre.
void PluginEditor::moveControlPanel (juce::Point<int> screenPosition)
{
    pluginProcessor->setControlPanelPosition (getRelativeControlPanelPosition (screenPosition));
    layoutControlPanelFrame();
}

void PluginEditor::layoutControlPanelFrame()
{
    if (controlPanelFrame == nullptr)
        return;

    // The main panel and the frame are both children of the editor, so these bounds are in the
    // coordinates that setBounds expects.
    const auto area = mainPanel != nullptr ? mainPanel->getBounds() : getLocalBounds();
    const int frameWidth = controlPanelFrame->getWidth();
    const int frameHeight = controlPanelFrame->getHeight();
    const auto position = pluginProcessor->getControlPanelPosition();

    const int centreX = juce::roundToInt ((float) area.getWidth() * position.x);
    const int centreY = juce::roundToInt ((float) area.getHeight() * position.y);

    // The lower bound first: a frame larger than the area keeps its right and bottom edges on
    // the area's.
    const int x = juce::jmin (juce::jmax (area.getX() + centreX - frameWidth / 2, area.getX()),
                              area.getRight() - frameWidth);
    // The same rule as for x. In an extent of 800, a frame of 304 at fraction 1.0 wants 800 - 152
    // = 648 and is held at 496. A frame of 900 at 0.5 wants -50, is raised to 0 and then set to
    // -100, so that it ends at 800.
    const int y = juce::jmin (juce::jmax (area.getY() + centreY - frameHeight / 2, area.getY()),
                              area.getBottom() - frameHeight);

    controlPanelFrame->setBounds (x, y, frameWidth, frameHeight);
}

//==============================================================================
bool PluginEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    return presetManager != nullptr && presetManager->isInterestedInFiles (files);
}

void PluginEditor::filesDropped (const juce::StringArray& files, int x, int y)
{
    if (presetManager != nullptr)
        presetManager->filesDropped (files, x, y);
}

// Empty without a preset manager or when the current uid is not found. A value therefore implies
// that presetManager is set, which the next and previous methods rely on when they use it
// unchecked.
std::optional<int> PluginEditor::getCurrentPresetItemId()
{
    PluginPresetManager::PresetInfo current;

    if (presetManager == nullptr || ! presetManager->findPresetByUid (pluginProcessor->getCurrentPresetUid(), current))
        return std::nullopt;

    return current.itemId;
}

bool PluginEditor::hasNextPreset()
{
    const auto item = getCurrentPresetItemId();
    // Item ids are taken to run from 1 to the item count: among 12 items, id 12 has no next one
    // and id 1 no previous one.
    return item.has_value() && *item < presetManager->getItemCount();
}

bool PluginEditor::hasPreviousPreset()
{
    const auto item = getCurrentPresetItemId();
    return item.has_value() && *item > 1;
}

void PluginEditor::selectNextPreset()
{
    // This check also guarantees that the optional dereferenced below holds a value.
    if (hasNextPreset())
        presetManager->selectPreset (*getCurrentPresetItemId() + 1);
}

void PluginEditor::selectPreviousPreset()
{
    if (hasPreviousPreset())
        presetManager->selectPreset (*getCurrentPresetItemId() - 1);
}

bool PluginEditor::isCurrentPresetUser()
{
    return presetManager != nullptr && presetManager->isCurrentPresetUser();
}

void PluginEditor::deleteCurrentPreset()
{
    if (presetManager == nullptr)
        return;

    // The dialog opens over the editor that the manager names; if that is not a PluginEditor, the
    // cast gives null and nothing happens.
    auto* editor = dynamic_cast<PluginEditor*> (presetManager->getEditor());
    const auto uid = pluginProcessor->getCurrentPresetUid();
    PluginPresetManager::PresetInfo current;

    // Only user presets can be deleted: a factory preset is never offered for deletion.
    if (editor == nullptr || ! presetManager->findPresetByUid (uid, current) || ! current.isUser)
        return;

    // Only the question is opened here, and this method itself deletes nothing. The dialog gets
    // the uid read above, the same one that was checked to be a user preset.
    FullClientDialog::show (editor, "Delete Preset",
                            new PluginPresetManager::AskUserAboutDelete (*editor, *presetManager, uid),
                            FullClientDialog::Options::forDialog());
}

// Closes the dialog around a component: a JUCE dialog window if there is one, otherwise a dialog
// shown inside the editor. Both searches start at the component's parent, and if neither finds a
// dialog, nothing happens.
void PluginEditor::closeParentDialog (juce::Component* component)
{
    if (component == nullptr)
        return;

    if (auto* window = component->findParentComponentOfClass<juce::DialogWindow>())
    {
        window->exitModalState (0);
        return;
    }

    // Closed asynchronously, since the call may come from a handler of a component inside that
    // very dialog.
    if (auto* dialog = FullClientDialog::findParentDialog (component->getParentComponent()))
        FullClientDialog::closeAsync (dialog);
}

} // namespace cmn
