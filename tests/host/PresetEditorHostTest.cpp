// Presets through the built VST3 and VST2, as a DAW runs them: the toolbar's buttons clicked
// with real pointer input in the host's window move the current preset, save-as takes a name
// typed on the keyboard, the host's state chunk carries the preset's uid, an instance restored
// from that chunk opens on the same preset, and a project saved on slot B opens on B.
// (The suite's name holds "EditorHost": it runs on the private display the editor tests start.)
#include <gtest/gtest.h>

#include "tests/host/PluginHost.h"

#if JUCE_LINUX

#include "tests/host/XTestInput.h"

using namespace copperhaze::test;

namespace
{
// Written out here, not read from the plug-in.
const juce::String defaultUid = "{3F478F81-60F0-B47F-43B7-85C44D22C7E4}";
const juce::String mineUid = "{6D696E65-0000-4000-8000-000000000001}";

/** Where the plug-in keeps its presets for this HOME: the documents folder's
    Verkano/Plugin_Presets/Verkano-CopperhazeEx. */
juce::File presetFolder()
{
    auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    if (! documents.isDirectory())
        documents = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Documents");

    return documents.getChildFile ("Verkano/Plugin_Presets/Verkano-CopperhazeEx");
}

/** The toolbar at the editor's default width of 1024: h = 26, the combo box at 382 ... 642,
    Next 30 px right of it after a 4 px gap. */
const juce::Point<int> nextButtonCentre { 382 + 260 + 4 + 15, 15 };

/** Left of the combo box, from it outwards: a 4 px gap, Previous (30), h / 2, sync (h), h / 2,
    B (h), A (h); what is left after the 30 px menu button (36 ... 244) centres a group of
    6.5 h = 169 px at 55 that starts with save (h), 2 h / 3 = 17 px, save-as (h). */
const juce::Point<int> saveButtonCentre { 55 + 13, 15 };

/** The Drive knob on the control panel's left plate (250 px of drag sweep its range). */
const juce::Point<int> driveKnobCentre { 281, 180 };
const juce::Point<int> saveAsButtonCentre { 55 + 26 + 17 + 13, 15 };
const juce::Point<int> aButtonCentre { 244 + 13, 15 };
const juce::Point<int> bButtonCentre { 244 + 26 + 13, 15 };
const juce::Point<int> syncButtonCentre { 382 - 4 - 30 - 13 - 13, 15 };

/** The main-menu button at the toolbar's left end (6 ... 36), and the menu's second row, "Open
    preset folder...": the menu slides out 250 px wide from the editor's left edge, its rows
    (2.5 times the menu font of 1.1 x 16 px: 44 px) under a header of 60 px. */
const juce::Point<int> mainMenuButtonCentre { 6 + 15, 15 };
const juce::Point<int> openPresetFolderRow { 125, 60 + 44 + 22 };
const juce::Rectangle<int> mainMenuArea { 0, 60, 250, 2 * 44 };

/** The combo box, and an empty stretch of the toolbar right of the delete button. */
const juce::Rectangle<int> comboArea { 382, 2, 260, 26 };
const juce::Rectangle<int> emptyToolbarArea { 760, 0, 240, 30 };

/** The name prompt (400 x 180) centred over the 1024 x 800 editor: its name field under the
    label, and Ok in its button row (24 px high, 10 px above the bottom; a tenth of its inner
    width is 38 px, Ok starts two of them in and is three wide). */
const juce::Point<int> promptOrigin { 512 - 200, 400 - 90 };
const juce::Point<int> promptNameField = promptOrigin + juce::Point<int> (200, 80);
const juce::Point<int> promptOkButton = promptOrigin + juce::Point<int> (10 + 2 * 38 + 3 * 38 / 2, 180 - 10 - 12);

/** The control panel's left plate with the Warmth and Drive knobs and their value boxes, the
    frame at its default place (876 px wide, centred at the top of the main panel, under its
    20 px title bar). The tubes beside it glow with the sound and are left out. */
const juce::Rectangle<int> knobPlateArea { 512 - 438 + 6, 30 + 20 + 5, 262, 218 };

/** Equal but for a rounding step in each channel. */
bool isCloseTo (juce::Colour p, juce::Colour q)
{
    return std::abs (p.getRed() - q.getRed()) <= 3 && std::abs (p.getGreen() - q.getGreen()) <= 3 && std::abs (p.getBlue() - q.getBlue()) <= 3;
}

/** How many pixels differ between two images of the same size by more than a rounding step in
    some channel: a value that went through a preset's text may turn a knob's pointer by a
    hair. */
int countDifferentPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight();

