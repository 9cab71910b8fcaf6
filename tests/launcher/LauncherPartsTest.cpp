// The launcher's pieces in-process: the product title from a file name, the sibling and its
// command line, and the alert's layout against the one JUCE's LookAndFeel_V2 makes.
#include <gtest/gtest.h>

#include "apps/launcher/AppLookAndFeel.h"
#include "apps/launcher/LauncherBuild.h"

using namespace launcher;

namespace
{
/** With COPPERHAZE_SCREENSHOT_DIR set, the alert as drawn, to look at. */
void saveScreenshot (juce::AlertWindow& alert, juce::LookAndFeel& lookAndFeel)
{
    // Without the variable nothing is drawn or written, so an ordinary test run leaves no files
    // behind.
    const auto folder = juce::SystemStats::getEnvironmentVariable ("COPPERHAZE_SCREENSHOT_DIR", {});
    if (folder.isEmpty())
        return;

    // The snapshot is painted with the look-and-feel the alert finds at that moment, which would
    // otherwise be JUCE's default one. It is taken off again so that the alert keeps no link to
    // it.
    alert.setLookAndFeel (&lookAndFeel);
    const auto image = alert.createComponentSnapshot (alert.getLocalBounds(), true, 1.0f);
    alert.setLookAndFeel (nullptr);

    // Picks an unused name, so the alerts of several cases are kept side by side instead of
    // replacing each other.
    const auto file = juce::File (folder).getNonexistentChildFile ("verkano_launcher_alert", ".png");
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

// Picks the buttons out of the alert's children in child order, so the lists of two alerts built
// with the same buttons can be compared index by index.
std::vector<juce::Rectangle<int>> buttonBounds (juce::AlertWindow& alert)
{
    std::vector<juce::Rectangle<int>> bounds;
    for (auto* child : alert.getChildren())
        if (dynamic_cast<juce::TextButton*> (child) != nullptr)
            bounds.push_back (child->getBounds());
    return bounds;
}
}

TEST (LauncherParts, productTitleFromTheFileName)
{
    // The cases fix these rules: only the .exe ending is dropped, so ".v2" stays; dashes and
    // underscores become blanks; platform marks go in either case; a leading "vk" is replaced by
    // the full name, while a full name already there is kept as written, not doubled.
    const std::pair<const char*, const char*> cases[] = {
        { "Verkano Launcher.exe", "Verkano Launcher" },
        { "Verkano Launcher", "Verkano Launcher" },
        { "Copperhaze-Win-x64.exe", "Verkano Copperhaze" },
        { "copperhaze_WIN_X32.exe", "Verkano copperhaze" },
        { "Verkano_Copperhaze_64.exe", "Verkano Copperhaze" },
        { "vk_copperhaze_32.exe", "Verkano copperhaze" },
        { "VK-Tube-Amp.exe", "Verkano Tube Amp" },
        { "verkano-copperhaze.exe", "verkano copperhaze" },
        { "Twin Copperhaze.exe", "Verkano T Copperhaze" }, // "win" goes wherever it stands
        { "Copperhaze.v2.exe", "Verkano Copperhaze.v2" },
        { "  Copperhaze  .exe", "Verkano Copperhaze" },
        { "Win64.exe", "Verkano " }, // trimmed before the name is put in front
    };

    for (const auto& [name, title] : cases)
        EXPECT_EQ (makeProductTitleFor (name), title) << name;
}

TEST (LauncherParts, siblingAndCommandLine)
{
    // The folder need not exist, as only paths are worked out here.
    const juce::File folder ("/opt/Verkano Apps");
    const auto& launcherBuild = LauncherBuild::launcher();
    const auto& installerBuild = LauncherBuild::installer();

    // The program's extension is replaced by the build's own, and a program without one gets it
    // added, so both spellings lead to the same sibling.
    EXPECT_EQ (siblingFileFor (folder.getChildFile ("Verkano Launcher.exe"), launcherBuild).getFullPathName(),
               "/opt/Verkano Apps/Verkano Launcher.dll");
    EXPECT_EQ (siblingFileFor (folder.getChildFile ("Verkano Launcher"), launcherBuild).getFullPathName(),
               "/opt/Verkano Apps/Verkano Launcher.dll");
    EXPECT_EQ (siblingFileFor (folder.getChildFile ("Setup.exe"), installerBuild).getFullPathName(),
               "/opt/Verkano Apps/Setup.data");

    const auto sibling = folder.getChildFile ("Verkano Launcher.dll");
    // The sibling's path is always quoted because it may have blanks. Trailing blanks of the
    // arguments are dropped and leading ones kept: "  -x" follows the path after three blanks, one
    // as separator and two of its own. Blank arguments leave the path alone, with nothing after
    // it.
    const std::pair<const char*, const char*> cases[] = {
        { "", "\"/opt/Verkano Apps/Verkano Launcher.dll\"" },
        { "   ", "\"/opt/Verkano Apps/Verkano Launcher.dll\"" },
        { "a \"b c\"  ", "\"/opt/Verkano Apps/Verkano Launcher.dll\" a \"b c\"" },
        { "  -x", "\"/opt/Verkano Apps/Verkano Launcher.dll\"   -x" },
    };

    for (const auto& [arguments, commandLine] : cases)
        EXPECT_EQ (makeCommandLine (sibling, arguments), commandLine) << arguments;

    EXPECT_EQ (launcherBuild.applicationName, "Verkano Launcher");
    EXPECT_EQ (installerBuild.applicationName, "Verkano Windows Installer");
    EXPECT_EQ (launcherBuild.version, "1.0.0");
    EXPECT_EQ (installerBuild.version, "1.0.0");
    EXPECT_EQ (installerBuild.messageTitle(), "Verkano Windows Installer");
}

TEST (LauncherParts, alertHasAMarginAndLowerButtons)
{
    // The stock look-and-feel builds the same alert beside ours, so the test states only the
    // differences and does not depend on font sizes.
    AppLookAndFeel ours;
    juce::LookAndFeel_V2 reference;

    struct Case
    {
        juce::String message;
        juce::MessageBoxIconType icon;
        int buttons;
    };

    const Case cases[] = {
        { "Unable to run software: a file Verkano Launcher.dll not found.\r\nPlease reinstall the software to correct the problem.",
          juce::MessageBoxIconType::WarningIcon, 1 },
        { "Short.", juce::MessageBoxIconType::InfoIcon, 2 },
        { "Three buttons", juce::MessageBoxIconType::NoIcon, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        std::unique_ptr<juce::AlertWindow> mine (ours.createAlertWindow ("Verkano Launcher", c.message, "OK", "Cancel", "Other",
                                                                         c.icon, c.buttons, nullptr));
        std::unique_ptr<juce::AlertWindow> theirs (reference.createAlertWindow ("Verkano Launcher", c.message, "OK", "Cancel",
                                                                                "Other", c.icon, c.buttons, nullptr));

        // A margin of 25 on each side makes the window 50 wider and 50 higher around the same
        // centre.
        EXPECT_EQ (mine->getBounds(), theirs->getBounds().expanded (25));
        const auto moved = buttonBounds (*mine);
        const auto original = buttonBounds (*theirs);
        // Both counts must be right before the loop below, which uses one index for both lists.
        ASSERT_EQ (moved.size(), (size_t) c.buttons);
        ASSERT_EQ (original.size(), (size_t) c.buttons);

        // Button bounds are relative to the window, whose corner moved up and left by 25. Of the
        // shift by (25, 40), 25 each way only makes up for that, so on the screen the buttons keep
        // their x and sit 15 lower.
        for (size_t i = 0; i < moved.size(); ++i)
            EXPECT_EQ (moved[i], original[i].translated (25, 40)) << i;

        saveScreenshot (*mine, ours); // last: a new look-and-feel lays the alert out again
    }
}

TEST (LauncherParts, alertIconIsCutOutOfItsShape)
{
    const int s = 90;
    const auto warning = AppLookAndFeel::createIconPath (juce::MessageBoxIconType::WarningIcon, s);
    const auto info = AppLookAndFeel::createIconPath (juce::MessageBoxIconType::InfoIcon, s);
    // With s at 90 the rectangle starts at (15, 60) and ends at (105, 150), with its centre at
    // (60, 105). The points tested below are measured from it.
    const juce::Rectangle<float> area ((float) (s / 6), (float) (2 * s / 3), (float) s, (float) s);

    // Both fill their rectangle; the glyph's middle is a hole (even-odd), the shape around it not.
    EXPECT_TRUE (area.expanded (1.0f).contains (warning.getBounds()));
    EXPECT_TRUE (area.expanded (1.0f).contains (info.getBounds()));
    EXPECT_FALSE (warning.isUsingNonZeroWinding());
    // This is the point (37.5, 146), left of the centre and just above the bottom edge, well away
    // from the glyph.
    EXPECT_TRUE (warning.contains (area.getCentreX() - s * 0.25f, area.getBottom() - 4.0f)); // triangle's base
    EXPECT_FALSE (warning.contains (area.getX() + 3.0f, area.getY() + 3.0f));                // outside, top left
    // The point (23, 105), just inside the left edge at half height, must be filled.
    EXPECT_TRUE (info.contains (area.getX() + 8.0f, area.getCentreY()));
}
