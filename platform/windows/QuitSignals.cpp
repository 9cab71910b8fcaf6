#include "platform/QuitSignals.h"

namespace platform
{

// Windows asks a program with windows to end through its message loop (WM_CLOSE,
// WM_QUERYENDSESSION), which JUCE already turns into the application's systemRequestedQuit.
void routeQuitSignalsToMessageThread (std::function<void()>)
{
}

} // namespace platform
