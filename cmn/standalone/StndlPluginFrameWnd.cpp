/*
 * Builds and tears down the main window around the holder, and decides where it appears.
 * Construction goes from the holder to the content component, whose size the window takes on, then
 * to the position; the destructor removes the editor before the processor. resetToDefaultState
 * runs a similar teardown and rebuild on a living window, keeping the holder and its audio device.
 * Positions are put into the settings object here; saving the file is left to its owner.
 */
#include "cmn/standalone/StndlPluginFrameWnd.h"

#include "cmn/standalone/StndlPluginClientWnd.h"
#include "cmn/ui/PluginLookAndFeel.h"

namespace cmn
{
namespace
{
    // Stands for an absent key; either coordinate with this value means that there is no stored
    // position.
    constexpr int missingPosition = -100;
} // namespace

StndlPluginFrameWnd::StndlPluginFrameWnd (const juce::String& title, juce::Colour backgroundColour,
                                          juce::PropertySet* settings, const juce::String& preferredDefaultDeviceName,
                                          const juce::Array<StndlPluginHolder::PluginInOuts>& channels,
                                          std::unique_ptr<juce::AudioIODeviceType> deviceType)
    : juce::DocumentWindow (title, backgroundColour, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton,
                            false),
      optionsButton (juce::String())
{
    setTitleBarTextCentred (false);
    setTitleBarButtonsRequired (juce::DocumentWindow::allButtons, false);
    setUsingNativeTitleBar (true);

    pluginHolder = std::make_unique<StndlPluginHolder> (settings, preferredDefaultDeviceName, nullptr, channels,
                                                        std::move (deviceType));

    if (&getLookAndFeel() != PluginLookAndFeel::getInstance())
        setLookAndFeel (PluginLookAndFeel::getInstance());

    // The client's constructor reads the holder and the processor, so both come first. Passing
    // true fits the window to the content, and getStoredWindowBounds relies on that size.
    setContentOwned (new StndlPluginClientWnd (*this), true);

    const auto bounds = getStoredWindowBounds();
    if (auto* constrainer = getConstrainer())
        constrainer->setBoundsForComponent (this, bounds, false, false, false, false);
    else
        setBounds (bounds);

    if (auto* editor = pluginHolder->processor->getActiveEditor())
        setResizable (editor->isResizable(), false);

    // On the desktop only once the constructor has returned and the message loop runs.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<StndlPluginFrameWnd> (this)] {
        // Null when the window was deleted before the message arrived.
        if (safeThis != nullptr)
            safeThis->addToDesktop();
    });
}

StndlPluginFrameWnd::~StndlPluginFrameWnd()
{
    // The editor made the frame's look-and-feel JUCE's default; it goes with the window.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    if (auto* settings = pluginHolder->settings)
    {
        settings->setValue ("posX", getX());
        settings->setValue ("posY", getY());
    }

    // The order matters: player lets go of the processor, the content deletes the editor while the
    // processor still lives, and then the holder deletes the processor and stores the audio setup.
    // The look-and-feel is released last, when the content that used it is gone.
    pluginHolder->stopPlaying();
    clearContentComponent();
    pluginHolder = nullptr;
    setLookAndFeel (nullptr);
}

void StndlPluginFrameWnd::resized()
{
    juce::DocumentWindow::resized();
}

void StndlPluginFrameWnd::closeButtonPressed()
{
    // The state is saved now; the window itself lives on until the application's shutdown destroys
    // it.
    pluginHolder->savePluginState();
    juce::JUCEApplicationBase::quit();
}

StndlPluginHolder* StndlPluginFrameWnd::getPluginHolder()
{
    return pluginHolder.get();
}

void StndlPluginFrameWnd::showAudioSettingsDialogOver (juce::Component* parent)
{
    if (auto* holder = getPluginHolder())
        holder->showAudioSettingsDialog (parent);
}

