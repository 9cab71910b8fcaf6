// The editor's main menu: its rows and what they do, the side panel's header and list, and the
// editor as the list's model.
#include "cmn/ui/PluginEditor.h"

#include "cmn/ui/PluginPresetManager.h"
#include "cmn/ui/BinResManager.h"
#include "cmn/ui/MainMenuContent.h"
#include "cmn/ui/MainMenuHeader.h"
#include "cmn/ui/MainMenuList.h"
#include "cmn/ui/PluginAboutBox.h"
#include "cmn/ui/PluginLookAndFeel.h"
#include "cmn/ui/PluginSidePanel.h"
#include "cmn/ui/StndlHostLinks.h"

namespace cmn
{

std::vector<MainMenuItem> PluginEditor::createMainMenuItems (bool standalone)
{
    // The items live as long as the editor, and the menu runs them only while it exists.
    std::vector<MainMenuItem> items;

    // The standalone application's rows reach its host by walking up the parents (the first
    // main window found decides) or through the running application; elsewhere they do nothing.
    if (standalone)
        items.push_back ({ "Audio/MIDI Settings...", [this] {
                              juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<PluginEditor> (this)] {
                                  if (safeThis != nullptr)
                                      if (auto* frame = safeThis->findParentComponentOfClass<StndlFrameWndLink>())
                                          frame->showAudioSettingsDialogOver (safeThis.getComponent());
                              });
                          } });

    items.push_back ({ "Reset to defaults", [this] {
                          if (presetManager != nullptr)
                              presetManager->selectPreset (1);
                      } });

    items.push_back ({ "Open preset folder...", [this] {
                          if (presetManager != nullptr)
                              presetManager->openPresetFolder();
                      } });

    items.push_back ({ "Check for latest update...", [this] {
                          juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<PluginEditor> (this)] {
                              if (safeThis != nullptr)
                                  safeThis->checkForLatestUpdate();
                          });
                      } });

    items.push_back ({ "About...", [this] { PluginAboutBox::showAboutBox (*this); } });

    if (standalone)
        items.push_back ({ "Quit", [] {
                              if (auto* app = dynamic_cast<StndlAppLink*> (juce::JUCEApplicationBase::getInstance()))
                                  app->systemRequestedQuit();
                          } });

    return items;
}

void PluginEditor::createMainMenuHeaderAndContent()
{
    auto header = std::make_unique<MainMenuHeader> (*this);
    header->setSize (250, 60);
    sidePanel->headerHeight = header->getHeight();
    sidePanel->setHeader (header.release());

    const int rowHeight = juce::roundToInt (menuFont.getHeight() * 2.5f);
    sidePanel->setContent (new MainMenuContent (*this, rowHeight));
}

void PluginEditor::loadMainMenuLogo()
{
    if (auto* header = dynamic_cast<MainMenuHeader*> (sidePanel->getHeader()))
        header->setLogo (BinResManager::getImage (getLogoImageId()));
}

int PluginEditor::getNumRows()
{
    return (int) getMainMenuItems().size();
}

void PluginEditor::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    auto& lf = *PluginLookAndFeel::getInstance();

    if (rowIsSelected)
    {
        g.setColour (lf.menuHighlightColour);
        g.fillRect (0, 0, width, height);
    }

    auto& items = getMainMenuItems();

    if (! juce::isPositiveAndBelow (row, (int) items.size()))
        return;

    g.setFont (menuFont);
    g.setColour (lf.textColour);
    g.drawText (items[(size_t) row].caption,
                juce::Rectangle<float> (12.0f, 0.0f, (float) juce::jmax (0, width - 24), (float) juce::jmax (0, height)),
                juce::Justification::centredLeft, true);
}

void PluginEditor::selectedRowsChanged (int lastRowSelected)
{
    if (sidePanel == nullptr)
        return;

    sidePanel->setShown (false);

    // No row stays selected; clearing calls back here with -1, which stops below.
    if (auto* content = dynamic_cast<MainMenuContent*> (sidePanel->getContent()))
        content->getList().deselectAllRows();

    if (! juce::isPositiveAndBelow (lastRowSelected, (int) getMainMenuItems().size()))
        return;

    // The command runs after this click's events, while the panel slides out.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<PluginEditor> (this), lastRowSelected] {
        if (safeThis == nullptr)
            return;

        auto& items = safeThis->getMainMenuItems();

        if (juce::isPositiveAndBelow (lastRowSelected, (int) items.size()) && items[(size_t) lastRowSelected].action)
            items[(size_t) lastRowSelected].action();
    });
}

juce::MouseCursor PluginEditor::getMouseCursorForRow (int)
{
    return juce::MouseCursor::PointingHandCursor;
}

} // namespace cmn
