# The standalone host: compiled into the shared code; only the standalone program constructs it,
# through the application entry, which only the standalone program compiles.
set(COPPERHAZE_CMN_STANDALONE_SOURCES
    "${CMAKE_CURRENT_LIST_DIR}/StndlPluginApp.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/StndlPluginClientWnd.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/StndlPluginFrameWnd.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/StndlPluginHolder.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/StndlSettingsComponent.cpp")

set(COPPERHAZE_STANDALONE_ENTRY_SOURCES "${CMAKE_CURRENT_LIST_DIR}/StndlAppEntry.cpp")
