#pragma once

// Shared by the online services' window tests: Copperhaze's real editor embedded in a host's
// window, with the maker's site and the probe pointed at a web server on 127.0.0.1, and the
// pictures a person looks at saved to COPPERHAZE_SCREENSHOT_DIR when it is set.

#include <gtest/gtest.h>

#include "cmn/online/PluginPromoBar.h"
#include "tests/common/LoopbackServer.h"
#include "tests/common/OnlineTestSupport.h"
#include "tests/common/Screenshot.h"
#include "tests/gui/ui/MainMenuTestSupport.h"
#include "tests/gui/ui/ScreenGrab.h"

namespace copperhaze::test
{

/** What the screen shows of a component, OpenGL layer included. */
inline juce::Image grabComponent (juce::Component& c)
{
    pumpUntil ([] { return false; }, 300);
    return grabScreenArea (c.getScreenBounds());
}

/** Copperhaze's editor in a host's window (call open through ASSERT_NO_FATAL_FAILURE), its site and probe on a loopback server. */
struct OnlineEditor
{
    OnlineEditor()
        : processor (makeProcessor (juce::AudioProcessor::wrapperType_VST3))
    {
        server.addFile ("probe", "ok");
    }

    ~OnlineEditor()
    {
        close();
        dispatchPendingMessages();
    }

    void open()
    {
        // As a host opens it: the processor's active editor, which its dialogs go to.
        editor.reset (dynamic_cast<CopperhazeEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (false);
        juce::Desktop::setMousePosition (screen.getBottomRight() - juce::Point<int> (1, 1));
        host.embed (*editor, { 10, 10 });
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
    }

    void close() { editor.reset(); }

    /** The update document the editor asks for. */
    void publish (const juce::String& json) { server.addFile ("Verkano-CopperhazeEx.json", json); }

    int documentRequests() const
    {
        int n = 0;
        for (const auto& r : server.getRequests())
            n += r == "http GET /Verkano-CopperhazeEx.json" ? 1 : 0;
        return n;
    }

    LoopbackServer server;
    FakeOpener opener;
    ScopedEnvironmentVariable site { "VERKANO_SITE_ORIGIN", server.getHttpOrigin() };
    ScopedEnvironmentVariable probes { "VERKANO_PROBE_URLS", server.getHttpOrigin() + "/probe" };
    std::unique_ptr<CopperhazeProcessor> processor;
    HostWindow host { 40, 40, 1100, 860 };
    std::unique_ptr<CopperhazeEditor> editor;
};

} // namespace copperhaze::test
