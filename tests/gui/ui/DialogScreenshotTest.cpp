// Renders a message box dialog over a window with the frame's look-and-feel; with
// COPPERHAZE_SCREENSHOT_DIR set, the picture is saved there for a person to look at.
#include <gtest/gtest.h>

#include "cmn/ui/FullClientDialog.h"
#include "cmn/ui/IconButtons.h"
#include "cmn/ui/PluginLookAndFeel.h"
#include "cmn/ui/ResourceIds.h"
#include "tests/gui/ui/GuiTestSupport.h"

using copperhaze::test::dispatchPendingMessages;
using copperhaze::test::PlainWindow;
using copperhaze::test::pumpUntil;
using Dialog = cmn::FullClientDialog;

namespace
{
/** A stand-in editor face: toolbar strip, a few icon buttons and some text. */
class EditorFace : public PlainWindow
{
public:
    EditorFace() : PlainWindow (cmn::PluginLookAndFeel::getInstance()->backgroundColour, 900, 600)
    {
        int x = 8;
        using namespace cmn::ResId;

        // Buttons are 26 wide at a step of 32, which leaves 6 between them: the first starts at x
        // = 8, the eighth at 232, ending at 258. The strip to the right of that stays bare.
        for (int id : { menuIcon, chevronLeftIcon, chevronRightIcon, saveIcon, saveAsIcon, undoIcon, redoIcon, deleteIcon })
        {
            // The array takes over the released pointer, while addAndMakeVisible only makes the
            // button a child and does not own it.
            auto& b = *icons.add (cmn::createIconButton (id, 1.0f).release());
            addAndMakeVisible (b);
            b.setBounds (x, 2, 26, 26);
            x += 32;
        }
    }

    void paint (juce::Graphics& g) override
    {
        auto& lf = *cmn::PluginLookAndFeel::getInstance();
        g.fillAll (lf.backgroundColour);
        g.setColour (lf.toolbarColour);
        g.fillRect (0, 0, getWidth(), 30);
        g.setColour (lf.panelColour);
        // At 900 x 600 this covers (20, 60) to (880, 580), a margin of 20 at the sides and bottom.
        g.fillRect (20, 60, getWidth() - 40, getHeight() - 80);
        g.setColour (lf.textColour);
        g.setFont (lf.boldFont.withHeight (28.0f));
        g.drawText ("Copperhaze", 40, 80, 400, 40, juce::Justification::centredLeft);
    }

    juce::OwnedArray<juce::DrawableButton> icons;
};
}

TEST (DialogScreenshot, messageBoxOverAnEditor)
{
    cmn::PluginLookAndFeel::makeDefault();
    {
        // The inner scope destroys the face and its buttons before the default look-and-feel is
        // reset below.
        EditorFace face;

        auto* box = new Dialog::MessageBox ("The preset \"Warm Bus\" has changes. Do you want to save them before "
                                            "loading another preset?",
                                            juce::MessageBoxIconType::QuestionIcon);
        box->addButton ("Save", 1);
        box->addButton ("Cancel", 0);
        juce::Component::SafePointer<Dialog> dialog = Dialog::show (&face, "Verkano-CopperhazeEx", box, Dialog::Options::forMessageBox());
        ASSERT_NE (dialog, nullptr);
        pumpUntil ([] { return true; });

        // The snapshot paints the face together with its children, so the dialog is in the picture
        // without reading the screen.
        const auto picture = face.createComponentSnapshot (face.getLocalBounds());

        // The toolbar strip outside the panel is dimmed by the overlay.
        const auto toolbar = cmn::PluginLookAndFeel::getInstance()->toolbarColour;
        // (850, 15) lies inside the 30-high strip and far right of the last icon, so without an
        // overlay it would be exactly the toolbar colour.
        EXPECT_NE (picture.getPixelAt (850, 15), toolbar);
        EXPECT_GT (picture.getPixelAt (850, 15).getRed(), toolbar.getRed());

        // With the variable unset the folder is empty: the pixel checks above still run, but
        // nothing is written.
        if (auto folder = juce::SystemStats::getEnvironmentVariable ("COPPERHAZE_SCREENSHOT_DIR", {}); folder.isNotEmpty())
        {
            juce::File file (juce::File (folder).getChildFile ("copperhaze_dialog.png"));
            // FileOutputStream appends to an existing file, so an older picture would otherwise
            // stay in front of the new one.
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
        }

        Dialog::deleteDialogsOf (face);
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    dispatchPendingMessages();
}