//==============================================================================
juce::Rectangle<int> StndlPluginFrameWnd::placeWindow (juce::Point<int> size,
                                                       std::optional<juce::Point<int>> storedPosition,
                                                       const juce::Array<juce::Rectangle<int>>& userAreas)
{
    if (userAreas.isEmpty())
        return juce::Rectangle<int> (size.x, size.y).withPosition (storedPosition.value_or (juce::Point<int>()));

    if (! storedPosition.has_value())
    {
        // On a 1920 x 1080 area at the origin, an 800 x 600 window goes to 960 - 400 = 560 and 540
        // - 300 = 240.
        const auto u = userAreas.getFirst();
        return { u.getX() + u.getWidth() / 2 - size.x / 2, u.getY() + u.getHeight() / 2 - size.y / 2, size.x, size.y };
    }

    // The display that holds most of the stored rectangle; when none does, the nearest one.
    const juce::Rectangle<int> stored (storedPosition->x, storedPosition->y, size.x, size.y);
    auto u = userAreas.getFirst();
    juce::int64 bestOverlap = -1;
    auto bestDistance = std::numeric_limits<double>::max();

    for (const auto& area : userAreas)
    {
        const auto overlap = area.getIntersection (stored);
        const auto overlapArea = (juce::int64) overlap.getWidth() * overlap.getHeight();
        const auto distance = area.getCentre().toDouble().getDistanceFrom (stored.getCentre().toDouble());

        // Distance counts while nothing overlaps; with equal overlaps above 0 the earlier display
        // stays, which favours the main one.
        if (overlapArea > bestOverlap || (overlapArea == 0 && bestOverlap == 0 && distance < bestDistance))
        {
            u = area;
            bestOverlap = overlapArea;
            bestDistance = distance;
        }
    }

    // With an area from 0 to 1920 and a width of 800, x stays within 0 to 1120, so 1500 becomes
    // 1120. A window larger than the area starts at the area's left or top edge, as the upper
    // limit then falls back to it.
    const auto x = juce::jlimit (u.getX(), juce::jmax (u.getX(), u.getRight() - size.x), stored.getX());
    const auto y = juce::jlimit (u.getY(), juce::jmax (u.getY(), u.getBottom() - size.y), stored.getY());
    return { x, y, size.x, size.y };
}

juce::Rectangle<int> StndlPluginFrameWnd::getStoredWindowBounds() const
{
    std::optional<juce::Point<int>> stored;

    if (auto* settings = pluginHolder->settings)
    {
        const juce::Point<int> position (settings->getIntValue ("posX", missingPosition),
                                         settings->getIntValue ("posY", missingPosition));

        if (position.x != missingPosition && position.y != missingPosition)
            stored = position;
    }

    juce::Array<juce::Rectangle<int>> userAreas;
    // The main display goes to the front, where placeWindow expects it for centring.
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        userAreas.insert (display.isMain ? 0 : userAreas.size(), display.userArea);

    return placeWindow ({ getWidth(), getHeight() }, stored, userAreas);
}

//==============================================================================
void StndlPluginFrameWnd::buttonClicked (juce::Button*)
{
    juce::PopupMenu menu;
    menu.addItem (1, TRANS ("Audio/MIDI Settings..."));
    menu.addSeparator();
    menu.addItem (2, TRANS ("Save current state..."));
    menu.addItem (3, TRANS ("Load a saved state..."));
    menu.addSeparator();
    menu.addItem (4, TRANS ("Reset to default state"));

    menu.showMenuAsync (juce::PopupMenu::Options(),
                        [safeThis = juce::Component::SafePointer<StndlPluginFrameWnd> (this)] (int result) {
                            // 0 means that the menu was dismissed without a choice.
                            if (safeThis != nullptr && result != 0)
                                safeThis->handleMenuResult (result);
                        });
}

void StndlPluginFrameWnd::handleMenuResult (int result)
{
    switch (result)
    {
        case 1:
            pluginHolder->showAudioSettingsDialog (getContentComponent());
            break;
        case 2:
            pluginHolder->askUserToSaveState();
            break;
        case 3:
            pluginHolder->askUserToLoadState();
            break;
        case 4:
            resetToDefaultState();
            break;
        default:
            break;
    }
}

void StndlPluginFrameWnd::resetToDefaultState()
{
    pluginHolder->stopPlaying();
    clearContentComponent();

    setLookAndFeel (nullptr);

    pluginHolder->deletePlugin();

    // The stored state goes too, so that a later reloadPluginState does not bring the old one
    // back; createPlugin itself restores nothing.
    if (auto* settings = pluginHolder->settings)
        settings->removeValue ("filterState");

    pluginHolder->createPlugin();

    if (&getLookAndFeel() != PluginLookAndFeel::getInstance())
        setLookAndFeel (PluginLookAndFeel::getInstance());

    // A new client is needed because the old one's editor belonged to the deleted processor;
    // playing resumes once it stands.
    setContentOwned (new StndlPluginClientWnd (*this), true);
    pluginHolder->startPlaying();
}

} // namespace cmn
