// Reads and edits the console variables.
#include "Console/Combiner/Membership.h"

#include <Library/VariableLib.h>

namespace Console {
namespace {

// Rewrites the variable without the device, and then with Addition, which may be null.
void Relist(const CHAR16* Variable, const EFI_DEVICE_PATH_PROTOCOL* Device, const EFI_DEVICE_PATH_PROTOCOL* Addition) {
  const PoolBuffer Old = VariableRead(Variable);
  DevicePathPtr New;
  for (const EFI_DEVICE_PATH_PROTOCOL* Instance : InstancesOf(DevicePathFromBytes(Old.View()))) {
    if (!DevicePathEqual(Instance, Device)) {
      New = DevicePathAppendInstance(New.get(), Instance);
    }
  }
  if (Addition != nullptr) {
    New = DevicePathAppendInstance(New.get(), Addition);
  }
  GlobalVariableWrite(Variable, VARIABLE_BS_RT, DevicePathBytes(New.get()));
}

}  // namespace

Listing::Listing(const CHAR16* FoundVariable, const EFI_DEVICE_PATH_PROTOCOL* Device)
    : Variable{FoundVariable}, Device{DevicePathDuplicate(Device)} {
  Relist(Variable, Device, Device);
}

Listing::~Listing() {
  Relist(Variable, Device.get(), nullptr);
}

bool IsNamedIn(const CHAR16* Variable, const EFI_DEVICE_PATH_PROTOCOL* Device) {
  const PoolBuffer Value = VariableRead(Variable);
  for (const EFI_DEVICE_PATH_PROTOCOL* Instance : InstancesOf(DevicePathFromBytes(Value.View()))) {
    if (DevicePathEqual(Instance, Device)) {
      return true;
    }
  }
  return false;
}

}  // namespace Console
