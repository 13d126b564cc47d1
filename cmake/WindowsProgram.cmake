# The whole program for 64-bit Windows, cross-built inside the Linux build: this source tree configured a second
# time, in <build>/windows-program, with the mingw-w64 toolchain (mingw-w64-posix.cmake) against the static Qt,
# libcurl and pugixml that scripts/windows-deps.sh builds once into the user's cache folder. That folder is
# HOSTRUNE_WINDOWS_DEPS, the last line the script prints (scripts/test.sh passes it).
#
# The result: windows-program/bin/hostrune.exe, hostrune-scripted.exe and the Windows test programs
# (tests/windows/programs). scripts/package-windows.sh configures the same way for the download.
#
# Sets HOSTRUNE_WINDOWS_PROGRAM_DIR to the folder of those programs, or to nothing (with a warning) when the
# dependencies are not there.

include_guard(GLOBAL)
include(ExternalProject)

set(HOSTRUNE_WINDOWS_DEPS "" CACHE PATH
    "The Windows dependencies (Qt, libcurl, pugixml for mingw-w64): the last line scripts/windows-deps.sh prints")
set(HOSTRUNE_WINDOWS_PROGRAM_DIR "")
if(NOT HOSTRUNE_WINDOWS_DEPS OR NOT EXISTS "${HOSTRUNE_WINDOWS_DEPS}/.complete")
    message(STATUS "HOSTRUNE_WINDOWS_DEPS names no finished build of the Windows dependencies "
                    "(\"${HOSTRUNE_WINDOWS_DEPS}\"): hostrune.exe and its tests under Wine are left out. "
                    "scripts/test.sh builds them (bash scripts/windows-deps.sh prints the folder to pass).")
    return()
endif()

# The cross build's arguments; package-windows.sh passes the same.
set(HOSTRUNE_WINDOWS_CONFIGURE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${HOSTRUNE_WINDOWS_DEPS}/qt/lib/cmake/Qt6/qt.toolchain.cmake
    # Qt's toolchain file names the mingw-w64 one it was built with; the checkout's own is used instead, so the
    # cache may outlive the checkout that built it.
    -DQT_CHAINLOAD_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-posix.cmake
    -DQT_ADDITIONAL_PACKAGES_PREFIX_PATH=${HOSTRUNE_WINDOWS_DEPS}
    -DHOSTRUNE_TESTS=OFF
    -DHOSTRUNE_BENCH=OFF)

set(windows_args ${HOSTRUNE_WINDOWS_CONFIGURE_ARGS}
    -DCMAKE_BUILD_TYPE=Release
    -DHOSTRUNE_SCRIPT_HOOKS=ON
    -DHOSTRUNE_WINDOWS_TEST_PROGRAMS=ON
    --log-level=WARNING)
if(CCACHE_PROGRAM)
    list(APPEND windows_args -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM} -DCMAKE_C_COMPILER_LAUNCHER=${CCACHE_PROGRAM})
endif()

set(HOSTRUNE_WINDOWS_PROGRAM_BUILD ${PROJECT_BINARY_DIR}/windows-program)
ExternalProject_Add(windows_program
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${HOSTRUNE_WINDOWS_PROGRAM_BUILD}
    CMAKE_ARGS ${windows_args}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    USES_TERMINAL_CONFIGURE ON
    USES_TERMINAL_BUILD ON)
set(HOSTRUNE_WINDOWS_PROGRAM_DIR ${HOSTRUNE_WINDOWS_PROGRAM_BUILD}/bin)
