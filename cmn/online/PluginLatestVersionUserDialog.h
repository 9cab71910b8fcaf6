#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{
class PluginLatestVersionChecker;

/** The offer of a newer version: a window of its own with the release notes, whose OK opens
    the download page. It keeps its own copy of the checked address, so it never reads the
    checker again; the editor deletes the window before the checker. */
class PluginLatestVersionUserDialog : public juce::Component,
                                      public juce::Button::Listener
{
public:
    PluginLatestVersionUserDialog (const PluginLatestVersionChecker& checker, const juce::String& displayName,
                                   const juce::String& releaseNotes);
    ~PluginLatestVersionUserDialog() override;

    /** Opens the window and returns at once; the window owns the content and deletes itself
        when answered. */
    static juce::DialogWindow* showDialog (const PluginLatestVersionChecker& checker, const juce::String& displayName,
                                           const juce::String& releaseNotes);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** The download page OK opens, copied from the checker when the window was built. */
    const juce::String downloadUrl;
    const bool showOverwrite = false;
    juce::Label contentLabel { "Content Label" };
    juce::Label changeLogLabel { "Change Log Label" };
    std::unique_ptr<juce::Label> overwriteLabel, overwritePathLabel;
    juce::TextButton okButton { "OK Button" }, cancelButton { "Cancel Button" };
    juce::TextEditor changeLog { "Change Log" };
    std::unique_ptr<juce::TextButton> overwriteButton;
    std::unique_ptr<juce::Drawable> icon;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginLatestVersionUserDialog)
};

} // namespace cmn
