// The main menu in Copperhaze's editor, in a host's window with clicks through the window: its
// rows in a plug-in and in the standalone application, the side panel hiding at the click and
// the command running afterwards (the about box, the update check, the default preset, the
// preset folder through a stand-in xdg-open), the header's logo, and pictures of the menu when
// COPPERHAZE_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include "cmn/ui/PluginPresetManager.h"
#include "cmn/ui/PluginPresetManagerDialogs.h"
#include "cmn/ui/BinResManager.h"
#include "cmn/ui/MainMenuFooter.h"
#include "cmn/ui/PluginAboutBox.h"
#include "cmn/ui/PluginLookAndFeel.h"
#include "tests/gui/ui/MainMenuTestSupport.h"

using namespace copperhaze::test;
using Rect = juce::Rectangle<int>;
using Header = OpenedMenuEditor::Header;
using Content = OpenedMenuEditor::Content;

namespace
{
/** The "Preset has changes" question inside a dialog, or null. */
cmn::PluginPresetManager::AskUserAboutSaveChanges* findQuestion (juce::Component& c)
{
    if (auto* question = dynamic_cast<cmn::PluginPresetManager::AskUserAboutSaveChanges*> (&c))
        return question;

    for (auto* child : c.getChildren())
        if (auto* question = findQuestion (*child))
            return question;

    return nullptr;
}

const juce::StringArray pluginRows { "Reset to defaults", "Open preset folder...", "Check for latest update...", "About..." };
const juce::StringArray standaloneRows { "Audio/MIDI Settings...", "Reset to defaults", "Open preset folder...",
                                         "Check for latest update...", "About...", "Quit" };

bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

/** How many pixels of the area are bright (the menu's text on its dark ground). */
int brightPixels (const juce::Image& image, Rect area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                ++count;
    return count;
}
}

//==============================================================================
TEST (MainMenu, ShowsFourRowsInAPluginAndSixInTheStandaloneApplication)
{
    struct Case
    {
        bool standalone;
        juce::StringArray rows;
        const char* shot;
    };

    for (const auto& c : { Case { false, pluginRows, "main_menu_plugin.png" },
                           Case { true, standaloneRows, "main_menu_standalone.png" } })
    {
        SCOPED_TRACE (c.shot);
        std::optional<ScopedStandaloneApp> app;
        if (c.standalone)
            app.emplace();

        OpenedMenuEditor opened;
        ASSERT_TRUE (opened.showMenu());

        auto& list = opened.list();
        ASSERT_EQ (list.getModel(), opened.editor.get());
        ASSERT_EQ (opened.editor->getNumRows(), c.rows.size());

        juce::StringArray captions;
        for (auto& item : opened.editor->getMainMenuItems())
            captions.add (item.caption);
        EXPECT_EQ (captions, c.rows);

        // Font height 16 x 1.1 = 17.6, rows 2.5 times that.
        EXPECT_EQ (list.getRowHeight(), 44);
        // Header 60 on top, the footer's 60 at the bottom of the content.
        EXPECT_EQ (opened.panel().getHeader()->getBounds(), Rect (0, 0, 250, 60));
        EXPECT_EQ (opened.content().getBounds(), Rect (0, 60, 250, 740));
        EXPECT_EQ (list.getBounds(), Rect (0, 0, 250, 680));
        EXPECT_EQ (opened.content().getFooter().getBounds(), Rect (0, 680, 250, 60));
        EXPECT_FALSE (list.getWantsKeyboardFocus());

        // Each row shows its caption from x = 12; below the last row the list is empty.
        const auto picture = snapshot (list);
        for (int i = 0; i < 8; ++i)
        {
            const Rect strip (0, i * 44, 250, 44);
            if (i < c.rows.size())
            {
                EXPECT_GT (brightPixels (picture, strip), 40) << "row " << i;
                EXPECT_EQ (brightPixels (picture, strip.withWidth (11)), 0) << "row " << i;
                EXPECT_TRUE (near (picture.getPixelAt (245, i * 44 + 2), cmn::PluginLookAndFeel::getInstance()->menuColour));
            }
            else
            {
                EXPECT_EQ (brightPixels (picture, strip), 0) << "row " << i;
            }
        }

        EXPECT_EQ (opened.editor->getMouseCursorForRow (0), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
        saveEditorScreenshot (snapshot (*opened.editor), c.shot);
    }
}

TEST (MainMenu, FooterNamesTheMakerTheProductAndTheVersion)
{
    EXPECT_EQ (Content::MainMenuFooter::getNameLine(), "Verkano Copperhaze");
    EXPECT_EQ (Content::MainMenuFooter::getVersionLine(), "Version 2.0.2");

    OpenedMenuEditor opened;
    ASSERT_TRUE (opened.showMenu());
    auto& footer = opened.content().getFooter();
    const auto picture = snapshot (footer);

    // Two lines of text from x = 20, in the icon colour.
    EXPECT_GT (brightPixels (picture, { 20, 0, 230, 22 }), 0);
    EXPECT_EQ (brightPixels (picture, { 0, 0, 19, 60 }), 0);
    int iconColoured = 0;
    for (int y = 0; y < 44; ++y)
        for (int x = 20; x < 250; ++x)
            if (near (picture.getPixelAt (x, y), cmn::PluginLookAndFeel::getInstance()->iconColour, 8))
                ++iconColoured;
    EXPECT_GT (iconColoured, 20);
}

//==============================================================================
TEST (MainMenu, ClickingARowHidesThePanelAtOnceAndRunsTheCommandOneLoopTurnLater)
{
    OpenedMenuEditor opened;
    ASSERT_TRUE (opened.showMenu());
    ASSERT_EQ (findOpenDialog (*opened.editor), nullptr);

    opened.clickRow (pluginRows.indexOf ("About..."));

    // At the click: the panel is on its way out, no row stays selected, the command waits.
    EXPECT_FALSE (opened.panel().isShown());
    EXPECT_EQ (opened.list().getNumSelectedRows(), 0);
    EXPECT_EQ (findOpenDialog (*opened.editor), nullptr);

    // One loop turn later the about box is up, while the panel still slides out.
    dispatchPendingMessages();
    auto* dialog = findOpenDialog (*opened.editor);
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "About");
    EXPECT_NE (dynamic_cast<cmn::PluginAboutBox*> (dialog->getContent()), nullptr);

    ASSERT_TRUE (opened.settle());
    EXPECT_FALSE (opened.panel().isVisible());
    EXPECT_EQ (opened.panel().getBounds(), Rect (-250, 0, 250, 800));
    EXPECT_EQ (opened.list().getNumSelectedRows(), 0);

    // Only one box, however long the loop runs.
    pumpUntil ([] { return false; }, 300);
    int dialogs = 0;
    for (auto* child : opened.editor->getChildren())
        dialogs += dynamic_cast<cmn::FullClientDialog*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (dialogs, 1);
}

