#include "plugin/WarmthStage.h"
void WarmthStageState::prepare() noexcept {}
void processWarmthStage (WarmthStageState&, cmn::PluginProcessor::SmoothedFloat& s, const float* const*, float* const*, int n) noexcept { s.skip (n); }
