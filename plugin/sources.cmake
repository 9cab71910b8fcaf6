set(COPPERHAZE_PLUGIN_SOURCES
    "${CMAKE_CURRENT_LIST_DIR}/CopperhazeProcessor.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/DriveStage.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/ExtraHeatStage.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/StageNoise.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/WarmthStage.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PluginEntry.cpp")

# The editor, apart: the sanitizer builds test the processor without it.
set(COPPERHAZE_PLUGIN_EDITOR_SOURCES
    "${CMAKE_CURRENT_LIST_DIR}/CopperhazeCtrlPanel.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/CopperhazeEditor.cpp")

# The stages' inner loops are vectorised only when the compiler may disregard floating-point
# traps (nothing here enables them); the computed values stay the same.
set_source_files_properties(
    "${CMAKE_CURRENT_LIST_DIR}/DriveStage.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/ExtraHeatStage.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/StageNoise.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/WarmthStage.cpp"
    PROPERTIES COMPILE_OPTIONS "$<$<OR:$<CXX_COMPILER_ID:GNU>,$<CXX_COMPILER_ID:Clang>>:-fno-trapping-math>")
