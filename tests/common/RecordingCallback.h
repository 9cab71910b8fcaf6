#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace copperhaze::test
{

/** A modal callback that records each result it is given, and its own deletion. */
struct RecordingCallback : juce::ModalComponentManager::Callback
{
    RecordingCallback (std::vector<int>& resultsOut, bool& deletedOut);
    ~RecordingCallback() override;

    void modalStateFinished (int result) override;

    std::vector<int>& results;
    bool& deleted;
};

} // namespace copperhaze::test
