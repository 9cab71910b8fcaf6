#include "plugin/DriveStage.h"
void DriveStageState::prepare (double newSampleRate) noexcept { sampleRate = newSampleRate; }
void processDriveStage (DriveStageState&, cmn::PluginProcessor::SmoothedFloat& s, const float* const*, float* const*, int n) noexcept { s.skip (n); }
