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

# Which test programs a build makes. Each area's tests are two programs: its unit tests, and its
# play tests (files named *PlayTest.cpp or PlayThroughTest.cpp), which run the real program or the
# whole frame loop on the sample game.
#   all      every program (the sanitizer build)
#   threads  the unit tests of the threaded areas above (the ThreadSanitizer build)
#   timing   those and every play program: what an optimised build's speed can change (the
#            plain build)
# Every program of the set is a dependency of the target velmora_test_programs.
if(VELMORA_TSAN)
  set(VELMORA_TEST_SET threads CACHE STRING "Which test programs to build: all, threads or timing")
else()
  set(VELMORA_TEST_SET all CACHE STRING "Which test programs to build: all, threads or timing")
endif()
set_property(CACHE VELMORA_TEST_SET PROPERTY STRINGS all threads timing)

# Play suites that take minutes rather than seconds: labelled slow, so the quick loop
# (ctest -L unit) and a play loop without them (ctest -L play -LE slow) leave them out.
set(VELMORA_SLOW_PLAY_SUITES PlayThrough RandomPlay)
# A play test's own deadlines are shorter than these, so what it saw is reported before ctest
# would end it: the longest waits are 600 s (two starts of the title), 900 s (the play-through's
# runs) and 1,600 s (the random play's 20,000 frames).
set(VELMORA_PLAY_TIMEOUT 900)
set(VELMORA_SLOW_PLAY_TIMEOUT 1800)

# Test programs whose play tests start the real program: they are told where it is and built
# after it. Names of suites the build leaves out (tests off) are passed over.
function(velmora_play_tests)
  foreach(tests IN LISTS ARGN)
    string(REGEX REPLACE "_tests$" "_play_tests" play ${tests})
    foreach(program IN ITEMS ${tests} ${play})
      if(TARGET ${program})
        target_compile_definitions(${program} PRIVATE VELMORA_BINARY="$<TARGET_FILE:velmora>")
        add_dependencies(${program} velmora)
      endif()
    endforeach()
  endforeach()
  velmora_sample_game_tests(${ARGN})
endfunction()

# Test programs that play on the sample game: they copy the set the build writes once
# (tools/sample-data/lib/SampleGameCopy.h) rather than each test writing its own.
function(velmora_sample_game_tests)
  foreach(tests IN LISTS ARGN)
    string(REGEX REPLACE "_tests$" "_play_tests" play ${tests})
    foreach(program IN ITEMS ${tests} ${play})
      if(TARGET ${program})
        target_compile_definitions(${program} PRIVATE
                                   VELMORA_SAMPLE_GAME="$<TARGET_PROPERTY:velmora_sample_game,VELMORA_SAMPLE_GAME_DIR>")
        add_dependencies(${program} velmora_sample_game)
      endif()
    endforeach()
  endforeach()
endfunction()

# Libraries share a precompiled header of the standard headers most of their sources include:
# one made as the Shift-JIS areas are compiled and one as the platform's are. A library whose
# flags the header does not fit (a backend's definitions) compiles as if it had none.
function(velmora_library_pch target shift_jis)
  if(shift_jis)
    set(host velmora_pch_shift_jis)
  else()
    set(host velmora_pch_utf8)
  endif()
  if(NOT TARGET ${host})
    add_library(${host} STATIC ${PROJECT_SOURCE_DIR}/cmake/PrecompiledHeader.cpp)
    target_precompile_headers(${host} PRIVATE <algorithm> <array> <atomic> <cstdint> <cstring>
                              <functional> <map> <memory> <mutex> <string> <vector>)
    if(shift_jis)
      velmora_shift_jis(${host})
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${host})
endfunction()

# How a test program's own sources are compiled. GoogleTest and the standard headers every suite
# uses come from one precompiled header, made once with velmora_test_main. In the checking builds
# the tests' own code is not optimised: what they test is, and their macro-heavy bodies cost more
# to optimise under the sanitizers than they ever run.
function(velmora_test_flags target)
  velmora_shift_jis(${target})
  if(VELMORA_SANITIZE OR VELMORA_TSAN)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  if(target STREQUAL "velmora_test_main")
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <algorithm> <cstdlib> <cstring>
                              <filesystem> <functional> <memory> <string> <vector>)
  else()
    target_precompile_headers(${target} REUSE_FROM velmora_test_main)
  endif()
endfunction()