    int count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (! isCloseTo (a.getPixelAt (x, y), b.getPixelAt (x, y)))
                ++count;

    return count;
}

class PresetEditorHostTest : public testing::TestWithParam<PluginFormat>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (input.isAvailable()) << "no X display with XTest";

        // One user preset besides the built-in default: items 1 (default) and 2 (Mine).
        auto folder = presetFolder();
        folder.deleteRecursively();
        ASSERT_TRUE (folder.getChildFile ("User").createDirectory());
        juce::XmlElement mine ("Verkano-CopperhazeEx");
        mine.setAttribute ("drive", 0.6);
        mine.setAttribute ("uid", mineUid);
        mine.setAttribute ("preset_name", "Mine");
        mine.setAttribute ("is_user", "1");
        ASSERT_TRUE (mine.writeTo (folder.getChildFile ("User/Mine.cz_preset")));

        plugin = host.loadPrepared (GetParam(), 48000.0, 512);
        ASSERT_NE (plugin, nullptr);
    }

    void TearDown() override
    {
        if (HasFailure() && window != nullptr)
            saveShot ("failed-" + juce::String (testing::UnitTest::GetInstance()->current_test_info()->name()).upToFirstOccurrenceOf ("/", false, false));

        window.reset();
        secondInstance.reset();
        plugin.reset();
        presetFolder().deleteRecursively();
    }

    /** Opens the instance's editor in a host window and waits until its window shows. */
    void openEditor (juce::AudioPluginInstance& instance)
    {
        window = std::make_unique<EditorWindow> (instance, juce::Point<int> (40, 60));
        ASSERT_NE (window->getEditor(), nullptr);
        ASSERT_TRUE (eventually ([this] { return pluginWindow().id != 0; }, 10000));
        ASSERT_TRUE (eventually ([this] { return showsToolbar(); }, 10000)) << "the editor draws nothing";
        pumpMessages (300);
    }

    /** The editor's first frame is on the screen: its toolbar's colour right of the buttons. */
    bool showsToolbar() const
    {
        const auto strip = grabEditorArea (emptyToolbarArea);
        int count = 0;

        for (int y = 0; y < strip.getHeight(); ++y)
            for (int x = 0; x < strip.getWidth(); ++x)
                if (isCloseTo (strip.getPixelAt (x, y), juce::Colour (0xff17212b)))
                    ++count;

        return count > strip.getWidth() * strip.getHeight() / 2;
    }

    /** The plug-in's own X window inside the host's window, found by the editor's size. */
    XTestInput::Window pluginWindow() const
    {
        auto* editor = window->getEditor();

        for (auto& candidate : input.getDescendants (window->getNativeWindow()))
            if (candidate.mapped && candidate.screenBounds.getWidth() == editor->getWidth() && candidate.screenBounds.getHeight() == editor->getHeight())
                return candidate;

        return {};
    }

    void clickInEditor (juce::Point<int> editorPosition)
    {
        input.click (pluginWindow().screenBounds.getPosition() + editorPosition);
        pumpMessages (100);
        leaveEditor();
    }

    /** Takes the pointer off the editor by way of an empty stretch of its toolbar, so that
        the button it was over loses its hover look even when the window misses the pointer's
        leaving. */
    void leaveEditor()
    {
        input.moveTo (pluginWindow().screenBounds.getPosition() + juce::Point<int> (880, 15));
        pumpMessages (100);
        input.moveTo ({ 1590, 1190 });
    }

    juce::String storedPresetUid (juce::AudioPluginInstance& instance) const
    {
        auto state = getProcessorState (instance, GetParam());
        auto* side = state != nullptr ? state->getChildByName ("otherState") : nullptr;
        return side != nullptr ? side->getStringAttribute ("preset_uid") : juce::String ("(no state)");
    }

    float drive (juce::AudioPluginInstance& instance) const
    {
        auto* parameter = findParameter (instance, "Drive");
        return parameter != nullptr ? parameter->getValue() : -1.0f;
    }

    int storedABState (juce::AudioPluginInstance& instance) const
    {
        auto state = getProcessorState (instance, GetParam());
        auto* side = state != nullptr ? state->getChildByName ("otherState") : nullptr;
        return side != nullptr ? side->getIntAttribute ("b_state", -1) : -1;
    }

    /** The project reopened in a new instance, as a host does: the editor closed first. */
    juce::AudioPluginInstance* reopen (const juce::MemoryBlock& project)
    {
        window.reset();
        pumpMessages (200);
        secondInstance = host.loadPrepared (GetParam(), 48000.0, 512);

        if (secondInstance != nullptr)
        {
            setHostState (*secondInstance, project);
            pumpMessages (200);
        }

        return secondInstance.get();
    }

    /** Clicks a toolbar button until what it does shows, as a user would click again on a
        button the freshly embedded window let pass. Only for buttons whose second click does
        nothing more once the first one worked. */
    bool clickUntil (juce::Point<int> editorPosition, const std::function<bool()>& done)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            clickInEditor (editorPosition);

            if (eventually (done, 5000))
                return true;
        }

        return false;
    }

    /** What the user sees of the editor in that area, with the pointer away from it. */
    juce::Image grabEditorArea (juce::Rectangle<int> area) const
    {
        return input.grabScreen (area + pluginWindow().screenBounds.getPosition());
    }

    /** The area once it looks the same twice in a row, a fifth of a second apart: the editor
        has drawn what it shows after the last change. */
    juce::Image grabSettled (juce::Rectangle<int> area)
    {
        auto previous = grabEditorArea (area);

        for (int attempt = 0; attempt < 25; ++attempt)
        {
            pumpMessages (200);
            auto now = grabEditorArea (area);

            if (countDifferentPixels (now, previous) == 0)
                break;

            previous = now;
        }

        return previous;
    }

    /** Whether the area comes to look like the picture and still does a while later. */
    bool comesToLookLike (juce::Rectangle<int> area, const juce::Image& picture)
    {
        const auto same = [&] { return countDifferentPixels (grabEditorArea (area), picture) == 0; };

        if (! eventually (same, 5000))
            return false;

        pumpMessages (500);
        return same();
    }

    /** Whether the area comes to differ from the picture in more than that many pixels. */
    bool comesToDifferFrom (juce::Rectangle<int> area, const juce::Image& picture, int pixels)
    {
        return eventually ([&] { return countDifferentPixels (grabEditorArea (area), picture) > pixels; }, 5000);
    }

    /** Types the text with real key presses into whatever has the keyboard focus: lower-case
        letters, digits and blanks. */
    void typeText (const juce::String& text)
    {
        for (auto c : text)
        {
            const auto keysym = c == ' ' ? juce::String ("space") : juce::String::charToString (c);
            input.pressKey (keysym.toRawUTF8(), false);
        }

        pumpMessages (100);
    }

    void saveShot (const juce::String& name) const
    {
        saveScreenshot (input.grabScreen (pluginWindow().screenBounds), "presets-host-" + name + "-" + toString (GetParam()));
    }

    PluginHost host;
    XTestInput input;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioPluginInstance> secondInstance; // a project's second opening
    std::unique_ptr<EditorWindow> window;
};
}

