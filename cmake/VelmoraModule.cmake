# One static library per area, its GoogleTest suite in the area's tests/ beside it. Sources are
# globbed so that adding a class is adding its pair.
#
#   velmora_module(<target> [DIRS <dir>...] [DEPS <target>...] [PRIVATE_DEPS <target>...]
#                  [TEST_DEPS <target>...] [SHIFT_JIS])
#
# DEPS are the areas below this one whose headers this area's headers use; PRIVATE_DEPS are
# backends and areas only its sources use (a backend wrapped by a platform area is always
# private, so no area above can include it). SHIFT_JIS compiles the area with Shift-JIS narrow
# literals: engine, game and patcher text is the system's own bytes, while the platform converts
# at its edges and keeps UTF-8. Tests always use Shift-JIS: they speak to every area as the
# engine does.

function(velmora_shift_jis target)
  if(NOT VELMORA_FUZZ)
    target_compile_options(${target} PRIVATE -finput-charset=UTF-8 -fexec-charset=CP932)
  endif()
endfunction()

# Under ThreadSanitizer (its own build, scripts/tsan) only the areas whose tests start threads
# build their suites: waits and threads, window queues, the sound device, the movie layer's
# streaming thread, the foundation's threads, timers and frame loop, and sound playback.
set(VELMORA_TSAN_AREAS velmora_platform_kernel velmora_platform_window velmora_platform_dsound velmora_platform_dshow
    velmora_foundation velmora_foundation_app velmora_sound)

# Test programs whose play tests start the real program: they are told where it is and built
# after it. Names of suites the build leaves out (tests off) are passed over.
function(velmora_play_tests)
  foreach(tests IN LISTS ARGN)
    if(TARGET ${tests})
      target_compile_definitions(${tests} PRIVATE VELMORA_BINARY="$<TARGET_FILE:velmora>")
      add_dependencies(${tests} velmora)
    endif()
  endforeach()
  velmora_sample_game_tests(${ARGN})
endfunction()

# Test programs that play on the sample game: they copy the set the build writes once
# (tools/sample-data/lib/SampleGameCopy.h) rather than each test writing its own.
function(velmora_sample_game_tests)
  foreach(tests IN LISTS ARGN)
    if(TARGET ${tests})
      target_compile_definitions(${tests} PRIVATE
                                 VELMORA_SAMPLE_GAME="$<TARGET_PROPERTY:velmora_sample_game,VELMORA_SAMPLE_GAME_DIR>")
      add_dependencies(${tests} velmora_sample_game)
    endif()
  endforeach()
endfunction()

function(velmora_gtest target)
  target_link_libraries(${target} PRIVATE velmora_test_main)
  string(REGEX REPLACE "_tests$" "" area ${target})
  if(VELMORA_TSAN AND NOT area IN_LIST VELMORA_TSAN_AREAS)
    return()
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST)
endfunction()

# The one-way order as the build declares it, which tests/layering checks every include against:
# each area's folders (relative to the current source folder), the areas its library links
# (DEPS) and those only its tests link (TEST_DEPS). velmora_module records its own; a library or
# program made otherwise records itself with velmora_area. Links to anything that is not an area
# (system libraries, backends) are left out of the order.
#
#   velmora_area(<target> FOLDERS <dir>... [DEPS <target>...] [TEST_DEPS <target>...])
function(velmora_area target)
  cmake_parse_arguments(ARG "" "" "FOLDERS;DEPS;TEST_DEPS" ${ARGN})
  set(folders)
  foreach(dir IN LISTS ARG_FOLDERS)
    cmake_path(SET full NORMALIZE "${CMAKE_CURRENT_SOURCE_DIR}/${dir}")
    cmake_path(RELATIVE_PATH full BASE_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE folder)
    string(REGEX REPLACE "/$" "" folder "${folder}")
    list(APPEND folders "${folder}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY VELMORA_AREAS ${target})
  set_property(GLOBAL PROPERTY VELMORA_AREA_FOLDERS_${target} ${folders})
  set_property(GLOBAL PROPERTY VELMORA_AREA_DEPS_${target} ${ARG_DEPS})
  set_property(GLOBAL PROPERTY VELMORA_AREA_TEST_DEPS_${target} ${ARG_TEST_DEPS})
endfunction()

# Writes the recorded order to a file, one area a line:
#   <folder> links <folder>... tests <folder>...
# The top-level CMakeLists calls it once every area is declared.
function(velmora_write_areas file)
  get_property(areas GLOBAL PROPERTY VELMORA_AREAS)
  set(text "")
  foreach(area IN LISTS areas)
    get_property(folders GLOBAL PROPERTY VELMORA_AREA_FOLDERS_${area})
    foreach(kind DEPS TEST_DEPS)
      get_property(deps GLOBAL PROPERTY VELMORA_AREA_${kind}_${area})
      set(${kind}_folders)
      foreach(dep IN LISTS deps)
        if(dep IN_LIST areas)
          get_property(dep_folders GLOBAL PROPERTY VELMORA_AREA_FOLDERS_${dep})
          list(APPEND ${kind}_folders ${dep_folders})
        endif()
      endforeach()
      list(JOIN ${kind}_folders " " ${kind}_folders)
    endforeach()
    foreach(folder IN LISTS folders)
      string(APPEND text "${folder} links ${DEPS_folders} tests ${TEST_DEPS_folders}\n")
    endforeach()
  endforeach()
  file(WRITE "${file}" "${text}")
endfunction()

function(velmora_module target)
  cmake_parse_arguments(ARG "SHIFT_JIS" "" "DIRS;DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  if(NOT ARG_DIRS)
    set(ARG_DIRS .)
  endif()
  velmora_area(${target} FOLDERS ${ARG_DIRS} DEPS ${ARG_DEPS} TEST_DEPS ${ARG_TEST_DEPS})
  set(sources)
  set(test_sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
    file(GLOB found_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/tests/*.cpp)
    list(APPEND test_sources ${found_tests})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    if(ARG_SHIFT_JIS)
      velmora_shift_jis(${target})
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
  if(VELMORA_TESTS AND test_sources AND (NOT VELMORA_TSAN OR target IN_LIST VELMORA_TSAN_AREAS))
    add_executable(${target}_tests ${test_sources})
    target_link_libraries(${target}_tests PRIVATE ${target} velmora_test_support ${ARG_TEST_DEPS}
                          GTest::gtest GTest::gmock)
    velmora_shift_jis(${target}_tests)
    velmora_gtest(${target}_tests)
    if(VELMORA_TSAN)  # what scripts/tsan builds
      if(NOT TARGET velmora_tsan_tests)
        add_custom_target(velmora_tsan_tests)
      endif()
      add_dependencies(velmora_tsan_tests ${target}_tests)
    endif()
  endif()
endfunction()
