#pragma once

// An addition to NanoVG that needs its private state; it is compiled in the same unit as
// nanovg.c (see NanoVGBuild.cpp).

#include <nanovg.h>

#ifdef __cplusplus
extern "C" {
#endif

/** The current scissor rectangle in the current coordinate space: the inverse of the current
    transform applied to the scissor's centre and half-extents. Leaves the outputs untouched and
    returns 0 when no scissor is set; returns 1 otherwise. */
int nvgCurrentScissor (NVGcontext* ctx, float* x, float* y, float* w, float* h);

#ifdef __cplusplus
}
#endif
