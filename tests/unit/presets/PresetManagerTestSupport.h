#pragma once

#include "tests/unit/presets/PresetTestSupport.h"
#include "cmn/ui/FullClientDialog.h"
#include "cmn/ui/PluginPresetCombo.h"

#include <set>

namespace copperhaze::test
{

/** A plain editor for the combo box to live in: the manager finds it as its editor, and the
    message boxes open over it. */
class BareEditor : public juce::AudioProcessorEditor
{
public:
    explicit BareEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (900, 600); }
    ~BareEditor() override { cmn::FullClientDialog::deleteDialogsOf (*this); }
    void paint (juce::Graphics&) override {}
};

/** A manager whose preset folder a test may point elsewhere. */
class MovablePresetManager : public cmn::PluginPresetManager
{
public:
    using cmn::PluginPresetManager::PluginPresetManager;
    void setPresetFolder (const juce::File& f)
    {
        presetFolder = f;
        refresh();
        waitForPresetList (*this);
    }
};

/** The preset folder fixture with a combo box inside an editor and helpers to read what the
    manager made. */
class PresetManagerFixture : public PresetFolderFixture
{
protected:
    void TearDown() override
    {
        manager.reset();
        runPendingMessages();
    }

    /** A manager over the folder as it is now, with the combo box in the editor. */
    cmn::PluginPresetManager& makeManager (bool withCombo = true)
    {
        manager.reset();
        combo = std::make_unique<cmn::PluginPresetCombo> (&editor);
        editor.addAndMakeVisible (*combo);
        manager = std::make_unique<cmn::PluginPresetManager> (processor, withCombo ? combo.get() : nullptr);
        waitForPresetList (*manager);
        runPendingMessages();
        return *manager;
    }

    /** A file as this system writes a preset: root tag, the given attributes. */
    juce::File writeNamedPreset (const juce::String& relativePath, const juce::String& name,
                                 const juce::String& extra = "drive=\"0.25\"")
    {
        return writePreset (relativePath, extra + " preset_name=\"" + name + "\"");
    }

    /** Where listHome looks: the home folder; under Wine the documents folder, as the Wine
        profile links back into the Unix home and a walk through it would never end. */
    static juce::File watchedRoot()
    {
#if JUCE_WINDOWS
        return cmn::getDefaultPresetFolder().getParentDirectory().getParentDirectory().getParentDirectory();
#else
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
#endif
    }

    /** Every file and folder under the watched root, as paths relative to it; links are listed,
        not followed. */
    static std::set<juce::String> listHome()
    {
        const auto root = watchedRoot();
        std::set<juce::String> entries;

        for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories,
                                                                juce::File::FollowSymlinks::no))
            entries.insert (entry.getFile().getRelativePathFrom (root).replaceCharacter ('\\', '/') + (entry.isDirectory() ? "/" : ""));

        return entries;
    }

    static std::set<juce::String> added (const std::set<juce::String>& before, const std::set<juce::String>& after)
    {
        std::set<juce::String> result;

        for (const auto& entry : after)
            if (before.count (entry) == 0)
                result.insert (entry);

        return result;
    }

    /** The preset folder's path relative to the watched root, with a trailing "/". */
    juce::String presetFolderInHome() const
    {
        return folder.getRelativePathFrom (watchedRoot()).replaceCharacter ('\\', '/') + "/";
    }

    /** The message box a failure opened over the editor: "title|text", or empty. */
    juce::String shownMessage() const
    {
        for (auto* child : editor.getChildren())
            if (auto* dialog = dynamic_cast<cmn::FullClientDialog*> (child))
                if (auto* box = dynamic_cast<cmn::FullClientDialog::MessageBox*> (dialog->getContent()))
                    return dialog->getName() + "|" + box->getText();

        return {};
    }

    float value (const char* id) const
    {
        return processor.parameters.getParameter (id)->getValue();
    }

    void setValue (const char* id, float newValue)
    {
        processor.parameters.getParameter (id)->setValueNotifyingHost (newValue);
    }

    /** The combo box's own list: items as "text=id", headings as "[text]". */
    juce::StringArray comboList() const
    {
        juce::StringArray list;

        for (juce::PopupMenu::MenuItemIterator it (*combo->getRootMenu()); it.next();)
        {
            const auto& item = it.getItem();
            list.add (item.isSectionHeader ? "[" + item.text + "]" : item.text + "=" + juce::String (item.itemID));
        }

        return list;
    }

    /** The nested menu as text: "text=id", "---", "name>{...}" for sub-menus. */
    static juce::String describeMenu (const juce::PopupMenu& menu)
    {
        juce::StringArray parts;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSeparator)
                parts.add ("---");
            else if (item.subMenu != nullptr)
                parts.add (item.text + ">{" + describeMenu (*item.subMenu) + "}");
            else
                parts.add (item.text + "=" + juce::String (item.itemID) + (item.isEnabled ? "" : "(disabled)") + (item.isTicked ? "(ticked)" : ""));
        }

        return parts.joinIntoString (", ");
    }

    cmn::PluginPresetManager::PresetInfo presetAt (const juce::File& file)
    {
        cmn::PluginPresetManager::PresetInfo info;
        EXPECT_TRUE (manager->findPresetByFile (file, info)) << file.getFullPathName();
        return info;
    }

    BareEditor editor { processor };
    std::unique_ptr<cmn::PluginPresetCombo> combo;
    std::unique_ptr<cmn::PluginPresetManager> manager;
};

} // namespace copperhaze::test
