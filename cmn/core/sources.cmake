set(COPPERHAZE_CMN_CORE_SOURCES
    "${CMAKE_CURRENT_LIST_DIR}/LevelMeasurer.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PluginConfig.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PluginProcessor.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PresetFiles.cpp")
