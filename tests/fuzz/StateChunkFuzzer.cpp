// Hands arbitrary bytes to setStateInformation, as a host restoring a damaged or foreign
// project would, then saves, restores and switches the A/B slots it brought in.
#include "tests/fuzz/FuzzSupport.h"

using namespace copperhaze::fuzz;

namespace
{
FuzzProcessor* processor = nullptr;

juce::MemoryBlock save()
{
    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);
    return chunk;
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    setUpFuzzEnvironment();
    processor = new FuzzProcessor(); // one processor for the whole run, as in a host session
    runPendingMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Each input starts from an empty undo history, so that a finding reproduces from its file
    // alone, and the history does not grow from one input to the next (libFuzzer runs an input
    // that leaves more allocations than it frees a second time, to look for leaks).
    processor->getUndoManager().clearUndoHistory();
    processor->setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));
    requireSaneParameters (*processor);

    // Whatever was taken in saves to a chunk that restores to the very same bytes.
    const auto first = save();
    processor->setStateInformation (first.getData(), (int) first.getSize());
    require (save() == first);

    // The slots that came with it are loaded by switching, and undo and redo walk back and forth.
    processor->getCurrentABState() == 0 ? processor->switchToBState() : processor->switchToAState();
    requireSaneParameters (*processor);
    processor->syncABStates();
    processor->undo();
    processor->undo();
    requireSaneParameters (*processor);
    processor->redo();
    requireSaneParameters (*processor);

    runPendingMessages();
    return 0;
}