# A unit test program runs whole, as a developer runs it: one process for all its suites, since
# starting a sanitized program that links the sample-data writer costs about a second of CPU, as
# much as most of its tests. The longest programs are split into shards by GoogleTest's own
# sharding, which leaves no test out, so they run side by side. The foundation's tests each run in
# a process of their own: they check the process's one log, its lock counters and its thread list
# from their first line.
set(VELMORA_TEST_SHARDS velmora_effects_tests 4 velmora_screens_options_tests 2
    velmora_scenario_talk_tests 2 velmora_week_hub_tests 2 velmora_screens_title_tests 2)
set(VELMORA_TESTS_IN_OWN_PROCESS velmora_foundation_tests)
# Above the longest shard on a busy two-core machine under the sanitizers, so a hang is reported
# with what the program printed.
set(VELMORA_UNIT_TIMEOUT 900)

function(velmora_gtest target)
  target_link_libraries(${target} PRIVATE velmora_test_main)
  velmora_test_program(${target})
  if(target IN_LIST VELMORA_TESTS_IN_OWN_PROCESS)
    # Its tests are found by asking it at test time; a sanitized start on a busy machine can take
    # far longer than the listing's default 5 s.
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 600 PROPERTIES LABELS unit)
    return()
  endif()
  list(FIND VELMORA_TEST_SHARDS ${target} at)
  if(at EQUAL -1)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES LABELS unit TIMEOUT ${VELMORA_UNIT_TIMEOUT})
    return()
  endif()
  math(EXPR at "${at} + 1")
  list(GET VELMORA_TEST_SHARDS ${at} shards)
  math(EXPR last "${shards} - 1")
  foreach(shard RANGE ${last})
    set(name ${target}.shard${shard})
    add_test(NAME ${name} COMMAND ${target})
    set_tests_properties(${name} PROPERTIES LABELS unit TIMEOUT ${VELMORA_UNIT_TIMEOUT}
                         ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}")
  endforeach()
endfunction()

# A play test program: its tests are read from its sources when the build is configured, so each
# can carry its own labels and time limit.
function(velmora_play_gtest target)
  target_link_libraries(${target} PRIVATE velmora_test_main)
  get_target_property(sources ${target} SOURCES)
  gtest_add_tests(TARGET ${target} SOURCES ${sources} SKIP_DEPENDENCY TEST_LIST tests)
  foreach(test IN LISTS tests)
    string(REGEX REPLACE "\\..*" "" suite "${test}")
    if(suite IN_LIST VELMORA_SLOW_PLAY_SUITES)
      set_tests_properties(${test} PROPERTIES LABELS "play;slow" TIMEOUT ${VELMORA_SLOW_PLAY_TIMEOUT})
    else()
      set_tests_properties(${test} PROPERTIES LABELS play TIMEOUT ${VELMORA_PLAY_TIMEOUT})
    endif()
    set_tests_properties(${test} PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  endforeach()
  velmora_test_program(${target})
endfunction()

# Records a test program of the build's set under velmora_test_programs.
function(velmora_test_program target)
  if(NOT TARGET velmora_test_programs)
    add_custom_target(velmora_test_programs)
  endif()
  add_dependencies(velmora_test_programs ${target})
endfunction()

# True in <out> when the build's set holds the standalone unit test programs (those outside the
# areas).
function(velmora_builds_all_tests out)
  if(VELMORA_TESTS AND VELMORA_TEST_SET STREQUAL "all")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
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
    # A room inside one of its library's own folders (platform/window/server) is that folder's:
    # its files and the folder's include one another freely.
    foreach(folder IN LISTS folders)
      set(room FALSE)
      foreach(other IN LISTS folders)
        string(FIND "${folder}" "${other}/" at)
        if(at EQUAL 0)
          set(room TRUE)
        endif()
      endforeach()
      if(NOT room)
        string(APPEND text "${folder} links ${DEPS_folders} tests ${TEST_DEPS_folders}\n")
      endif()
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
    velmora_library_pch(${target} "${ARG_SHIFT_JIS}")
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
  if(NOT VELMORA_TESTS)
    return()
  endif()
  set(unit_sources)
  set(play_sources)
  foreach(src IN LISTS test_sources)
    get_filename_component(file ${src} NAME)
    if(file MATCHES "(Play|PlayThrough)Test\\.cpp$")
      list(APPEND play_sources ${src})
    else()
      list(APPEND unit_sources ${src})
    endif()
  endforeach()
  set(threaded FALSE)
  if(target IN_LIST VELMORA_TSAN_AREAS)
    set(threaded TRUE)
  endif()
  if(unit_sources AND (VELMORA_TEST_SET STREQUAL "all" OR threaded))
    velmora_area_tests(${target} ${target}_tests "${unit_sources}" "${ARG_TEST_DEPS}")
    velmora_gtest(${target}_tests)
  endif()
  if(play_sources AND VELMORA_TEST_SET MATCHES "^(all|timing)$")
    velmora_area_tests(${target} ${target}_play_tests "${play_sources}" "${ARG_TEST_DEPS}")
    velmora_play_gtest(${target}_play_tests)
  endif()
endfunction()

function(velmora_area_tests area program sources test_deps)
  add_executable(${program} ${sources})
  target_link_libraries(${program} PRIVATE ${area} velmora_test_support ${test_deps}
                        GTest::gtest GTest::gmock)
  # The window layer's test seam is out of the program; the tests of every area above it may use
  # it through another area's fixtures (an area whose own tests include it names it in TEST_DEPS).
  if(TARGET velmora_platform_window_testing)
    target_link_libraries(${program} PRIVATE velmora_platform_window_testing)
  endif()
  velmora_test_flags(${program})
endfunction()

# The tests started through xvfb-run share one lock: two at once can pick the same free display
# number, and the second then runs on the first one's server (its window manager refused there).
# A test of a test program's filter on a virtual X server with the given screens (SDL's x11 driver),
# for what needs a real display; the suite skips itself on the dummy driver. Added only when the
# build finds xvfb-run (scripts/setup installs it).
function(velmora_display_test name program filter screens)
  find_program(VELMORA_TOOL_xvfb_run xvfb-run)
  if(NOT VELMORA_TOOL_xvfb_run OR NOT TARGET ${program})
    return()
  endif()
  add_test(NAME ${name}
           COMMAND ${VELMORA_TOOL_xvfb_run} -a -s "${screens}" $<TARGET_FILE:${program}> --gtest_filter=${filter})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=x11" LABELS unit SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
    RESOURCE_LOCK xvfb_run)
