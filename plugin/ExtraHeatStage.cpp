#include "plugin/ExtraHeatStage.h"
void ExtraHeatStageState::prepare (double newSampleRate) noexcept { sampleRate = newSampleRate; }
void processExtraHeatStage (ExtraHeatStageState&, cmn::PluginProcessor::SmoothedFloat&, const float* const*, float* const*, int) noexcept {}
