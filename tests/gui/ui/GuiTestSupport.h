#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/common/MessageLoop.h"
#include "tests/common/TestWindow.h"

#include <functional>

namespace copperhaze::test
{
/** Runs every message already waiting, including those they post in turn. */
inline void dispatchPendingMessages()
{
    runPendingMessages();
}

/** Runs messages until done() holds, then those still waiting; false when it did not hold
    within the time limit. */
inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 10000)
{
    if (! pumpMessagesUntil (done, timeoutMs))
        return false;

    runPendingMessages();
    return true;
}

/** A plain top-level window filled with one colour, standing in for an editor. Its mouse
    events lie a second apart, so that clicks never pair into double-clicks. */
class PlainWindow : public TestWindow
{
public:
    explicit PlainWindow (juce::Colour fill = juce::Colour (0xff204060), int w = 1024, int h = 800)
        : TestWindow (fill, w, h)
    {
    }

    /** Sends a real mouse press and release through the window's peer. */
    void click (juce::Point<int> position)
    {
        press (position);
        release (position);
    }

    void press (juce::Point<int> position) { sendMouse (position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1000); }
    void drag (juce::Point<int> position) { sendMouse (position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1000); }
    void release (juce::Point<int> position) { sendMouse (position, juce::ModifierKeys(), 1000); }
    void pressKey (const juce::KeyPress& k) { key (k); }
};

/** Records its own deletion. */
class TrackedContent : public juce::Component
{
public:
    TrackedContent (bool& deletedFlag, int w, int h) : deleted (deletedFlag)
    {
        deleted = false;
        setSize (w, h);
    }

    ~TrackedContent() override { deleted = true; }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff336655)); }

private:
    bool& deleted;
};
}
