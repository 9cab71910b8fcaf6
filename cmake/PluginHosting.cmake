# The JUCE configuration of our own plug-in hosts (the host tests, the editor benchmark): VST3
# hosting on, the other formats and what a host does not need off. Each adds whether it hosts
# VST2 (JUCE_PLUGINHOST_VST).
set(COPPERHAZE_PLUGIN_HOSTING_DEFINITIONS
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_PLUGINHOST_LV2=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    ${COPPERHAZE_SYSTEM_LIBRARY_DEFINITIONS})
