set(COPPERHAZE_PLUGIN_SOURCES
    "${CMAKE_CURRENT_LIST_DIR}/CopperhazeProcessor.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/DriveStage.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/ExtraHeatStage.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/WarmthStage.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PluginEntry.cpp")
