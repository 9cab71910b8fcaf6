// NanoVG's OpenGL 3 back end, compiled once, against the GL functions JUCE loads for its OpenGL
// contexts (so the same code runs wherever JUCE's OpenGL module runs). Its folder is a system
// include folder, so its own warnings stay out of our build output.

#include <juce_opengl/juce_opengl.h>

using namespace juce::gl;

#define NANOVG_GL3_IMPLEMENTATION 1
#include <nanovg.h>
#include <nanovg_gl.h>
