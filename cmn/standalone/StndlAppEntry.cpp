// The standalone program's application object; compiled into the standalone program only.
#include "cmn/standalone/StndlPluginApp.h"

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new cmn::StndlPluginApp();
}
