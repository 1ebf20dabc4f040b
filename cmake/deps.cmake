# Dependencies prepared by ./nimbex setup from Debian sources (see scripts/setup.sh).
set(_src "${NIMBEX_DEPS}/src")

# libcurl: static, Schannel, HTTP(S) only; one prefix per architecture.
find_package(CURL CONFIG REQUIRED PATHS "${NIMBEX_DEPS}/curl-${NIMBEX_ARCH}" NO_DEFAULT_PATH)

# c-ares: static, for DNS queries that must reach the server they name, of
# either address family (the platform's DnsQuery_A takes IPv4 servers only).
find_package(c-ares CONFIG REQUIRED PATHS "${NIMBEX_DEPS}/c-ares-${NIMBEX_ARCH}" NO_DEFAULT_PATH)

# zlib linked in: Windows has no zlib1.dll beside a shipped program.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

# minizip from zlib's contrib folder.
set(_mz "${_src}/zlib/tree/contrib/minizip")
add_library(minizip STATIC ${_mz}/ioapi.c ${_mz}/unzip.c ${_mz}/zip.c ${_mz}/iowin32.c)
target_include_directories(minizip SYSTEM PUBLIC ${_mz})
target_link_libraries(minizip PUBLIC ZLIB::ZLIB)
target_compile_options(minizip PRIVATE -w)

# pugixml.
add_library(pugixml STATIC "${_src}/pugixml/tree/src/pugixml.cpp")
target_include_directories(pugixml SYSTEM PUBLIC "${_src}/pugixml/tree/src")
target_compile_options(pugixml PRIVATE -w)
# No stream or std::string interface and no XPath: the skins use neither, and the
# streams alone would bring in the C++ library's locales (about 600 KB of code).
target_compile_definitions(pugixml PUBLIC PUGIXML_NO_STL PUGIXML_NO_XPATH)

# stb_image from Debian's libstb-dev (headers only; the folder holds nothing else).
find_path(NIMBEX_STB_DIR stb_image.h PATHS /usr/include/stb NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT NIMBEX_STB_DIR)
  message(FATAL_ERROR "stb_image.h not found in /usr/include/stb: run ./nimbex setup (package libstb-dev)")
endif()
add_library(stb_image INTERFACE)
target_include_directories(stb_image SYSTEM INTERFACE "${NIMBEX_STB_DIR}")

# GoogleTest/GoogleMock, for both builds (the shipped one runs a selection).
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory("${_src}/googletest/tree" "${CMAKE_BINARY_DIR}/_deps/googletest" EXCLUDE_FROM_ALL SYSTEM)
