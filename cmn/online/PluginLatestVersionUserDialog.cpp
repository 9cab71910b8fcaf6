/*
 * Builds the window that offers a newer version and carries out the user's answer. showDialog
 * fills in the launch options, hands the content to the window and returns without waiting for a
 * reply. The constructor copies the download address out of the checker, sets up the texts and
 * buttons, and sets the size at the end, which triggers the layout. OK and Cancel both arrive in
 * buttonClicked, which ends the window's modal state and, for OK, opens the copied address.
 */
#include "cmn/online/PluginLatestVersionUserDialog.h"

#include "cmn/online/OnlineUtils.h"
#include "cmn/online/PluginLatestVersionChecker.h"
#include "cmn/ui/BinResManager.h"
#include "cmn/ui/PluginLookAndFeel.h"

namespace cmn
{

namespace
{
    constexpr int newVersionPictureId = 64008;

    void setUpLabel (juce::Label& label, const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (juce::Font (15.0f, juce::Font::plain));
        label.setJustificationType (juce::Justification::topLeft);
        label.setEditable (false, false, false);
    }
}

PluginLatestVersionUserDialog::PluginLatestVersionUserDialog (const PluginLatestVersionChecker& checker,
                                                              const juce::String& displayName,
                                                              const juce::String& releaseNotes)
    : downloadUrl (checker.downloadUrl)
{
    // "_VER_" is a placeholder for the display name: "Copperhaze 2" gives "A new version of
    // 'Copperhaze 2' is available". showDialog fills the window title the same way, so both texts
    // name the same thing.
    setUpLabel (contentLabel, juce::String ("A new version of '_VER_' is available - would you like to download it?")
                                  .replace ("_VER_", displayName));
    addAndMakeVisible (contentLabel);

    okButton.setButtonText ("OK");
    cancelButton.setButtonText ("Cancel");
    okButton.addListener (this);
    cancelButton.addListener (this);
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);

    setUpLabel (changeLogLabel, "Release Notes:");
    addAndMakeVisible (changeLogLabel);

    // Long lines wrap at the editor's width, so the notes need vertical scrolling and no
    // horizontal one.
    changeLog.setMultiLine (true, true);
    changeLog.setReturnKeyStartsNewLine (true);
    changeLog.setReadOnly (true);
    changeLog.setScrollbarsShown (true);
    changeLog.setCaretVisible (false);
    changeLog.setPopupMenuEnabled (false);
    changeLog.setText (releaseNotes, false);
    addAndMakeVisible (changeLog);

    if (showOverwrite)
    {
        overwriteLabel = std::make_unique<juce::Label> ("Overwrite Label", "Updating will overwrite everything in the following folder:");
        overwritePathLabel = std::make_unique<juce::Label> ("Overwrite Path", juce::String());
        overwritePathLabel->setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 15.0f, juce::Font::bold));
        overwriteButton = std::make_unique<juce::TextButton> ("Overwrite Button");
        overwriteButton->setButtonText ("Overwrite");
        overwriteButton->addListener (this);
        addAndMakeVisible (*overwriteLabel);
        addAndMakeVisible (*overwritePathLabel);
        addAndMakeVisible (*overwriteButton);
    }

    icon = BinResManager::getDrawableWithOpacity (newVersionPictureId, 1.0f);
    setSize (518, overwritePathLabel != nullptr ? 345 : 269);
}

PluginLatestVersionUserDialog::~PluginLatestVersionUserDialog()
{
    okButton.removeListener (this);
    cancelButton.removeListener (this);

    if (overwriteButton != nullptr)
        overwriteButton->removeListener (this);
}

juce::DialogWindow* PluginLatestVersionUserDialog::showDialog (const PluginLatestVersionChecker& checker,
                                                               const juce::String& displayName,
                                                               const juce::String& releaseNotes)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = juce::String ("A new version of '_VER_' is available").replace ("_VER_", displayName);
    options.dialogBackgroundColour = PluginLookAndFeel::getInstance()->backgroundColour;
    // The window takes ownership here and deletes the content together with itself, so nothing
    // else may delete it.
    options.content.setOwned (new PluginLatestVersionUserDialog (checker, displayName, releaseNotes));
    options.componentToCentreAround = nullptr;
    // Escape dismisses the window without passing through buttonClicked, so it acts like Cancel
    // and opens no page.
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    // The window is modal, but this call does not block. The returned pointer goes stale once the
    // window is dismissed, so a caller that keeps it should hold it in a SafePointer.
    return options.launchAsync();
}

void PluginLatestVersionUserDialog::resized()
{
    // The texts sit at fixed positions because the window cannot be resized. The buttons are
    // measured from the bottom right corner: at 518 by 269, Cancel lands at x 424 and OK at x 340,
    // both at y 232, with 14 pixels between them.
    contentLabel.setBounds (88, 40, 397, 51);
    changeLogLabel.setBounds (22, 92, 341, 24);
    changeLog.setBounds (24, 112, 476, 102);
    cancelButton.setBounds (getWidth() - 94, getHeight() - 37, 70, 28);
    okButton.setBounds (getWidth() - 178, getHeight() - 37, 70, 28);
}

void PluginLatestVersionUserDialog::paint (juce::Graphics& g)
{
    auto& lf = *PluginLookAndFeel::getInstance();
    g.fillAll (lf.backgroundColour);
    g.setColour (lf.textColour);

    // The icon may be null, and then its place stays empty. The box ends at x 84, just before the
    // text that starts at x 88.
    if (icon != nullptr)
        icon->drawWithin (g, { 20.0f, 17.0f, 64.0f, 64.0f }, juce::RectanglePlacement::stretchToFit, 1.0f);
}

void PluginLatestVersionUserDialog::buttonClicked (juce::Button* button)
{
    // Null when the content is not inside a DialogWindow; there is then nothing to close, and the
    // click is ignored.
    auto* window = findParentComponentOfClass<juce::DialogWindow>();

    if (window == nullptr)
        return;

    if (button == &okButton)
    {
        // The window and this content are deleted once the modal state has ended.
        const auto address = downloadUrl;
        window->exitModalState (1);
        OnlineUtils::openDocumentAddress (address);
    }
    else if (button == &cancelButton)
    {
        window->exitModalState (0);
    }
}

} // namespace cmn
