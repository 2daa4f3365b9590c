# The Win32 window, torv-packet-filter.exe, with the layout and logic the Qt
# window shares.
add_library(torv_win32_window STATIC src/ui/win32/win32_window.cc src/ui/win32/win32_controls.cc
  src/ui/win32/win32_toolkit_calls.cc src/ui/win32/win32_find_bar.cc src/ui/win32/win32_window.h
  src/ui/win32/win32_text.h)
target_link_libraries(torv_win32_window PUBLIC torv_window_logic torv_win32 comctl32 comdlg32 gdi32 shell32)
add_executable(torv-packet-filter WIN32 src/ui/win32/main.cc)
target_link_libraries(torv-packet-filter PRIVATE torv_win32_window)
torv_windows_resources(torv-packet-filter "Torv Packet Filter" ICON)
add_custom_command(TARGET torv-packet-filter POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/data/info.txt $<TARGET_FILE_DIR:torv-packet-filter>/info.txt)
install(TARGETS torv-packet-filter RUNTIME DESTINATION bin)
install(FILES data/info.txt DESTINATION bin)