endfunction()

# A test of a test program's filter under a window manager on a virtual X server, as a person's
# desktop would have the window: openbox, or the one MANAGER names from the table of
# tests/support/run-under-manager ("none" for no manager at all). Added only when the build finds
# xvfb-run, the manager and the X tools the test asks the manager and reads the window back with
# (scripts/setup installs them); ARGN names further tools it needs. SCREENS gives the server's
# screens in place of one 1280x1024 screen; LABELS and TIMEOUT replace unit and 900 s.
function(velmora_window_manager_test name program filter)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "SCREENS;MANAGER;LABELS;TIMEOUT" "")
  if(NOT TARGET ${program})
    return()
  endif()
  if(NOT arg_SCREENS)
    set(arg_SCREENS "-screen 0 1280x1024x24")
  endif()
  if(NOT arg_MANAGER)
    set(arg_MANAGER openbox)
  endif()
  if(NOT arg_LABELS)
    set(arg_LABELS unit)
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 900)
  endif()
  set(tools xvfb-run wmctrl xprop xwininfo ${arg_UNPARSED_ARGUMENTS})
  if(NOT arg_MANAGER STREQUAL "none")
    list(APPEND tools ${arg_MANAGER})
  endif()
  foreach(tool ${tools})
    string(MAKE_C_IDENTIFIER "VELMORA_TOOL_${tool}" found)
    find_program(${found} ${tool})
    if(NOT ${found})
      return()
    endif()
  endforeach()
  # -br: the root is painted black where a window leaves it, as a desktop paints its background.
  # Without it the server leaves there whatever was on the screen, so a window the manager shrinks
  # leaves its old picture around (and under) its new place whatever the program draws.
  add_test(NAME ${name}
           COMMAND ${VELMORA_TOOL_xvfb_run} -a -s "${arg_SCREENS} -br"
                   sh ${PROJECT_SOURCE_DIR}/tests/support/run-under-manager ${arg_MANAGER}
                   $<TARGET_FILE:${program}> --gtest_filter=${filter})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=x11" LABELS "${arg_LABELS}" TIMEOUT ${arg_TIMEOUT}
    SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]" RESOURCE_LOCK xvfb_run)
endfunction()
