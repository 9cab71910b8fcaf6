#pragma once

#include <gtest/gtest.h>

#include "cmn/ui/PluginPresetManager.h"
#include "tests/common/MessageLoop.h"

namespace copperhaze::test
{

/** Runs the message loop until the manager's list has arrived from its background scan. */
inline void waitForPresetList (cmn::PluginPresetManager& manager)
{
    ASSERT_TRUE (pumpMessagesUntil ([&manager] { return ! manager.isScanning(); })) << "the preset list never arrived";
}

} // namespace copperhaze::test
