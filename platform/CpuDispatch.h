#pragma once

/** PLATFORM_VECTOR_CLONES marks a function whose loops are worth compiling again for wider
    vector units, so that one binary runs the widest copy the processor supports.

    - Linux x86-64 with GCC or Clang: the function is cloned for AVX-512 (x86-64-v4), AVX2/FMA
      (x86-64-v3) and the baseline, and the dynamic loader picks the copy through an indirect
      function when the library loads.
    - Windows: PE images have no indirect functions, so MinGW cannot clone; the function is
      built once for the baseline the compiler targets.
    - Elsewhere the mark is empty as well, and so is it in a ThreadSanitizer build, which defines
      COPPERHAZE_NO_VECTOR_CLONES: the loader runs the clones' resolvers before the sanitizer's
      runtime is up.

    Every copy computes the same formulas in the same order; a copy that fuses a multiply and
    an add rounds once where the baseline rounds twice. */
#if defined(__linux__) && defined(__x86_64__) && defined(__GNUC__) && ! defined(COPPERHAZE_NO_VECTOR_CLONES)
#define PLATFORM_VECTOR_CLONES __attribute__ ((target_clones ("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#elif defined(_WIN32)
#define PLATFORM_VECTOR_CLONES
#else
#define PLATFORM_VECTOR_CLONES
#endif
