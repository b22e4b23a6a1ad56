# clang and lld-link, making PE32+ images that need no operating system.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_CXX_COMPILER_TARGET x86_64-w64-mingw32)
set(CMAKE_ASM_COMPILER clang)
set(CMAKE_ASM_COMPILER_TARGET x86_64-w64-mingw32)
find_program(CMAKE_AR llvm-ar REQUIRED)
find_program(CMAKE_RANLIB llvm-ranlib REQUIRED)

# Only the header-only part of this standard library is used; nothing of it is linked.
file(GLOB standard_headers /usr/lib/gcc/x86_64-w64-mingw32/*-win32/include/c++)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${standard_headers} ${standard_headers}/x86_64-w64-mingw32)
