#pragma once

#include <juce_events/juce_events.h>
#include <map>

/** An AsyncUpdater that also owns a set of named flags, so that a class deriving from it can
    mark what needs doing before it triggers the update; the handler runs once on the message
    thread however many flags were set. */
class FlaggedAsyncUpdater : public juce::AsyncUpdater
{
public:
    void handleAsyncUpdate() override {}

protected:
    std::map<juce::String, bool> flags;
};
