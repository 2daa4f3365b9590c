# Windows programs: a manifest and a version resource in each, the window's
# icon made from the project's SVG, and Wine to run the tests.
math(EXPR _torv_patch "0${PROJECT_VERSION_PATCH}")
set(TORV_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${_torv_patch},0")
set(TORV_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${_torv_patch}.0")
configure_file(${CMAKE_SOURCE_DIR}/src/win32/program.manifest ${CMAKE_BINARY_DIR}/win32/program.manifest @ONLY)

# The icon: PNGs drawn from the SVG at the sizes Windows asks for, packed into one .ico.
set(TORV_ICON_SVG ${CMAKE_SOURCE_DIR}/data/icons/torv-packet-filter.svg)
set(TORV_ICON ${CMAKE_BINARY_DIR}/win32/torv-packet-filter.ico)
find_program(TORV_RSVG rsvg-convert REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(_torv_pngs)
foreach(size 16 20 24 32 40 48 64 256)
  set(png ${CMAKE_BINARY_DIR}/win32/icon-${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${TORV_RSVG} -w ${size} -h ${size} -o ${png} ${TORV_ICON_SVG}
    DEPENDS ${TORV_ICON_SVG} VERBATIM)
  list(APPEND _torv_pngs ${png})
endforeach()
add_custom_command(OUTPUT ${TORV_ICON}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/cmake/png-to-ico.py ${TORV_ICON} ${_torv_pngs}
  DEPENDS ${_torv_pngs} ${CMAKE_SOURCE_DIR}/cmake/png-to-ico.py VERBATIM)
add_custom_target(torv_icon DEPENDS ${TORV_ICON})

# torv_windows_resources(TARGET DESCRIPTION [ICON])
function(torv_windows_resources target description)
  set(TORV_RC_NAME ${target})
  set(TORV_RC_DESCRIPTION ${description})
  set(TORV_RC_MANIFEST ${CMAKE_BINARY_DIR}/win32/program.manifest)
  set(TORV_RC_ICON_LINE "")
  if(ARGN)
    set(TORV_RC_ICON_LINE "1 ICON \"${TORV_ICON}\"")
    add_dependencies(${target} torv_icon)
  endif()
  set(rc ${CMAKE_BINARY_DIR}/win32/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/src/win32/program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  if(ARGN)
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${TORV_ICON})
  endif()
endfunction()

# ctest runs each test program under Wine, in a prefix inside this build folder.
set(TORV_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
file(WRITE ${TORV_WINE_RUN}
  "#!/usr/bin/env bash\nexec bash '${CMAKE_SOURCE_DIR}/tests/windows/wine-run.sh' \"\${TORV_WINEPREFIX:-${CMAKE_BINARY_DIR}/wine-prefix}\" \"$@\"\n")
file(CHMOD ${TORV_WINE_RUN} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TORV_WINE_RUN})
