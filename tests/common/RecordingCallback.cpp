/*
 * Passes each result and its own deletion out through the caller's variables, which must outlive
 * it because JUCE's modal manager deletes callbacks.
 */
#include "tests/common/RecordingCallback.h"

namespace copperhaze::test
{

RecordingCallback::RecordingCallback (std::vector<int>& resultsOut, bool& deletedOut)
    : results (resultsOut), deleted (deletedOut)
{
    deleted = false;
}

RecordingCallback::~RecordingCallback()
{
    deleted = true;
}

void RecordingCallback::modalStateFinished (int result)
{
    results.push_back (result);
}

} // namespace copperhaze::test