TEST (MainMenu, CheckForLatestUpdateAsksTheEditorOnceAfterTheClick)
{
    OpenedMenuEditor opened;
    ASSERT_TRUE (opened.showMenu());

    opened.clickRow (pluginRows.indexOf ("Check for latest update..."));
    EXPECT_FALSE (opened.panel().isShown());
    EXPECT_EQ (opened.updateChecks, 0);

    EXPECT_TRUE (pumpUntil ([&] { return opened.updateChecks > 0; }, 3000));
    pumpUntil ([] { return false; }, 300);
    EXPECT_EQ (opened.updateChecks, 1);
    EXPECT_EQ (findOpenDialog (*opened.editor), nullptr);

    // A second use of the menu runs the command again.
    ASSERT_TRUE (opened.showMenu());
    opened.clickRow (pluginRows.indexOf ("Check for latest update..."));
    EXPECT_TRUE (pumpUntil ([&] { return opened.updateChecks == 2; }, 3000));
}

TEST (MainMenu, AnEditorClosedBeforeTheCommandRunsMakesItDoNothing)
{
    for (const auto& caption : { juce::String ("About..."), juce::String ("Check for latest update...") })
    {
        SCOPED_TRACE (caption);
        int checks = 0;
        {
            OpenedMenuEditor opened;
            ASSERT_TRUE (opened.showMenu());
            opened.clickRow (pluginRows.indexOf (caption));
            checks = opened.updateChecks;
            // The host closes the editor before the loop turns.
            opened.editor.reset();
            pumpUntil ([] { return false; }, 200);
            EXPECT_EQ (opened.updateChecks, checks);
        }
        EXPECT_EQ (checks, 0);
    }
}

TEST (MainMenu, TheStandaloneRowsHideThePanelAndDoNothingElseInsideAPluginHost)
{
    ScopedStandaloneApp app;
    OpenedMenuEditor opened;

    for (const auto& caption : { juce::String ("Audio/MIDI Settings..."), juce::String ("Quit") })
    {
        SCOPED_TRACE (caption);
        ASSERT_TRUE (opened.showMenu());
        opened.clickRow (standaloneRows.indexOf (caption));
        EXPECT_FALSE (opened.panel().isShown());
        ASSERT_TRUE (opened.settle());
        pumpUntil ([] { return false; }, 100);
        EXPECT_EQ (findOpenDialog (*opened.editor), nullptr);
        EXPECT_TRUE (opened.editor->isShowing());
        EXPECT_EQ (opened.updateChecks, 0);
    }
}

