# The Windows side of the Linux build's tests, every one named with "windows" (ctest -R windows):
# - windows_platform: the Windows platform layer (tests/windows, a project of its own without Qt);
# - windows_qt.core, .launch, .hosts, .ui: the Qt-based test programs of those folders, cross-built with the whole
#   program (cmake/WindowsProgram.cmake, tests/windows/programs);
# - windows_program.*: hostrune.exe's resources, and a whole-program run of hostrune-scripted.exe
#   (tests/windows/program/WholeProgramTest.cpp, a Linux program that drives it).
# They share one Wine prefix in the build folder, one Wine server and one X server (Xvfb on a display it picks) for
# the run: the "wine" fixture starts them and ends them (run-under-wine.sh).

find_program(HOSTRUNE_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(HOSTRUNE_WINE wine)
find_program(HOSTRUNE_XVFB Xvfb)
find_program(HOSTRUNE_XDOTOOL xdotool)
if(NOT HOSTRUNE_MINGW_CXX OR NOT HOSTRUNE_WINE OR NOT HOSTRUNE_XVFB OR NOT HOSTRUNE_XDOTOOL)
    message(WARNING "x86_64-w64-mingw32-g++-posix, wine, Xvfb or xdotool is missing (bash scripts/setup.sh test "
                    "installs them): the Windows tests fail until they are there")
    add_test(NAME windows_platform COMMAND ${CMAKE_COMMAND} -E false)
    return()
endif()

include(ExternalProject)
set(windows_platform_build ${PROJECT_BINARY_DIR}/windows)
set(windows_platform_args -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-posix.cmake
    -DCMAKE_BUILD_TYPE=Release)
if(CCACHE_PROGRAM)
    list(APPEND windows_platform_args -DCMAKE_C_COMPILER_LAUNCHER=${CCACHE_PROGRAM}
        -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM})
endif()
ExternalProject_Add(windows_platform
    SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}
    BINARY_DIR ${windows_platform_build}
    CMAKE_ARGS ${windows_platform_args}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD ON)

set(wine_prefix ${PROJECT_BINARY_DIR}/wine-prefix)
set(wine_runner ${CMAKE_CURRENT_LIST_DIR}/run-under-wine.sh)
add_test(NAME windows_wine_start COMMAND bash ${wine_runner} start ${wine_prefix})
add_test(NAME windows_wine_stop COMMAND bash ${wine_runner} stop ${wine_prefix})
set_tests_properties(windows_wine_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
set_tests_properties(windows_wine_stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60)

add_test(NAME windows_platform
    COMMAND bash ${wine_runner} run ${wine_prefix} ${windows_platform_build}/windows_platform_tests.exe)
set_tests_properties(windows_platform PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 600)

# The whole program.
include(${PROJECT_SOURCE_DIR}/cmake/WindowsProgram.cmake)
if(NOT HOSTRUNE_WINDOWS_PROGRAM_DIR)
    # Without the dependencies' folder there is no hostrune.exe to run: say so as a failing test rather than pass
    # quietly (scripts/test.sh passes the folder; -E windows leaves all of this out).
    add_test(NAME windows_program COMMAND sh -c
        "echo 'hostrune.exe was not built: configure with -DHOSTRUNE_WINDOWS_DEPS=<the last line of bash scripts/windows-deps.sh>'; exit 1")
    return()
endif()

foreach(folder core launch hosts ui)
    add_test(NAME windows_qt.${folder}
        COMMAND bash ${wine_runner} run ${wine_prefix} ${HOSTRUNE_WINDOWS_PROGRAM_DIR}/${folder}_tests.exe
                -platform offscreen)
    set_tests_properties(windows_qt.${folder} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 900)
endforeach()

add_executable(windows_program_tests ${CMAKE_CURRENT_LIST_DIR}/program/WholeProgramTest.cpp)
target_link_libraries(windows_program_tests PRIVATE hostrune_core GTest::gtest)
target_include_directories(windows_program_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(windows_program_tests PRIVATE
    HOSTRUNE_WINDOWS_PROGRAM_DIR="${HOSTRUNE_WINDOWS_PROGRAM_DIR}"
    HOSTRUNE_WINE_PREFIX="${wine_prefix}"
    HOSTRUNE_WINE_RUNNER="${wine_runner}"
    HOSTRUNE_WINDOWS_RUN_DIR="${PROJECT_BINARY_DIR}/windows-program-run"
    HOSTRUNE_PROJECT_VERSION="${PROJECT_VERSION}")
add_dependencies(windows_program_tests windows_program)
# Both cases start from a fresh copy of the programs in one run folder: under ctest -j they must not overlap, or
# one wipes the folder the other's program is saving into.
gtest_discover_tests(windows_program_tests TEST_PREFIX "windows_program." DISCOVERY_TIMEOUT 120
    PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 900 RESOURCE_LOCK windows_program_run)
