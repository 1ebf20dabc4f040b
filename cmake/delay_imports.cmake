# System DLLs that nothing before the first frame calls are bound when first
# called, not when the process starts: under Wine the common controls alone
# take 30-90 ms and 5.5 MB, the certificate library 20 ms and 3.4 MB, and
# every start would pay for them before its window shows.
#
# For each such DLL a delay-import library named like the system's import
# library (lib<dll>.a) is made at configure time (scripts/make_delay_lib.sh)
# into a folder that the linker searches first, so every -l<dll> of the tree
# and of libcurl's link interface binds lazily with no change to the targets.
# __delayLoadHelper2 comes from the toolchain's mingwex.
set(NIMBEX_DELAY_LOADED comctl32 crypt32 bcrypt wininet ws2_32 iphlpapi dnsapi shell32 oleacc version)

set(_delay_dir "${CMAKE_BINARY_DIR}/delay-imports")
file(MAKE_DIRECTORY "${_delay_dir}")
string(REGEX REPLACE "gcc(-posix)?$" "" _tool_prefix "${CMAKE_C_COMPILER}")
foreach(_dll ${NIMBEX_DELAY_LOADED})
  set(_system_lib "${CMAKE_FIND_ROOT_PATH}/lib/lib${_dll}.a")
  set(_delay_lib "${_delay_dir}/lib${_dll}.a")
  if(NOT EXISTS "${_delay_lib}" OR "${_system_lib}" IS_NEWER_THAN "${_delay_lib}"
     OR "${CMAKE_SOURCE_DIR}/scripts/make_delay_lib.sh" IS_NEWER_THAN "${_delay_lib}")
    execute_process(COMMAND bash "${CMAKE_SOURCE_DIR}/scripts/make_delay_lib.sh" "${_tool_prefix}" "${NIMBEX_ARCH}"
                            "${_system_lib}" "${_dll}" "${_delay_lib}"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/scripts/make_delay_lib.sh")
# Searched before the system's folder.
add_link_options("-L${_delay_dir}")