TEST_P (PresetEditorHostTest, NextClickedLoadsTheUserPresetAndTheHostsChunkCarriesItsUidIntoANewInstance)
{
    openEditor (*plugin);
    EXPECT_EQ (storedPresetUid (*plugin), defaultUid);

    // Next: from the default preset to Mine.
    // A click the freshly embedded window lets pass is repeated, as a user would: once Mine is
    // current, Next has nowhere further to go.
    bool moved = false;

    for (int attempt = 0; attempt < 3 && ! moved; ++attempt)
    {
        clickInEditor (nextButtonCentre);
        moved = eventually ([&] { return storedPresetUid (*plugin) == mineUid; }, 3000);
    }

    ASSERT_TRUE (moved) << storedPresetUid (*plugin).toStdString();
    EXPECT_NEAR (drive (*plugin), 0.6f, 1.0e-4f);

    // Next again: Mine is the last preset, nothing moves.
    clickInEditor (nextButtonCentre);
    pumpMessages (300);
    EXPECT_EQ (storedPresetUid (*plugin), mineUid);

    // The project saved and reopened in a new instance: the same preset and values.
    const auto saved = getHostState (*plugin);
    window.reset();
    auto reopened = host.loadPrepared (GetParam(), 48000.0, 512);
    ASSERT_NE (reopened, nullptr);
    setHostState (*reopened, saved);
    pumpMessages (200);
    EXPECT_EQ (storedPresetUid (*reopened), mineUid);
    EXPECT_NEAR (drive (*reopened), 0.6f, 1.0e-4f);

    window.reset();
}

