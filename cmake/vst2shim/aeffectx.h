// Maps JUCE's VST2 include onto Debian's FST headers (see cmake/Vst2Shim.cmake).
#pragma once
#ifndef FST2VST
#define FST2VST 1
#endif
#include "fst.h"
