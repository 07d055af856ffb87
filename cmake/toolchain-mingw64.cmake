# Cross-builds for 64-bit Windows with Debian's mingw-w64 (posix threads) and runs what it built
# under Wine, so that ctest and GoogleTest's discovery work unchanged.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SEO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SEO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SEO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${SEO_MINGW_TRIPLE}-windres)

# Libraries built from source for this target live in prefixes of their own (see
# scripts/windows-deps); the search looks there and in the compiler's own root only.
set(SEO_WINDOWS_DEPS "" CACHE STRING "Install prefixes of the dependencies built for Windows")
set(CMAKE_FIND_ROOT_PATH /usr/${SEO_MINGW_TRIPLE} ${SEO_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# zlib's static archive, not its import library: the program must not need the DLL.
set(ZLIB_USE_STATIC_LIBS ON)

# A dynamically linked C++ program does not start under Wine: its runtime DLLs are absent.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Every program runs in one Wine prefix made under the build folder (scripts/wine-prefix).
set(SEO_WINE_PREFIX "" CACHE PATH "Wine prefix the programs of this build run in")
if(SEO_WINE_PREFIX)
  set(seo_wine_prefix ${SEO_WINE_PREFIX})
else()
  set(seo_wine_prefix ${CMAKE_BINARY_DIR}/wine-prefix)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run ${seo_wine_prefix})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SEO_WINDOWS_DEPS SEO_WINE_PREFIX)