//==============================================================================
TEST (MainMenu, ResetToDefaultsLoadsTheDefaultPresetAfterTheClick)
{
    OpenedMenuEditor opened;
    auto& drive = *opened.processor->parameters.getParameter ("drive");
    const float defaultValue = drive.getDefaultValue();
    drive.setValueNotifyingHost (defaultValue > 0.5f ? 0.1f : 0.9f);
    dispatchPendingMessages();
    const float edited = drive.getValue();
    ASSERT_GT (std::abs (edited - defaultValue), 0.3f);

    ASSERT_TRUE (opened.showMenu());
    opened.clickRow (pluginRows.indexOf ("Reset to defaults"));
    EXPECT_FALSE (opened.panel().isShown());
    EXPECT_FLOAT_EQ (drive.getValue(), edited);

    // The edited default preset is left only after the user's answer: "No" drops the edits.
    cmn::PluginPresetManager::AskUserAboutSaveChanges* question = nullptr;
    ASSERT_TRUE (pumpUntil ([&] {
        if (auto* dialog = findOpenDialog (*opened.editor))
            question = findQuestion (*dialog);
        return question != nullptr;
    },
                            3000))
        << "no \"Preset has changes\" question";
    EXPECT_FLOAT_EQ (drive.getValue(), edited);
    question->getNoButton().triggerClick();

    EXPECT_TRUE (pumpUntil ([&] { return std::abs (drive.getValue() - defaultValue) < 1.0e-6f; }, 3000));
    cmn::PluginPresetManager::PresetInfo first;
    ASSERT_TRUE (opened.editor->presetManager->findPresetByItemId (1, first));
    EXPECT_EQ (opened.processor->getCurrentPresetUid(), first.uid);
}

TEST (MainMenu, OpenPresetFolderShowsThePresetFolderAfterTheClick)
{
#if JUCE_WINDOWS
    GTEST_SKIP() << "Windows opens the folder with the shell; no stand-in file browser to record it";
#else
    RecordingOpener opener;
    ASSERT_NO_FATAL_FAILURE (opener.install());

    OpenedMenuEditor opened;
    ASSERT_TRUE (opened.showMenu());
    opened.clickRow (pluginRows.indexOf ("Open preset folder..."));
    EXPECT_FALSE (opened.panel().isShown());
    EXPECT_FALSE (opener.hasRecorded());

    ASSERT_TRUE (opener.waitForRecord());
    EXPECT_EQ (opener.recorded(), opened.editor->presetManager->getPresetFolder().getFullPathName());
#endif
}

//==============================================================================
TEST (MainMenu, HeaderShowsTheEffectsLogoOnceTheEditorIsComplete)
{
    auto owned = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    auto& processor = *owned;
    // The processor's icon (the app icon) is another image than the effect's logo.
    ASSERT_NE (processor.getIconResourceId(), 5);

    // The base constructor cannot reach the effect's override: no logo yet, and never the icon.
    {
        CopperhazeEditor constructed (processor);
        auto* header = dynamic_cast<Header*> (constructed.getSidePanel()->getHeader());
        ASSERT_NE (header, nullptr);
        EXPECT_FALSE (header->getLogo().isValid());
    }

    int checks = 0;
    auto editor = initialiseLikeCreateEditor (std::make_unique<MenuProbeEditor> (processor, checks));
    auto* header = dynamic_cast<Header*> (editor->getSidePanel()->getHeader());
    ASSERT_NE (header, nullptr);
    EXPECT_EQ (header->getBounds(), Rect (0, 0, 250, 60));

    const auto expected = cmn::BinResManager::getImage (5);
    const auto& logo = header->getLogo();
    ASSERT_TRUE (logo.isValid());
    ASSERT_EQ (logo.getBounds(), expected.getBounds());
    for (auto p : { juce::Point<int> (64, 64), juce::Point<int> (30, 90), juce::Point<int> (100, 20) })
        EXPECT_EQ (logo.getPixelAt (p.x, p.y), expected.getPixelAt (p.x, p.y));

    // Drawn as the square (15, 15, 30, 30) on the header colour.
    const auto picture = snapshot (*header);
    auto& lf = *cmn::PluginLookAndFeel::getInstance();
    EXPECT_EQ (header->getLogo().getBounds(), Rect (0, 0, 30, 30));
    for (auto p : { juce::Point<int> (5, 5), juce::Point<int> (14, 30), juce::Point<int> (46, 30), juce::Point<int> (30, 46),
                    juce::Point<int> (200, 30) })
        EXPECT_TRUE (near (picture.getPixelAt (p.x, p.y), lf.headerColour)) << p.toString();

    int logoPixels = 0;
    for (int y = 15; y < 45; ++y)
        for (int x = 15; x < 45; ++x)
            logoPixels += near (picture.getPixelAt (x, y), lf.headerColour, 10) ? 0 : 1;
    EXPECT_GT (logoPixels, 600);
}