TEST_P (PresetEditorHostTest, SaveAsWithATypedNameWritesTheUserPresetAndANewInstanceOpensOnItUnmodified)
{
    openEditor (*plugin);
    setParameter (*plugin, "Drive", 0.35f);
    pumpMessages (200);

    // The save-as button brings up the name prompt over the dimmed editor.
    const auto undimmed = grabEditorArea (emptyToolbarArea);
    const auto toolbarPixels = undimmed.getWidth() * undimmed.getHeight();
    ASSERT_TRUE (clickUntil (saveAsButtonCentre, [&] {
        return countDifferentPixels (grabEditorArea (emptyToolbarArea), undimmed) > toolbarPixels / 2;
    })) << "no prompt after the save-as button";
    pumpMessages (300);
    saveShot ("save-as-prompt");

    // The user replaces the suggested name with one of their own and presses Ok.
    const juce::String name ("host take 2");
    const auto file = presetFolder().getChildFile ("User/" + name + ".cz_preset");
    clickInEditor (promptNameField);
    input.pressKey ("a", true);
    typeText (name);
    saveShot ("save-as-typed");
    clickInEditor (promptOkButton);
    ASSERT_TRUE (eventually ([&] { return file.existsAsFile(); }, 5000))
        << "no " << file.getFullPathName() << "; User holds: "
        << presetFolder().getChildFile ("User").findChildFiles (juce::File::findFiles, true).size() << " files";

    // The file lies in this HOME's user preset folder, next to Mine and nothing else.
    EXPECT_TRUE (file.isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));
    EXPECT_EQ (presetFolder().getChildFile ("User").findChildFiles (juce::File::findFiles, true).size(), 2);
    const auto saved = juce::XmlDocument::parse (file);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("preset_name"), name);
    EXPECT_EQ (saved->getStringAttribute ("is_user"), "1");
    EXPECT_NEAR (saved->getDoubleAttribute ("drive", -1.0), 0.35, 1.0e-4);
    const auto uid = saved->getStringAttribute ("uid");
    ASSERT_TRUE (uid.isNotEmpty());
    EXPECT_NE (uid, defaultUid);
    EXPECT_NE (uid, mineUid);

    // The host's chunk carries the new preset as the current one.
    EXPECT_TRUE (eventually ([&] { return storedPresetUid (*plugin) == uid; }, 3000)) << storedPresetUid (*plugin).toStdString();
    const auto comboAfterSave = grabSettled (comboArea);
    saveShot ("save-as-saved");

    // The project saved and reopened in a new instance: the same preset, shown as unmodified.
    auto* reopened = reopen (getHostState (*plugin));
    ASSERT_NE (reopened, nullptr);
    EXPECT_EQ (storedPresetUid (*reopened), uid);
    EXPECT_NEAR (drive (*reopened), 0.35f, 1.0e-4f);

    openEditor (*reopened);
    EXPECT_TRUE (comesToLookLike (comboArea, comboAfterSave))
        << "the reopened editor's combo box shows another name or a modified mark";
    saveShot ("save-as-reopened");

    // The comparison sees the modified mark: an edit brings it up.
    setParameter (*reopened, "Drive", 0.7f);
    EXPECT_TRUE (comesToDifferFrom (comboArea, comboAfterSave, 0)) << "an edit does not show in the combo box";
    saveShot ("save-as-reopened-edited");
    EXPECT_EQ (storedPresetUid (*reopened), uid);
}

