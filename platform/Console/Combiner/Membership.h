// A device's place in the variables of one console.
#pragma once

#include <Library/DevicePathLib.h>

namespace Console {

// While it lives, the device is listed in the variable of the devices found.
class Listing {
 public:
  Listing(const CHAR16* FoundVariable, const EFI_DEVICE_PATH_PROTOCOL* Device);
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;
  ~Listing();

 private:
  const CHAR16* Variable;
  DevicePathPtr Device;
};

// Whether one of the variable's instances is exactly the device's path.
bool IsNamedIn(const CHAR16* Variable, const EFI_DEVICE_PATH_PROTOCOL* Device);

}  // namespace Console
