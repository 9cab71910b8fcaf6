#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cmn
{

/** The update check's short message inside the editor: a question-mark disc, the text and
    "Ok", shown in a full-client dialog titled "Latest Version Checker". */
class VersionIsAppOfDateDialog : public juce::Component
{
public:
    VersionIsAppOfDateDialog (juce::Component* parent, const juce::String& text);
    ~VersionIsAppOfDateDialog() override;

    /** Shows text over parent; nothing without a parent. */
    static void showDialog (juce::Component* parent, const juce::String& text);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Where paint puts the disc and the text (for the layout's tests). */
    juce::Rectangle<int> getIconArea() const;
    juce::Rectangle<int> getTextArea() const;

    juce::Component::SafePointer<juce::Component> parentComponent;
    juce::String messageText;
    juce::TextButton okButton { "Ok" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionIsAppOfDateDialog)
};

} // namespace cmn
