#include "cmn/core/PresetBackgroundScan.h"
#include "cmn/core/PresetFolderScan.h"

#include <atomic>

namespace cmn
{

/** One scan, shared by its owner and its job: the stop flag, and what to call with the tree. */
struct PresetBackgroundScan::Run
{
    std::atomic<bool> stopped { false };
    PresetBackgroundScan* owner = nullptr; // valid while not stopped (message thread)
    Callback onDone;
};

/** Two threads: a second editor opening meanwhile need not wait for the first one's scan. */
struct PresetBackgroundScan::Threads
{
    juce::ThreadPool pool { 2, 0, juce::Thread::Priority::low };
};

class PresetBackgroundScan::Job : public juce::ThreadPoolJob
{
public:
    Job (std::shared_ptr<Run> runToDo, const juce::XmlElement& defaultStateToCopy, const juce::File& folderToScan,
         const juce::String& extensionToList)
        : juce::ThreadPoolJob ("Preset scan"),
          run (std::move (runToDo)),
          defaultState (defaultStateToCopy),
          folder (folderToScan),
          extension (extensionToList)
    {
    }

    JobStatus runJob() override
    {
        if (run->stopped.load())
            return jobHasFinished;

        auto tree = std::make_shared<PresetTree>();
        tree->reset (defaultState);

        PresetFolderScan scan (*tree, extension);
        scan.setStopFlag (&run->stopped);
        scan.scanFolder (tree->getRoot(), folder);

        if (run->stopped.load())
            return jobHasFinished;

        // The owner is checked on the message thread, where it is destroyed, so a tree that
        // arrives after it is gone (or after another start) is simply dropped.
        juce::MessageManager::callAsync ([r = run, tree] {
            if (! r->stopped.load() && r->owner != nullptr)
                r->owner->finish (r, *tree);
        });

        return jobHasFinished;
    }

private:
    std::shared_ptr<Run> run;
    juce::XmlElement defaultState;
    juce::File folder;
    juce::String extension;
};

PresetBackgroundScan::PresetBackgroundScan() = default;

PresetBackgroundScan::~PresetBackgroundScan()
{
    cancel();
}

void PresetBackgroundScan::start (const juce::XmlElement& defaultState, const juce::File& folder,
                                  const juce::String& extension, Callback onDone)
{
    cancel();

    running = std::make_shared<Run>();
    running->owner = this;
    running->onDone = std::move (onDone);
    threads->pool.addJob (new Job (running, defaultState, folder, extension), true);
}

void PresetBackgroundScan::cancel()
{
    if (running == nullptr)
        return;

    running->stopped = true;
    running->owner = nullptr;
    running = nullptr;
}

void PresetBackgroundScan::finish (const std::shared_ptr<Run>& run, PresetTree& tree)
{
    if (run != running)
        return;

    // Handed over before the call, so that the callback may start the next scan.
    auto onDone = std::move (run->onDone);
    run->owner = nullptr;
    running = nullptr;

    if (onDone)
        onDone (std::move (tree));
}

} // namespace cmn
