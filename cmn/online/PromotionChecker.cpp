/*
 * Downloads the offers document once per object and passes the result to the dialog. The
 * constructor starts the thread, run fetches and parses there, and then posts either the offers
 * or, when not silent, a failure message to the message thread. showDeals compares the offer set's
 * id with the stored one before it launches the dialog.
 */
#include "cmn/online/PromotionChecker.h"

#include "cmn/core/PluginProcessor.h"

namespace cmn
{

PromotionChecker::PromotionChecker (bool silentToUse, const juce::String& address)
    : juce::Thread ("PromotionChecker"),
      silent (silentToUse),
      url (address.isNotEmpty() ? address : OnlineUtils::getSiteOrigin() + "/deals.json")
{
    // Has to come before startThread, because run copies this reference into the messages it
    // posts.
    selfReference = this;
    startThread();
}

PromotionChecker::~PromotionChecker()
{
    masterReference.clear();
    // Cancelling first lets a blocked fetch return, so the wait below is not used up by the
    // network.
    request.cancel();
    stopThread (3000);
}

juce::String PromotionChecker::getFailureText()
{
    return "Failed to communicate with the Verkano update server.\nPlease try again in a few minutes.\n\n"
           "If this problem persists you can check promotions from " +
           OnlineUtils::getSiteDomain();
}

juce::String PromotionChecker::getHomePage()
{
    return OnlineUtils::getSiteOrigin() + "/";
}

void PromotionChecker::run()
{
    auto info = fetchDeals (url, request);

    if (threadShouldExit())
        return;

    if (info != nullptr)
    {
        // The message carries its own copies, since info is deleted when run returns.
        juce::MessageManager::callAsync ([self = selfReference, id = info->dealsId, name = info->dealsName, deals = info->deals,
                                          silentRun = silent] {
            if (self != nullptr)
                showDeals (id, name, deals, silentRun);
        });
    }
    else if (! silent)
    {
        // Shown from the message thread: built here, the alert would block this thread.
        juce::MessageManager::callAsync ([self = selfReference] {
            if (self != nullptr)
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, getFailureTitle(), getFailureText());
        });
    }
}

std::unique_ptr<PromotionInfo> PromotionChecker::fetchDeals (const juce::String& address, OnlineUtils::Request& request)
{
    OnlineUtils::FetchOptions options;
    options.connectionTimeoutMs = 5000;
    options.maxRedirects = 5;
    options.maxBytes = maxDocumentBytes;
    const auto answer = OnlineUtils::fetch (address, options, request);

    if (! answer.isOk())
        return {};

    return parseDeals (answer.body.toString());
}

std::unique_ptr<PromotionInfo> PromotionChecker::parseDeals (const juce::String& json)
{
    const auto document = OnlineUtils::parseJson (json);

    if (! OnlineUtils::isJsonObject (document))
        return {};

    auto info = std::make_unique<PromotionInfo>();
    info->dealsId = document["deals_id"].toString();
    const auto& deals = document["deals"];

    // The id is required because showDeals uses it to recognise a set. An empty array is accepted
    // and gives a result without offers.
    if (info->dealsId.isEmpty() || ! deals.isArray())
        return {};

    info->dealsName = document["deals_name"].toString();

    for (const auto& element : *deals.getArray())
        if (OnlineUtils::isJsonObject (element))
            info->deals.add (PromotionInfo::Deal::fromVar (element));

    return info;
}

void PromotionChecker::showDeals (const juce::String& dealsId, const juce::String& dealsName,
                                  const juce::Array<PromotionInfo::Deal>& deals, bool silent)
{
    auto* processor = PluginProcessor::getCurrentInstance();
    auto* config = processor != nullptr ? processor->getConfigFile() : nullptr;

    if (config == nullptr)
        return;

    const auto stored = config->getValue (shownDealsKey);
    const auto id = dealsId.trim();

    if (silent && id == stored)
        return;

    // A run that is not silent ignores the stored id but still records its own, so a later silent
    // run does not show the same set again.
    config->setValue (shownDealsKey, id);
    DealsDialog::launch (dealsName, deals, silent);
}

} // namespace cmn
