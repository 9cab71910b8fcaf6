#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/common/MessageLoop.h"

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

    /** A plain top-level window filled with one colour, standing in for an editor. */
    class PlainWindow : public juce::Component
    {
    public:
        explicit PlainWindow (juce::Colour fill = juce::Colour (0xff204060), int w = 1024, int h = 800)
            : colour (fill)
        {
            setOpaque (true);
            setBounds (40, 40, w, h);
            addToDesktop (0);
            setVisible (true);
            pumpUntil ([this] { return isShowing() && getPeer() != nullptr; });
        }

        void paint (juce::Graphics& g) override { g.fillAll (colour); }

        /** Sends a real mouse press and release through the window's peer. */
        void click (juce::Point<int> position)
        {
            press (position);
            release (position);
        }

        void press (juce::Point<int> position)
        {
            send (position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        }

        void drag (juce::Point<int> position)
        {
            send (position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        }

        void release (juce::Point<int> position)
        {
            send (position, juce::ModifierKeys());
        }

        void pressKey (const juce::KeyPress& key)
        {
            if (auto* peer = getPeer())
                peer->handleKeyPress (key);
        }

        juce::Colour colour;

    private:
        void send (juce::Point<int> position, juce::ModifierKeys mods)
        {
            // Spaced in time so that clicks never pair into double-clicks.
            eventTime += 1000;
            if (auto* peer = getPeer())
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), mods,
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation, eventTime);
        }

        juce::int64 eventTime = juce::Time::currentTimeMillis();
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
