// The platform's memory test: it checks the RAM that the early phase left untested, and makes it usable.
#pragma once

#include <Base.h>

enum MEMORY_TEST_LEVEL : UINT32 {
  MEMORY_TEST_MINIMAL = 0,
  MEMORY_TEST_QUICK = 1,
  MEMORY_TEST_THOROUGH = 2,
};

struct SYSTEM_MEMORY_TEST_PROTOCOL {
  static constexpr EFI_GUID Guid = "309DE7F1-7F5E-4ACE-B49C-531BE5AA95EF"_guid;

  // EFI_NO_MEDIA: nothing is untested.
  EFI_STATUS (*BeginTest)(SYSTEM_MEMORY_TEST_PROTOCOL* This, MEMORY_TEST_LEVEL Level, BOOLEAN* RequireSoftEccInit);
  // EFI_NOT_FOUND: every range is done. The sizes are given then too, and include the RAM that needed no test.
  EFI_STATUS (*TestNextRange)(SYSTEM_MEMORY_TEST_PROTOCOL* This, UINT64* TestedMemorySize, UINT64* TotalMemorySize,
                              BOOLEAN* ErrorOut, BOOLEAN TestAbort);
  // Makes the RAM usable, also the part that the test has not reached.
  EFI_STATUS (*EndTest)(SYSTEM_MEMORY_TEST_PROTOCOL* This);
};
