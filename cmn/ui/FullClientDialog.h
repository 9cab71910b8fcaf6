#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "cmn/ui/DismissButton.h"
#include "cmn/core/FullClientDialogOptions.h"

// windows.h names a macro after the message box class below.
#ifdef MessageBox
#undef MessageBox
#endif

namespace cmn
{

/** A modal overlay that covers a parent component (normally the editor), dims it and floats the
    caller's content on a draggable panel with a title bar. The only way to show a dialog inside
    an editor is show(); the dialog owns its content and is owned by its modal callback, so the
    modal component manager deletes it when its modal state ends. */
class FullClientDialog : public juce::Component,
                         private juce::ComponentListener
{
public:
    /** Command posted by closeAsync; no other command id is handled. */
    static constexpr int closeCommandId = 0x3e93fe4b;

    using Options = FullClientDialogOptions;

    /** Ties the dialog's life to the modal component manager: deleting it deletes the dialog. */
    class Callback : public juce::ModalComponentManager::Callback
    {
    public:
        Callback (juce::Component& parent, const juce::String& title, std::unique_ptr<juce::Component> content,
                  const Options& options);
        ~Callback() override;

        void modalStateFinished (int) override {}

        FullClientDialog* getDialog() const noexcept { return dialog.get(); }

    private:
        friend class FullClientDialog;
        std::unique_ptr<FullClientDialog> dialog;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Callback)
    };

    class MessageBox;

    ~FullClientDialog() override;

    /** Shows content over the whole area of parent and makes it modal. A null content (or a null
        parent, in which case the content is deleted) shows nothing and gives a null pointer.
        Over a parent that already shows an open dialog the new one does not dim again; a dialog
        whose close was asked for no longer counts. */
    static juce::Component::SafePointer<FullClientDialog> show (juce::Component* parent, const juce::String& title,
                                                                juce::Component* content, const Options& options);

    /** Posts the close command to the dialog; nothing happens when it is gone by then. From
        this moment the dialog no longer dims, and a dialog shown next over the same parent
        decides its dimming as if this one were gone. */
    static void closeAsync (juce::Component* dialog);

    /** The nearest dialog among the component's ancestors, starting with its parent. */
    static FullClientDialog* findParentDialog (juce::Component* component);

    /** Deletes, right now, every dialog shown over parent or over one of its descendants, and
        no other. An editor calls this when it closes: plug-in instances share one modal
        component manager, so cancelling every modal component would close other editors'
        dialogs, and a dialog deleted later would outlive the parent it was drawn over.
        Returns how many dialogs were deleted. */
    static int deleteDialogsOf (juce::Component& parent);

    juce::Component* getContent() const noexcept { return content.get(); }
    juce::Rectangle<int> getPanelBounds() const noexcept { return panelBounds; }
    juce::Rectangle<int> getTitleBarBounds() const;
    juce::Rectangle<int> getTitleTextBounds() const;
    DismissButton* getDismissButton() const noexcept { return dismissButton.get(); }
    const Options& getOptions() const noexcept { return options; }
    int getTitleBarHeight() const noexcept { return titleBarHeight; }

    /** Shown and modal, with no close asked for. */
    bool isOpen() const;

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentSizeChanged() override;
    void childBoundsChanged (juce::Component* child) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void inputAttemptWhenModal() override;
    bool canModalEventBeSentToComponent (const juce::Component* target) override;
    void handleCommandMessage (int commandId) override;

private:
    FullClientDialog (juce::Component& parent, const juce::String& title, std::unique_ptr<juce::Component> content,
                      const Options& options);

    void componentBeingDeleted (juce::Component& component) override;

    bool closesOnOutsideClick() const noexcept { return options.withDismissButton && options.dismissOnOutsideClick; }
    void centreContent();
    void keepContentClearOfEdges();
    void refreshPanelBounds();
    void placeDismissButton();
    void updatePanelPath();

    juce::Component::SafePointer<juce::Component> parent;
    std::unique_ptr<juce::Component> content;
    juce::Rectangle<int> panelBounds;
    juce::Rectangle<int> lastSize;
    std::unique_ptr<DismissButton> dismissButton;
    Options options;
    int titleBarHeight = 0;
    juce::Path panelPath;
    juce::Image shadowImage;
    bool dragging = false;
    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer constrainer;
    Callback* owner = nullptr;
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FullClientDialog)
};

//==============================================================================
/** Ready-made content for short messages: the text, an icon and a row of buttons; the chosen
    button's return value goes to the result callback, once. */
class FullClientDialog::MessageBox : public juce::Component
{
public:
    /** An icon type outside JUCE's four is taken as the nearest of them. */
    MessageBox (const juce::String& message, juce::MessageBoxIconType iconType);
    ~MessageBox() override;

    void addButton (const juce::String& caption, int returnValue,
                    const juce::KeyPress& shortcut1 = {}, const juce::KeyPress& shortcut2 = {});

    /** Takes ownership; a previous callback is deleted without being called. */
    void setResultCallback (juce::ModalComponentManager::Callback* callback);

    /** A warning box with one button over the current processor's editor. Without a processor
        or an open editor nothing is shown and the callback is deleted uncalled. Where the
        processor is known, prefer the forms that take the editor: with several instances the
        current one may be another instance. */
    static void show (const juce::String& message, juce::ModalComponentManager::Callback* callback,
                      const juce::String& caption);
    static void show (const juce::String& message, std::function<void (int)> callback, const juce::String& caption);

    /** A question box with the caption button (1) and "Cancel" (0). */
    static void showWithCancel (const juce::String& message, juce::ModalComponentManager::Callback* callback,
                                const juce::String& caption);
    static void showWithCancel (const juce::String& message, std::function<void (int)> callback,
                                const juce::String& caption);

    /** The same boxes over a given editor with a given title. A null editor shows nothing and
        deletes the callback uncalled. */
    static void show (juce::Component* editor, const juce::String& title, const juce::String& message,
                      juce::ModalComponentManager::Callback* callback, const juce::String& caption);
    static void showWithCancel (juce::Component* editor, const juce::String& title, const juce::String& message,
                                juce::ModalComponentManager::Callback* callback, const juce::String& caption);

    const juce::String& getText() const noexcept { return text; }
    juce::MessageBoxIconType getIconType() const noexcept { return iconType; }
    int getNumButtons() const noexcept { return buttons.size(); }
    juce::TextButton* getButton (int index) const noexcept { return buttons[index]; }
    juce::Rectangle<int> getTextArea() const noexcept { return textArea; }

    /** The laid-out text's size, before the icon space and margins are added. */
    juce::Rectangle<float> getTextLayoutBounds() const;

    void paint (juce::Graphics& g) override;
    void parentHierarchyChanged() override;
    void parentSizeChanged() override;

private:
    static void showBox (std::unique_ptr<MessageBox> box, const juce::String& caption, bool withCancel,
                         juce::ModalComponentManager::Callback* callback, juce::Component* editor,
                         const juce::String& title);
    static juce::ModalComponentManager::Callback* wrap (std::function<void (int)> callback);
    void layout (bool onlyGrow);
    void layoutForParent();
    void finish (int returnValue);

    juce::String text;
    juce::TextLayout textLayout;
    juce::Rectangle<int> textArea;
    juce::OwnedArray<juce::TextButton> buttons;
    juce::MessageBoxIconType iconType = juce::MessageBoxIconType::NoIcon;
    juce::Array<juce::Component*> extraComponents;
    juce::Point<int> laidOutForParentSize;
    std::unique_ptr<juce::ModalComponentManager::Callback> resultCallback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageBox)
};

} // namespace cmn
