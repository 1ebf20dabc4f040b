# Small helpers shared by the CMakeLists of the tree.

# Put a shipped file into dist/<arch>/.
function(nimbex_ship target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${NIMBEX_DIST}"
    LIBRARY_OUTPUT_DIRECTORY "${NIMBEX_DIST}"
    PREFIX "")
  target_link_options(${target} PRIVATE -s)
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
