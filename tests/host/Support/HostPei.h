// The pre-memory phase on the host: the real foundation over a volume of modules whose code is the test's own.
//
// The guest has RAM from 1 MiB to almost 2 GiB, laid out as the reset code does it. The move to permanent memory copies
// the heap and then overwrites the old one; only the stack, which is the program's, stays where it is. Every volume
// ends where a page begins that cannot be touched, so that code which reads past a volume faults at once.
//
// A program that uses this DEPENDS on Ostrel and VolumeBuilder.
#pragma once

#include <Pi/PeiServices.h>

#include <functional>

#include "Flash/VolumeBuilder.h"

inline constexpr UINT64 HOST_PEI_MEMORY_END = 0x7FFF'0000;

// A module's file with a real image, and a dependency expression unless that is empty.
Flash::File PeimFile(const EFI_GUID& Name,
                     const std::function<EFI_STATUS(EFI_PEI_FILE_HANDLE, EFI_PEI_SERVICES**)>& Entry,
                     const Flash::Blob& Depex = {});

// A module that only installs permanent memory.
Flash::File MemoryPeimFile(UINT64 Base = 64_MiB, UINT64 Length = 16_MiB);

// Boots, once in a test, from a volume with the foundation and these files. Returns when the DXE loader is entered or
// a module calls PausePei, and answers whether it was the first. Either way the PEI services go on working.
bool BootPei(const std::vector<Flash::File>& Files, const Flash::VolumeOptions& Options = {});
[[noreturn]] void PausePei();

// Copies a volume to end at End, a page boundary, and answers where it begins. The page at End is made inaccessible.
const void* PlaceBeforeGuard(Bytes Volume, UINT64 End);

// Just the services, in temporary memory, for a test that plays the module itself.
EFI_PEI_SERVICES** StartPeiServices();