TEST_P (PresetEditorHostTest, AProjectSavedOnSlotBOpensOnBAndAClickOnAShowsA)
{
    // The user sets A's drive, switches to B with a click and sets B's drive differently; the
    // host saves the project with B active.
    constexpr float aDrive = 0.2f, bDrive = 0.8f;
    setParameter (*plugin, "Drive", aDrive);
    openEditor (*plugin);
    ASSERT_TRUE (clickUntil (bButtonCentre, [&] { return storedABState (*plugin) == 1; })) << "B click not taken";
    setParameter (*plugin, "Drive", bDrive);
    pumpMessages (200);
    ASSERT_EQ (storedABState (*plugin), 1);
    auto* reopened = reopen (getHostState (*plugin));
    ASSERT_NE (reopened, nullptr);
    ASSERT_EQ (storedABState (*reopened), 1);
    ASSERT_NEAR (drive (*reopened), bDrive, 1.0e-4f);

    // At the opening: B is the lit one, the knobs show B's values.
    openEditor (*reopened);
    const auto aButtonArea = juce::Rectangle<int> (26, 26).withCentre (aButtonCentre);
    const auto bButtonArea = juce::Rectangle<int> (26, 26).withCentre (bButtonCentre);
    const auto aAtOpen = grabSettled (aButtonArea), bAtOpen = grabSettled (bButtonArea);
    const auto panelAtOpen = grabSettled (knobPlateArea);
    saveShot ("ab-open-on-b");

    // A real click on A: A's values, and both buttons change their look.
    ASSERT_TRUE (clickUntil (aButtonCentre, [&] { return storedABState (*reopened) == 0; })) << "A click not taken";
    EXPECT_NEAR (drive (*reopened), aDrive, 1.0e-4f);
    EXPECT_TRUE (comesToDifferFrom (aButtonArea, aAtOpen, 20)) << "A does not light up";
    EXPECT_TRUE (comesToDifferFrom (bButtonArea, bAtOpen, 20)) << "B stays lit";
    EXPECT_TRUE (comesToDifferFrom (knobPlateArea, panelAtOpen, 100)) << "the knobs still show B";
    saveShot ("ab-switched-to-a");

    // Back to B: the very picture of the opening, so B was lit and B's values shown then.
    ASSERT_TRUE (clickUntil (bButtonCentre, [&] { return storedABState (*reopened) == 1; })) << "B click not taken";
    EXPECT_NEAR (drive (*reopened), bDrive, 1.0e-4f);
    EXPECT_TRUE (comesToLookLike (aButtonArea, aAtOpen)) << "A looked otherwise at the opening";
    EXPECT_TRUE (comesToLookLike (bButtonArea, bAtOpen)) << "B looked otherwise at the opening";
    EXPECT_TRUE (comesToLookLike (knobPlateArea, panelAtOpen)) << "the knobs showed other values at the opening";
}

