# How each kind of build compiles. QUARVEL_BUILD is one of:
#
#   firmware  PE32+ images for the flash
#   host      the same sources for this machine, under the sanitizers
#   tools     the flash builder, which the firmware build makes for itself
if(NOT QUARVEL_BUILD)
  message(FATAL_ERROR "Choose a preset: cmake --preset firmware, or cmake --preset host")
endif()

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_EXTENSIONS OFF)

find_program(CCACHE ccache)
if(CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE})
endif()

# A member of a service table takes every parameter of its interface, needed or not, and a record is zero wherever its
# initialiser is silent. Bytes from outside are looked at through record types.
add_compile_options(-Wall -Wextra -Wimplicit-fallthrough -Werror -Wno-unused-parameter -Wno-missing-field-initializers
                    -fno-strict-aliasing)

# Assertions name their file from firmware/ on, wherever the tree lies. A compiler cache passes relative paths.
file(RELATIVE_PATH relative_root ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}/.)
string(REGEX REPLACE "/\\.?$" "" relative_root ${relative_root})
foreach(root ${PROJECT_SOURCE_DIR} ${relative_root})
  add_compile_options(-fmacro-prefix-map=${root}/= -fmacro-prefix-map=${root}/firmware/=)
endforeach()

if(QUARVEL_BUILD STREQUAL "firmware")
  enable_language(ASM)
  add_compile_definitions(FIXED=constexpr)
  set(firmware_flags
      -Os -flto -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics -mno-red-zone -mno-sse -mno-mmx
      -mno-stack-arg-probe -mno-ms-bitfields -fno-stack-protector -fno-asynchronous-unwind-tables -fno-unwind-tables
      -ffunction-sections -fdata-sections -Wglobal-constructors)
  if(QUARVEL_SYMBOLS)
    list(APPEND firmware_flags -gdwarf-4 -funwind-tables)
  endif()
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${firmware_flags}>")
  set(CMAKE_CXX_LINK_EXECUTABLE "lld-link <LINK_FLAGS> <OBJECTS> <LINK_LIBRARIES> /out:<TARGET>")
  add_link_options(/lldmingw /machine:x64 /nodefaultlib /driver /opt:ref /opt:icf /timestamp:0 /debug
                   /pdbaltpath:%_PDB% /pdbsourcepath:/quarvel /merge:.buildid=.rdata /map)
else()
  add_compile_definitions(FIXED=)
  add_link_options(-fuse-ld=lld -Wl,--gc-sections)
  add_compile_options(-ffunction-sections)
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endif()

if(QUARVEL_BUILD STREQUAL "tools")
  add_compile_options(-O1)
elseif(QUARVEL_BUILD STREQUAL "host")
  set(sanitizers -fsanitize=address,undefined -fno-sanitize=vptr,function -fno-sanitize-recover=all)
  add_compile_options(${sanitizers} -gline-tables-only -fno-omit-frame-pointer)
  add_link_options(${sanitizers})
endif()
