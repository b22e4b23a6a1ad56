// The platform with the stand-in's HII services on top, and the HII library ready for use. A program that uses it also
// depends on the libraries Hii and UefiHiiLib.
#pragma once

#include <Library/DebugLib.h>
#include <Library/HiiLib.h>

#include <string>

#include "Hii/Hii.h"
#include "Support/HostPlatform.h"

// To be called once the platform runs.
inline void StartHostHii() {
  ASSERT_EFI_ERROR(Hii::Install());
  HiiServicesInit(gImageHandle, gST);
}

class HiiTest : public PlatformTest {
 protected:
  explicit HiiTest(const HOST_CORE_OPTIONS& Options = {}) : PlatformTest{Options} { StartHostHii(); }
};

// A pool string as something that an expectation can compare and print.
inline std::u16string TextOf(const PoolString& String) {
  return String ? String.get() : u"(null)";
}
