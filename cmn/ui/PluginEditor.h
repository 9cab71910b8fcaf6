#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "cmn/online/PluginLatestVersionChecker.h"
#include "cmn/render/Render3DManager.h"
#include "cmn/ui/FullClientDialogHost.h"

namespace cmn
{
class PluginProcessor;
class PluginPresetManager;
class PluginSidePanel;
class PluginRightPanel;
class PluginToolbar;
class PluginPanel;
class PluginControlPanel;
class PluginControlPanelFrame;
class PluginStatusBar;
class PluginPromoBar;

/** One row of the main menu: a caption and what choosing it does. */
struct MainMenuItem
{
    juce::String caption;
    std::function<void()> action;
};

/** The frame's plug-in editor: the renderer registry, toolbar, status bar, side and right
    panels, and the main panel with the effect's control panel in its movable frame, which the
    effect's editor creates through the factory operations.

    It is built in two steps: the constructor builds the fixed parts; the processor's
    createEditor then sets the size and calls init, which creates the factory parts and applies
    the size limits. Sizes set before init ends are not stored in the processor, so an editor
    opened at its default size does not store that size until the user resizes it.

    Message thread only, except the renderer registry's drawing (OpenGL thread).
*/
class PluginEditor : public juce::AudioProcessorEditor,
                     public juce::ComponentListener,
                     public juce::ActionListener,
                     public juce::ListBoxModel,
                     public PluginLatestVersionChecker::Listener,
                     public juce::FileDragAndDropTarget,
                     public FullClientDialogHost
{
public:
    class MainMenuHeader;
    class MainMenuContent;

    explicit PluginEditor (PluginProcessor& processor);
    ~PluginEditor() override;

    /** Second construction step; the processor's createEditor calls it once, after sizing. */
    void init();

    //==============================================================================
    void parentHierarchyChanged() override {}
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    /** Presses anywhere inside the editor reach this too: they take the keyboard focus. */
    void mouseDown (const juce::MouseEvent& e) override;

    //==============================================================================
    /** The logo of the main-menu header and of the collapsed control-panel frame. */
    virtual int getLogoImageId();
    /** The size an editor opens at when none is stored. */
    virtual juce::Point<int> getDefaultEditorSize() { return { 640, 480 }; }
    virtual void getSizeLimits (int& minWidth, int& minHeight, int& maxWidth, int& maxHeight);
    virtual PluginPanel* createMainPanel();
    virtual PluginControlPanel* createControlPanel() = 0;
    virtual PluginControlPanelFrame* createControlPanelFrame (PluginControlPanel* panel);
    virtual std::vector<MainMenuItem>& getMainMenuItems() { return mainMenuItems; }
    virtual void layoutMainPanel (juce::Rectangle<int> area);
    /** Stores the control-panel frame's new centre (screen coordinates) as a fraction of the
        main panel and places the frame there. The frame and the panel call it while dragged
        and when the frame collapses or expands. */
    virtual void moveControlPanel (juce::Point<int> screenPosition);
    virtual void layoutControlPanelFrame();

    /** The screen point as a fraction of the main panel (or of the editor without one), each
        coordinate limited to 0 ... 1; (0, 0) without a control panel. */
    juce::Point<float> getRelativeControlPanelPosition (juce::Point<int> screenPosition) const;

    /** The main menu's rows, the standalone application's two among them only when asked. */
    std::vector<MainMenuItem> createMainMenuItems (bool standalone);

    /** "Check for latest update...": probes the network, then starts the update check unless
        one runs; the result arrives in versionCheckFinished. */
    virtual void checkForLatestUpdate();
    /** Shows the check's result: the new-version window, or a message over the editor. */
    void versionCheckFinished (PluginLatestVersionChecker* checker) override;
    /** The promotion bar's dismiss button: the bar goes and the editor lays itself out again. */
    void dismissPromotionBar();
    /** The new-version window while it is open. */
    juce::DialogWindow* getNewVersionWindow() const noexcept { return newVersionWindow.getComponent(); }

    //==============================================================================
    /** The main menu's list: one row per item; choosing a row hides the side panel and runs
        the item one message-loop turn later. */
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    juce::MouseCursor getMouseCursorForRow (int row) override;

    //==============================================================================
    /** Closes the dialog window or full-client dialog that holds the component. */
    static void closeParentDialog (juce::Component* component);

    //==============================================================================
    /** The right panel shown or hidden (its close button): the main panel gets or gives back
        its room at once. */
    void componentVisibilityChanged (juce::Component& component) override;
    void actionListenerCallback (const juce::String&) override {}
    /** Preset files dropped on the editor are imported by the preset manager. */
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    //==============================================================================
    /** Preset shortcuts of the toolbar, by the current preset's item number; each does
        nothing (or answers false) without a preset manager or a current preset. */
    void selectNextPreset();
    bool hasNextPreset();
    void selectPreviousPreset();
    bool hasPreviousPreset();
    /** Asks in a dialog over the editor, then deletes the current preset; only a user preset
        is offered for deletion. */
    void deleteCurrentPreset();
    bool isCurrentPresetUser();

    //==============================================================================
    PluginControlPanelFrame* getControlPanelFrame() const noexcept { return controlPanelFrame.get(); }
    PluginControlPanel* getControlPanel() const noexcept { return controlPanel.get(); }
    PluginPanel* getMainPanel() const noexcept { return mainPanel.get(); }
    PluginStatusBar* getStatusBar() const noexcept { return statusBar.get(); }
    PluginSidePanel* getSidePanel() const noexcept { return sidePanel.get(); }
    PluginRightPanel* getRightPanel() const noexcept { return rightPanel.get(); }
    bool isInitialised() const noexcept { return initialised; }

    // Declared in this order: the renderer registry outlives every component that draws through it.
    std::unique_ptr<juce::Render3DManager> renderManager;
    PluginProcessor* pluginProcessor;
    std::unique_ptr<PluginPresetManager> presetManager;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<PluginSidePanel> sidePanel;
    std::unique_ptr<PluginRightPanel> rightPanel;
    std::unique_ptr<PluginToolbar> toolbar;
    juce::Font menuFont;
    std::vector<MainMenuItem> mainMenuItems;
    std::unique_ptr<PluginLatestVersionChecker> versionChecker;
    std::unique_ptr<PluginPromoBar> promoBar;

protected:
    bool initialised = false;
    std::unique_ptr<PluginPanel> mainPanel;
    std::unique_ptr<PluginControlPanelFrame> controlPanelFrame;
    std::unique_ptr<PluginControlPanel> controlPanel;
    std::unique_ptr<PluginStatusBar> statusBar;

private:
    void createSidePanel();
    /** The item number of the preset the processor's current uid names, when there is one. */
    std::optional<int> getCurrentPresetItemId();
    /** Ends this editor's dialogs and every other modal component inside it. */
    void endOwnModalComponents();

    // The constrainer JUCE's editor starts with, which setResizeLimits configures.
    juce::ComponentBoundsConstrainer* const ownConstrainer;
    /** The update check, created by init; it connects nowhere until the user asks. */
    void createVersionChecker();
    /** The main menu's header and list go into the side panel. */
    void createMainMenuHeaderAndContent();
    /** The header's logo comes from getLogoImageId, which a derived editor overrides: it is
        loaded once the editor is complete (init), never from this class's constructor. */
    void loadMainMenuLogo();
    /** Shows the promotion bar when the configuration's "pb" time is at least 12 hours old,
        and stores the new time then; without "pb" there is no bar and nothing is stored. */
    void showPromotionBarIfDue();

    // Deleted before the checker: it is a window of its own, which could outlive the editor.
    juce::Component::SafePointer<juce::DialogWindow> newVersionWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};

} // namespace cmn