TEST_P (PresetEditorHostTest, OpenPresetFolderFromTheMainMenuHandsTheFolderToXdgOpen)
{
    // A stand-in xdg-open, first on PATH, records each argument it is given on a line.
    juce::TemporaryFile folder;
    const auto bin = folder.getFile();
    ASSERT_TRUE (bin.createDirectory());
    const auto record = bin.getChildFile ("opened.txt");
    const auto script = bin.getChildFile ("xdg-open");
    ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + record.getFullPathName() + "'\n", false,
                                         false, "\n"));
    ASSERT_TRUE (script.setExecutePermission (true));

    struct PathPrepended
    {
        explicit PathPrepended (const juce::File& folder) : previous (juce::SystemStats::getEnvironmentVariable ("PATH", {}))
        {
            setenv ("PATH", (folder.getFullPathName() + ":" + previous).toRawUTF8(), 1);
        }
        ~PathPrepended() { setenv ("PATH", previous.toRawUTF8(), 1); }
        const juce::String previous;
    } path (bin);

    const juce::ScopeGuard removeBin { [&bin] { bin.deleteRecursively(); } };

    // The menu is all the way out when its right edge is at 250: the strip just inside it is
    // the empty menu below the rows, all of one colour, that of its left edge; the spectrum's
    // grid lines cross the strip while the menu is still on its way.
    const auto menuIsOut = [this] {
        const auto strip = grabEditorArea ({ 0, 300, 250, 400 });
        const auto menuColour = strip.getPixelAt (2, 0);

        for (int y = 0; y < strip.getHeight(); ++y)
            for (int x = strip.getWidth() - 8; x < strip.getWidth(); ++x)
                if (! isCloseTo (strip.getPixelAt (x, y), menuColour))
                    return false;

        return true;
    };

    openEditor (*plugin);
    const auto closedMenu = grabSettled (mainMenuArea);
    const auto started = [&] { return record.existsAsFile() && record.loadFileAsString().isNotEmpty(); };

    // Clicked again only where that is safe, as a user would: the menu button while the menu
    // is all the way in, the row while the menu is still all the way out.
    for (int attempt = 0; attempt < 3 && ! started(); ++attempt)
    {
        if (countDifferentPixels (grabEditorArea (mainMenuArea), closedMenu) == 0)
            clickInEditor (mainMenuButtonCentre);

        // Its rows take clicks once it has slid all the way out and the slide has ended.
        if (! eventually (menuIsOut, 5000))
            continue;

        pumpMessages (300);
        saveShot ("main-menu");
        // The pointer stays on the row until the menu reacts, as a user's hand would.
        input.click (pluginWindow().screenBounds.getPosition() + openPresetFolderRow);
        eventually ([&] { return started() || ! menuIsOut(); }, 5000);
        leaveEditor();
        eventually (started, 5000);
    }

    ASSERT_TRUE (started()) << "xdg-open was not started";
    pumpMessages (300);
    juce::StringArray arguments;
    arguments.addLines (record.loadFileAsString().trimEnd());
    ASSERT_EQ (arguments.size(), 1) << arguments.joinIntoString (" | ");
    EXPECT_EQ (arguments[0], presetFolder().getFullPathName());
    EXPECT_TRUE (presetFolder().isDirectory());
}

TEST_P (PresetEditorHostTest, ACopiedUserPresetIsAPresetOfItsOwnAndTheOriginalStaysByteForByte)
{
    // A file manager's copy keeps the uid inside the file. The original sorts first in the
    // folder, so it keeps the uid, and the copy is listed under a uid of its own.
    const auto original = presetFolder().getChildFile ("User/Mine.cz_preset");
    const auto copy = presetFolder().getChildFile ("User/Mine_copy.cz_preset");
    ASSERT_TRUE (original.copyFileTo (copy));
    juce::MemoryBlock originalBytes;
    ASSERT_TRUE (original.loadFileAsData (originalBytes));

    openEditor (*plugin);

    // Next twice: the default, then Mine, then its copy; the pair no longer stops the stepping.
    ASSERT_TRUE (clickUntil (nextButtonCentre, [&] { return storedPresetUid (*plugin) == mineUid; }));
    ASSERT_TRUE (clickUntil (nextButtonCentre, [&] { return storedPresetUid (*plugin) != mineUid; }))
        << storedPresetUid (*plugin).toStdString();
    const auto copyUid = storedPresetUid (*plugin);
    EXPECT_NE (copyUid, defaultUid);
    EXPECT_NEAR (drive (*plugin), 0.6f, 1.0e-4f);

    // Edited with the mouse (an undoable step, which Save needs) and saved: the copy's own
    // file takes the edit, and the original keeps its bytes.
    juce::MemoryBlock copyBytes;
    ASSERT_TRUE (copy.loadFileAsData (copyBytes));
    const auto origin = pluginWindow().screenBounds.getPosition();
    input.drag (origin + driveKnobCentre, origin + driveKnobCentre.translated (0, -50));
    pumpMessages (100);
    leaveEditor();
    ASSERT_TRUE (eventually ([&] { return drive (*plugin) > 0.65f; }, 5000)) << drive (*plugin);
    const auto edited = drive (*plugin);
    ASSERT_TRUE (clickUntil (saveButtonCentre, [&] {
        juce::MemoryBlock now;
        return copy.loadFileAsData (now) && now != copyBytes;
    })) << "Save did not write the copy";
    const auto savedCopy = juce::XmlDocument::parse (copy);
    ASSERT_NE (savedCopy, nullptr);
    EXPECT_NEAR (savedCopy->getDoubleAttribute ("drive", -1.0), edited, 1.0e-4);

    juce::MemoryBlock afterSave;
    ASSERT_TRUE (original.loadFileAsData (afterSave));
    EXPECT_TRUE (afterSave == originalBytes) << "the original preset file was written";
    EXPECT_FALSE (copyUid == mineUid);
    EXPECT_EQ (storedPresetUid (*plugin), copyUid);
}

