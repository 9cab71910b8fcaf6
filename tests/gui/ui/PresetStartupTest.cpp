// The processor's first update fills a preset folder it had to create; an editor opened before
// that update lists what was put there.
#include "cmn/ui/PluginPresetManager.h"
#include "cmn/core/PresetFiles.h"
#include "tests/gui/ui/EditorTestSupport.h"
#include "tests/common/PresetListWait.h"

using namespace copperhaze::test;

namespace
{
/** Puts one factory preset into the folder it is handed, as an effect does. */
class FillingProcessor : public FrameTestProcessor
{
public:
    FillingProcessor() { finishConstruction(); }
    ~FillingProcessor() override { prepareForDestruction(); }

    void initPresetFolder (const juce::File& folder) override
    {
        ++folderInits;
        folder.getChildFile ("Factory").createDirectory();
        folder.getChildFile ("Factory/Warm.cz_preset").replaceWithText ("<X drive=\"0.5\" preset_name=\"Warm\"/>");
    }

    int folderInits = 0;
};
}

TEST (PresetStartup, TheFirstUpdateRefreshesAnEditorOpenedBeforeIt)
{
    const auto folder = cmn::getDefaultPresetFolder();
    ASSERT_TRUE (folder.deleteRecursively());

    FillingProcessor processor;
    ASSERT_TRUE (folder.isDirectory());

    // Opened before any message ran: the folder is still empty.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto* frame = dynamic_cast<cmn::PluginEditor*> (editor.get());
    ASSERT_NE (frame, nullptr);
    ASSERT_NE (frame->presetManager, nullptr);
    EXPECT_EQ (frame->presetManager->getItemCount(), 1);

    EXPECT_TRUE (pumpUntil ([&] { return processor.folderInits > 0; }, 5000));
    EXPECT_EQ (processor.folderInits, 1);
    waitForPresetList (*frame->presetManager);
    EXPECT_EQ (frame->presetManager->getItemCount(), 2);
    EXPECT_TRUE (frame->presetManager->presetNameExists ("Warm"));

    processor.editorBeingDeleted (editor.get());
    editor.reset();
}
