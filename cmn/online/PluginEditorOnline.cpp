// The editor's online operations: the update check behind the main menu and the promotion bar.
// They live beside the online services, which the editor's frame otherwise knows nothing of.
#include "cmn/ui/PluginEditor.h"

#include "cmn/core/PluginProcessor.h"
#include "cmn/online/OnlineUtils.h"
#include "cmn/online/PluginLatestVersionUserDialog.h"
#include "cmn/online/PluginPromoBar.h"
#include "cmn/online/VersionIsAppOfDateDialog.h"

namespace cmn
{

namespace
{
    // The editor's fixed display name, as the update document's file and the texts name it.
    const char* const displayName = JucePlugin_Name;

    constexpr const char* promotionTimeKey = "pb";
    constexpr double promotionIntervalHours = 12.0;

    const char* const noInternetText =
        "No internet sites seem to be accessible from your computer. Before trying again, please check that your "
        "network is working correctly, and make sure that any firewall/security software installed on your machine "
        "isn't blocking your web connection.";
    const char* const upToDateText = "The current version of \"_APP_\" is up to date.";
    const char* const unreachableText = "Unable to check for the latest version: the update server could not be reached.";
    const char* const invalidAnswerText = "Unable to check for the latest version: the update server gave no valid answer.";
}

void PluginEditor::createVersionChecker()
{
    const auto file = juce::String (displayName).replace (" ", "_") + ".json";
    versionChecker = std::make_unique<PluginLatestVersionChecker> (OnlineUtils::getSiteOrigin() + "/" + file);
}

void PluginEditor::checkForLatestUpdate()
{
    // A second choice while a check runs, or while its result window is open, starts nothing.
    if (versionChecker == nullptr || versionChecker->isCheckRunning() || newVersionWindow != nullptr)
        return;

    // Bounded by the probe's time-outs (2 s per address); blocks the message thread meanwhile.
    if (! OnlineUtils::isInternetAvailable())
    {
        VersionIsAppOfDateDialog::showDialog (this, noInternetText);
        return;
    }

    versionChecker->checkForNewVersion (this);
}

void PluginEditor::versionCheckFinished (PluginLatestVersionChecker* checker)
{
    if (checker == nullptr)
        return;

    if (checker->isCheckDone && checker->isNewVersionAvailable)
    {
        newVersionWindow = PluginLatestVersionUserDialog::showDialog (*checker, displayName, checker->releaseNotes);
        return;
    }

    juce::String text (upToDateText);

    // A failed check is no news about the published version: say so.
    if (! checker->checkSucceeded)
        text = checker->statusCode > 0 ? invalidAnswerText : unreachableText;

    VersionIsAppOfDateDialog::showDialog (this, text.replace ("_APP_", displayName));
}

void PluginEditor::showPromotionBarIfDue()
{
    auto* config = pluginProcessor->getConfigFile();

    if (config == nullptr)
        return;

    const auto now = juce::Time::currentTimeMillis();
    const auto last = config->getDoubleValue (promotionTimeKey, (double) now);
    const auto hours = (double) (now - (juce::int64) last) * 0.001 / 3600.0;

    if (hours < promotionIntervalHours)
        return;

    promoBar = std::make_unique<PluginPromoBar> (*this);
    addAndMakeVisible (*promoBar);
    config->setValue (promotionTimeKey, (double) now);
}

void PluginEditor::dismissPromotionBar()
{
    if (promoBar == nullptr)
        return;

    removeChildComponent (promoBar.get());
    promoBar.reset();
    resized();
}

} // namespace cmn
