#pragma once

// NanoVG with its OpenGL 3 back end, as the render code uses it. JUCE's OpenGL header comes
// first: it supplies the GL types the back end's declarations use.

#include <juce_opengl/juce_opengl.h>

#ifndef NANOVG_GL3
#define NANOVG_GL3 1
#endif

#include <nanovg.h>
#include <nanovg_gl.h>
#include <NanoVGExtras.h>
