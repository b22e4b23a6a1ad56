# The words in which the CMakeLists.txt files describe the project. A folder's sources are found by themselves, and a
# private header is included from its folder's own name on: "Halvane/Hotkey.h".

set(NATIVE_TOOLS_DIR ${PROJECT_BINARY_DIR}/native)
set(FLASH_BUILDER ${NATIVE_TOOLS_DIR}/bin/FlashBuilder)

function(quarvel_sources result)
  set(patterns)
  foreach(folder ${ARGN})
    list(APPEND patterns ${folder}/*.cpp)
    if(QUARVEL_BUILD STREQUAL "firmware")
      list(APPEND patterns ${folder}/*.S)
    endif()
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${patterns})
  set(${result} ${sources} PARENT_SCOPE)
endfunction()

# quarvel_library(<name> <folder>... [DEPENDS <library>...])
#
# Every library has BaseLib. Assembly files are for the firmware build only.
function(quarvel_library name folder)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" DEPENDS)
  quarvel_sources(sources ${folder} ${ARG_UNPARSED_ARGUMENTS})
  list(FILTER sources EXCLUDE REGEX "/${folder}/Image\\.cpp$")
  if(NOT sources)
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  else()
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
  endif()
  get_filename_component(parent ${CMAKE_CURRENT_SOURCE_DIR}/${folder} DIRECTORY)
  target_include_directories(${name} ${scope} ${parent})
  target_link_libraries(${name} ${scope} ${ARG_DEPENDS})
  if(NOT name STREQUAL "BaseLib")
    target_link_libraries(${name} ${scope} BaseLib)
  endif()
endfunction()

# quarvel_image(<name> <folder> KIND <kind> GUID <file name> ENTRY <extern "C" symbol>
#               [DEPEX <GUID of a PPI to wait for>...] [DEPENDS <library>...])
#
# KIND is pei-core, peim, dxe-core, driver, runtime-driver or application. Both builds get the library <name>, which is
# all of the folder but Image.cpp. That file holds what only one image in a program can have, such as the binding of
# the entry point; the firmware build links it with the library into <name>.efi.
function(quarvel_image name folder)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "KIND;GUID;ENTRY" "DEPEX;DEPENDS")
  quarvel_library(${name} ${folder} DEPENDS ${ARG_DEPENDS})
  if(NOT QUARVEL_BUILD STREQUAL "firmware")
    return()
  endif()

  add_executable(${name}.efi ${folder}/Image.cpp)
  target_link_libraries(${name}.efi PRIVATE ${name})
  target_link_options(${name}.efi PRIVATE /entry:${ARG_ENTRY})

  if(ARG_KIND MATCHES "^pei")
    # It runs where it lies in the volume: file offsets equal addresses, and zero-filled data is written out.
    target_link_options(${name}.efi PRIVATE /align:32 /filealign:32 /mllvm:-nozero-initialized-in-bss)
  else()
    # The emulator is slow to write to a page that holds code, so the sections get pages of their own.
    target_link_options(${name}.efi PRIVATE /align:4096 /filealign:512)
  endif()

  if(ARG_KIND STREQUAL "application")
    target_link_options(${name}.efi PRIVATE /subsystem:efi_application)
  elseif(ARG_KIND STREQUAL "runtime-driver")
    target_link_options(${name}.efi PRIVATE /subsystem:efi_runtime_driver)
  else()
    target_link_options(${name}.efi PRIVATE /subsystem:efi_boot_service_driver)
  endif()

  # With their debug information the drivers would not fit the volume. Stripping would spoil an in-place layout.
  set(file $<TARGET_FILE:${name}.efi>)
  if(QUARVEL_SYMBOLS AND NOT ARG_KIND MATCHES "^pei")
    add_custom_command(TARGET ${name}.efi POST_BUILD COMMAND llvm-objcopy --strip-debug ${file} ${file}.stripped)
    set(file ${file}.stripped)
  endif()

  set(entry ${ARG_KIND} ${ARG_GUID} ${file} ${ARG_DEPEX})
  list(JOIN entry "," entry)
  set_target_properties(${name} PROPERTIES FLASH_ENTRY ${entry} FLASH_INPUT ${name}.efi)
endfunction()

# quarvel_raw_file(<name> <path> GUID <file name> [KIND peim-sections])
#
# A file of the volume whose one raw section is the file at <path>, which may be generated in this folder. With KIND
# peim-sections, the file at <path> holds the sections of a module instead.
function(quarvel_raw_file name path)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "GUID;KIND" "")
  if(NOT ARG_KIND)
    set(ARG_KIND raw)
  endif()
  get_filename_component(path ${path} ABSOLUTE)
  add_custom_target(${name} DEPENDS ${path})
  set_target_properties(${name} PROPERTIES FLASH_ENTRY "${ARG_KIND},${ARG_GUID},${path}" FLASH_INPUT "${name};${path}")
endfunction()

# quarvel_flash(<name> <image or raw file>...)
#
# <name>.rom in the current build folder: the reset code and a boot volume with these files, in this order.
function(quarvel_flash name)
  if(NOT QUARVEL_BUILD STREQUAL "firmware")
    return()
  endif()
  foreach(file ${ARGN})
    get_target_property(entry ${file} FLASH_ENTRY)
    get_target_property(input ${file} FLASH_INPUT)
    list(APPEND entries ${entry})
    list(APPEND inputs ${input})
  endforeach()
  add_custom_command(
    OUTPUT ${name}.rom
    COMMAND ${FLASH_BUILDER} ${name}.rom $<TARGET_FILE:Reset.efi> ${entries}
    DEPENDS NativeTools ${FLASH_BUILDER} Reset.efi ${inputs})
  add_custom_target(${name} ALL DEPENDS ${name}.rom)
endfunction()

# quarvel_host_test(<name> <folder>... [DEPENDS <library>...])
#
# A GoogleTest program, bin/<name>, in which every test runs in a process of its own.
function(quarvel_host_test name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" DEPENDS)
  quarvel_sources(sources ${ARG_UNPARSED_ARGUMENTS})
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} TestMain)
  add_test(NAME ${name} COMMAND ${name})
endfunction()