TEST_P (PresetEditorHostTest, SyncAndTheABButtonsFollowHostAutomationRestoredStatesAndPresetLoads)
{
    // None of these changes is an undoable step, so the toolbar hears of them from the
    // processor alone. Sync is lit while the two slots differ.
    openEditor (*plugin);
    const auto syncArea = juce::Rectangle<int> (26, 26).withCentre (syncButtonCentre);
    const auto bButtonArea = juce::Rectangle<int> (26, 26).withCentre (bButtonCentre);
    const auto syncOff = grabSettled (syncArea);
    const auto bOff = grabSettled (bButtonArea);
    const auto equalSlots = getHostState (*plugin);
    const auto defaultDrive = drive (*plugin);

    // Host automation writes the active slot: away from B's value and back to it.
    setParameter (*plugin, "Drive", 0.8f);
    EXPECT_TRUE (comesToDifferFrom (syncArea, syncOff, 20)) << "automation: Sync not offered";
    const auto differentSlots = getHostState (*plugin);
    setParameter (*plugin, "Drive", defaultDrive);
    EXPECT_TRUE (comesToLookLike (syncArea, syncOff)) << "automation back to B's value: Sync still offered";

    // Restored states whose parameters move as well.
    setHostState (*plugin, differentSlots);
    EXPECT_TRUE (comesToDifferFrom (syncArea, syncOff, 20)) << "restore of differing slots: Sync not offered";
    setHostState (*plugin, equalSlots);
    EXPECT_TRUE (comesToLookLike (syncArea, syncOff)) << "restore of equal slots: Sync still offered";

    // Restored states that change only the slots: no parameter moves, so no parameter's change
    // can be what tells the toolbar.
    setHostState (*plugin, differentSlots);
    ASSERT_TRUE (comesToDifferFrom (syncArea, syncOff, 20));
    ASSERT_TRUE (clickUntil (syncButtonCentre, [&] { return countDifferentPixels (grabEditorArea (syncArea), syncOff) == 0; }))
        << "Sync click not taken";
    const auto synced = getHostState (*plugin);
    setHostState (*plugin, differentSlots);
    EXPECT_NEAR (drive (*plugin), 0.8f, 1.0e-4f);
    EXPECT_TRUE (comesToDifferFrom (syncArea, syncOff, 20)) << "restore changing slot B alone: Sync not offered";
    setHostState (*plugin, synced);
    EXPECT_TRUE (comesToLookLike (syncArea, syncOff)) << "restore making the slots equal: Sync still offered";

    // The same for the active slot: B holds A's values, so switching moves no parameter either.
    ASSERT_TRUE (clickUntil (bButtonCentre, [&] { return storedABState (*plugin) == 1; })) << "B click not taken";
    const auto bLit = grabSettled (bButtonArea);
    const auto onB = getHostState (*plugin);
    setHostState (*plugin, synced);
    EXPECT_TRUE (comesToLookLike (bButtonArea, bOff)) << "restore on slot A: B still lit";
    setHostState (*plugin, onB);
    EXPECT_TRUE (comesToLookLike (bButtonArea, bLit)) << "restore on slot B: B not lit";

    // A loaded preset writes the active slot: Mine's drive differs from the default's.
    setHostState (*plugin, equalSlots);
    ASSERT_TRUE (comesToLookLike (syncArea, syncOff));
    ASSERT_TRUE (clickUntil (nextButtonCentre, [&] { return storedPresetUid (*plugin) == mineUid; }));
    EXPECT_TRUE (comesToDifferFrom (syncArea, syncOff, 20)) << "preset load: Sync not offered";
    saveShot ("sync-after-preset-load");
}

INSTANTIATE_TEST_SUITE_P (Formats, PresetEditorHostTest, testing::Values (PluginFormat::vst3, PluginFormat::vst2),
                          formatTestName);

#else

TEST (PresetEditorHostTest, RealInputThroughTheBuiltPlugins)
{
    GTEST_SKIP() << "the real pointer and key input goes through the X server's XTest extension, which a "
                    "Windows program cannot reach, not even under Wine's X11 driver";
}

#endif
