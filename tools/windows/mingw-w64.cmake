# Cross-building for 64-bit Windows with MinGW-w64 on Debian:
#   cmake -DCMAKE_TOOLCHAIN_FILE=tools/windows/mingw-w64.cmake ...
# The -posix compilers, as the -win32 ones have no std::thread or std::mutex.
# Programs link statically, so that they need none of MinGW's runtime DLLs.
# TAVRENDEL_WINDOWS_PREFIX names the folder where tools/windows/dependencies
# installed the static libraries (utf8proc, libgettextpo, GoogleTest); tests
# run under Wine through tools/windows/wine-run.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw})
if(DEFINED TAVRENDEL_WINDOWS_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH ${TAVRENDEL_WINDOWS_PREFIX})
    list(APPEND CMAKE_PREFIX_PATH ${TAVRENDEL_WINDOWS_PREFIX})
    # pkg-config finds the libraries of the prefix (utf8proc's libutf8proc.pc)
    # and none of the build machine's.
    set(ENV{PKG_CONFIG_LIBDIR} ${TAVRENDEL_WINDOWS_PREFIX}/lib/pkgconfig)
    set(ENV{PKG_CONFIG_PATH} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Only the static libraries: the programs carry all they need.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
# The system's calls of Windows 10 and later, in their UTF-16 forms; the C
# library's gmtime_r and the like; and
# utf8proc linked statically, so its header must not ask for its DLL.
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0A00 -DUNICODE -D_UNICODE -D_POSIX_THREAD_SAFE_FUNCTIONS -DUTF8PROC_STATIC")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0A00 -DUNICODE -D_UNICODE -D_POSIX_THREAD_SAFE_FUNCTIONS -DUTF8PROC_STATIC")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)
# The try_compile projects see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAVRENDEL_WINDOWS_PREFIX)
