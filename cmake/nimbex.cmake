# Small helpers shared by the CMakeLists of the tree.

# Put a shipped file into dist/<arch>/.
function(nimbex_ship target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${NIMBEX_DIST}"
    LIBRARY_OUTPUT_DIRECTORY "${NIMBEX_DIST}"
    PREFIX "")
  # Sections aligned in the file as in memory: the loader then maps the image
  # instead of copying all of it into the process, and only the pages that
  # run are read in.
  target_link_options(${target} PRIVATE -s -Wl,--file-alignment=4096)
  # Unused code left out. Not in the 32-bit build: there the delay-import name
  # tables live in sections of their own that nothing refers to
  # (scripts/make_delay_lib.sh), and the collector would drop them.
  if(NIMBEX_ARCH STREQUAL "win64")
    target_link_options(${target} PRIVATE -Wl,--gc-sections)
  endif()
endfunction()

# A GoogleTest executable run under Wine by ctest.
#   nimbex_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS x] [OFFLINE])
# OFFLINE runs it in a network namespace of its own with nothing but a loopback
# that is down: whatever the program under test looks up or sends goes nowhere.
# In the shipped i686 build only the programs NIMBEX_SHIPPED_TESTS names are made.
function(nimbex_add_test name)
  cmake_parse_arguments(T "OFFLINE" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NIMBEX_ARCH STREQUAL "win32" AND NOT name IN_LIST NIMBEX_SHIPPED_TESTS)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
  set(_offline "")
  if(T_OFFLINE)
    set(_offline unshare -n)
  endif()
  add_test(NAME ${name}
           COMMAND ${_offline} "${CMAKE_SOURCE_DIR}/tests/wine-run.sh" $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "NIMBEX_SOURCE=${CMAKE_SOURCE_DIR};NIMBEX_DIST=${NIMBEX_DIST}"
    LABELS "${T_LABELS}")
endfunction()

# A test run in a world of tests/world (namespaces, DNS servers, the account
# service simulator and a Wine prefix of its own), torn down when it ends.
#   nimbex_add_world_test(NAME WORLD net|login SOURCES a.cpp ... LIBS lib...
#     [INCLUDES dir...] [DEPENDS target...] [ENVIRONMENT A=1...] [SHIPPED "globs"])
# builds the GoogleTest program NAME_tests and runs each of its tests in a
# process of its own inside the world; SHIPPED narrows the shipped i686 build's
# run to the tests the globs name (WORLD_TESTS_ONLY).
#   nimbex_add_world_test(NAME WORLD net RUN command...)
# runs the command inside the world instead (the world script's --run).
function(nimbex_add_world_test name)
  cmake_parse_arguments(W "" "WORLD;SHIPPED" "SOURCES;LIBS;INCLUDES;DEPENDS;ENVIRONMENT;RUN" ${ARGN})
  if(W_WORLD STREQUAL "net")
    # The doubles of netsh and ipconfig and nxdiag.exe beside the program.
    set(_world_args $<TARGET_FILE_DIR:netsh_double> "${NIMBEX_DIST}/nxdiag.exe")
    set(_world_needs netsh_double ipconfig_double nxdiag)
  elseif(W_WORLD STREQUAL "login")
    # The stand-ins of the dist folder and nxdiag.exe beside the program.
    set(_world_args "${NIMBEX_DIST}")
    set(_world_needs DLL_STUN InstallTAP NICConfiguration nxdiag)
  else()
    message(FATAL_ERROR "nimbex_add_world_test(${name}): WORLD net or login")
  endif()
  set(_script "${CMAKE_SOURCE_DIR}/tests/world/${W_WORLD}_world.sh")
  if(W_RUN)
    add_test(NAME ${name} COMMAND bash "${_script}" --run ${_world_args} -- ${W_RUN})
  else()
    set(_program ${name}_tests)
    add_executable(${_program} ${W_SOURCES})
    target_link_libraries(${_program} PRIVATE ${W_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${_program} PRIVATE "${CMAKE_SOURCE_DIR}/tests" ${W_INCLUDES})
    add_dependencies(${_program} ${_world_needs} ${W_DEPENDS})
    add_test(NAME ${name} COMMAND bash "${_script}" $<TARGET_FILE:${_program}> ${_world_args})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 900 LABELS world)
  if(W_ENVIRONMENT)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT ${W_ENVIRONMENT})
  endif()
  if(W_SHIPPED AND NIMBEX_ARCH STREQUAL "win32")
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "WORLD_TESTS_ONLY=${W_SHIPPED}")
  endif()
endfunction()

# A version resource for a shipped file: nimbex_version_resource(OUT_VAR FILENAME DESCRIPTION [DLL])
function(nimbex_version_resource out filename description)
  string(REPLACE "." "," NIMBEX_VERSION_COMMAS "${PROJECT_VERSION}")
  set(NIMBEX_FILENAME "${filename}")
  set(NIMBEX_DESCRIPTION "${description}")
  if(ARGN STREQUAL "DLL")
    set(NIMBEX_FILETYPE "VFT_DLL")
  else()
    set(NIMBEX_FILETYPE "VFT_APP")
  endif()
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${filename}.version.rc")
  configure_file("${CMAKE_SOURCE_DIR}/resources/version.rc.in" "${rc}" @ONLY)
  set(${out} "${rc}" PARENT_SCOPE)
endfunction()
