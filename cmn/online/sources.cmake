# The online services: update check and its dialogs, promotion bar, deals, installer downloader.
# cmn/online builds on cmn/core and cmn/ui; of the editor only its own online operations live here.
set(COPPERHAZE_CMN_ONLINE_SOURCES
    "${CMAKE_CURRENT_LIST_DIR}/OnlineUtils.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PluginEditorOnline.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PluginLatestVersionChecker.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PluginLatestVersionDownloader.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PluginLatestVersionUserDialog.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PluginPromoBar.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PluginVersion.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PromotionChecker.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PromotionCheckerDialog.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PromotionInfo.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/VersionIsAppOfDateDialog.cpp")
