// NanoVG as shipped in Debian's dpf-source, compiled once as C++ for the whole product, plus the
// addition of NanoVGExtras.h that reads NanoVG's private state. The OpenGL back end is
// compiled with JUCE's GL function loader in cmn/render/NanoVGGLBackend.cpp.

#if defined (__GNUC__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wunused-function"
 #pragma GCC diagnostic ignored "-Wunused-parameter"
 #pragma GCC diagnostic ignored "-Wsign-compare"
 #pragma GCC diagnostic ignored "-Wmissing-field-initializers"
 #pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
 #pragma GCC diagnostic ignored "-Wshadow"
 #pragma GCC diagnostic ignored "-Wconversion"
 #pragma GCC diagnostic ignored "-Wsign-conversion"
 #pragma GCC diagnostic ignored "-Wdouble-promotion"
 #pragma GCC diagnostic ignored "-Wcast-qual"
 #pragma GCC diagnostic ignored "-Wold-style-cast"
 #pragma GCC diagnostic ignored "-Wuseless-cast"
 #pragma GCC diagnostic ignored "-Wzero-as-null-pointer-constant"
 #pragma GCC diagnostic ignored "-Wclass-memaccess"
#endif

#include "nanovg.c"

#if defined (__GNUC__)
 #pragma GCC diagnostic pop
#endif

#include "NanoVGExtras.h"

int nvgCurrentScissor (NVGcontext* ctx, float* x, float* y, float* w, float* h)
{
    NVGstate* state = nvg__getState (ctx);

    if (state->scissor.extent[0] < 0.0f)
        return 0;

    // Same mapping nvgIntersectScissor uses to bring the scissor into the current space.
    float pxform[6], invxform[6];
    memcpy (pxform, state->scissor.xform, sizeof (pxform));
    nvgTransformInverse (invxform, state->xform);
    nvgTransformMultiply (pxform, invxform);

    const float ex = state->scissor.extent[0];
    const float ey = state->scissor.extent[1];
    const float tex = ex * nvg__absf (pxform[0]) + ey * nvg__absf (pxform[2]);
    const float tey = ex * nvg__absf (pxform[1]) + ey * nvg__absf (pxform[3]);

    *x = pxform[4] - tex;
    *y = pxform[5] - tey;
    *w = tex * 2.0f;
    *h = tey * 2.0f;
    return 1;
}
