# JUCE for the sanitizer builds (fuzz targets, ThreadSanitizer test): the modules the processor
# base and the effect need, from the main build's patched copy. A source that needs a further
# module needs it added here.
#
# The code under test (state chunk, presets, parameters, the threads that meet in them) runs
# through JUCE's core, events, data structures, audio basics, processors and cryptography only:
# those are instrumented. The modules the processor merely links (graphics, GUI, audio formats,
# DSP, whose window runs on one analysis thread only) are compiled plainly and unoptimised; they
# take most of such a build's time otherwise.
foreach(module IN ITEMS juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
                        juce_gui_extra juce_audio_basics juce_audio_formats juce_audio_processors
                        juce_dsp juce_cryptography)
    juce_add_module("${COPPERHAZE_JUCE_MODULES_DIR}/${module}" ALIAS_NAMESPACE juce)
endforeach()

foreach(module IN ITEMS juce_graphics juce_gui_basics juce_gui_extra juce_audio_formats juce_dsp)
    file(GLOB module_sources "${COPPERHAZE_JUCE_MODULES_DIR}/${module}/*.cpp")
    set_source_files_properties(${module_sources} PROPERTIES COMPILE_OPTIONS "-O0;-fno-sanitize=all")
endforeach()

# What the code compiled against these modules is built with, beside the system libraries'
# definitions: a plain application's JUCE, no network, no splash screen, no leak detector.
set(COPPERHAZE_SANITIZED_JUCE_DEFINITIONS
    JUCE_STANDALONE_APPLICATION=1
    JUCE_USE_CURL=0
    JUCE_WEB_BROWSER=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_CHECK_MEMORY_LEAKS=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1)
