#pragma once

#include "cmn/core/PresetTree.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace cmn
{

/** Reads a preset folder into a PresetTree on a background thread and hands the tree to the
    message thread, so that an editor opens at once however many presets the folder holds.

    One scan runs at a time per object: starting another stops the one running, and its result
    is dropped; so is a result that arrives after cancel or after the object is gone. The
    threads are shared by every object in the process and stop with the last one, which waits
    only for a scan that was told to stop (it stops between two files). Message thread only,
    except for the scan itself. */
class PresetBackgroundScan
{
public:
    using Callback = std::function<void (PresetTree)>;

    PresetBackgroundScan();
    ~PresetBackgroundScan();

    /** Scans the folder below a copy of the default state (PresetFolderScan::scanTree); onDone
        gets the tree on the message thread. */
    void start (const juce::XmlElement& defaultState, const juce::File& folder, const juce::String& extension,
                Callback onDone);

    /** Stops the running scan; its result is dropped. */
    void cancel();

    /** Whether a scan was started and its tree has not been handed over yet. */
    bool isRunning() const noexcept { return running != nullptr; }

private:
    struct Run;
    class Job;
    struct Threads;

    void finish (const std::shared_ptr<Run>& run, PresetTree& tree);

    std::shared_ptr<Run> running;
    juce::SharedResourcePointer<Threads> threads;

    JUCE_DECLARE_NON_COPYABLE (PresetBackgroundScan)
};

} // namespace cmn
