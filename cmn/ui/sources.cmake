set(COPPERHAZE_CMN_UI_SOURCES
    "${CMAKE_CURRENT_LIST_DIR}/BinResManager.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/ControlImageStrip.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/DismissButton.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/FullClientDialog.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/FullClientDialogHost.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/HorzLevelFader.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/IconButtons.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/ImagePrefetch.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/ImageUtils.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/LevelFader.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/MainMenuContent.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/MainMenuFooter.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/MainMenuHeader.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/MainMenuList.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/ParamControlBase.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/ParamRotaryKnob.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/ParamSliderControl.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/ParamSwitch.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/ParamVertSlider.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PluginAboutBox.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PluginControlPanel.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PluginControlPanelFrame.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PluginEditor.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PluginEditorMainMenu.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PluginLookAndFeel.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PluginPanel.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PluginPresetCombo.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PluginPresetManager.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PluginPresetManagerDialogs.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PluginRightPanel.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PluginSidePanel.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PluginStatusBar.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PluginToolbar.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PngFrameSize.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/PngImageDecoder.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/SlidingPanelComponent.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/SpriteSheet.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/ValueBubble.cpp")

# The image resampler is Debian's stb_image_resize (libstb-dev). Only its own folder goes on
# the include path, so a cross build does not pick up the host's other headers.
find_path(COPPERHAZE_STB_INCLUDE_DIR stb_image_resize.h PATHS /usr/include/stb NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT COPPERHAZE_STB_INCLUDE_DIR)
    message(FATAL_ERROR "stb_image_resize.h is missing: run scripts/setup.sh (package libstb-dev)")
endif()
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/ImageUtils.cpp
    PROPERTIES INCLUDE_DIRECTORIES "${COPPERHAZE_STB_INCLUDE_DIR}")
