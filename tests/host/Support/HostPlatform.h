// The core with the stand-in's runtime services and small protocols on top: variables, the clock, PCDs, status codes,
// collation, SMBIOS and device path text. A program that uses it depends on the libraries Core and Runtime.
#pragma once

#include <Library/ProtocolLib.h>
#include <Pi/StatusCode.h>

#include <functional>
#include <string>
#include <vector>

#include "Support/HostCore.h"

// To be called once the core runs. The clock stands at 2024-02-28 13:45:56.
void StartHostPlatform();

class PlatformTest : public CoreTest {
 protected:
  explicit PlatformTest(const HOST_CORE_OPTIONS& Options = {}) : CoreTest{Options} { StartHostPlatform(); }
};

// For a test of a platform without it, or with a double in its place.
template <typename Protocol>
void RemoveProtocol() {
  for (const auto [Handle, Interface] : HandlesWith<Protocol>()) {
    UninstallProtocols(Handle, Interface);
  }
}

// Variables

// From now on SetVariable answers Status, for every variable or for those of one name. Success ends the refusal.
void RefuseVariableWrites(EFI_STATUS Status = EFI_OUT_OF_RESOURCES, std::u16string Name = {});

// The variable store as a reset leaves it: only the non-volatile variables remain, and no event is told of changes.
void RestartVariables();
// The same after the power was off: none remain.
void EraseVariables();

// What the firmware has told the platform

// ResetSystem is recorded here, calls gOnReset, which may call Host::Stop, and otherwise returns.
extern std::vector<EFI_RESET_TYPE> gResets;
extern std::function<void()> gOnReset;

struct REPORTED_CODE {
  EFI_STATUS_CODE_TYPE Type;
  EFI_STATUS_CODE_VALUE Value;
  EFI_GUID CallerId;
};
extern std::vector<REPORTED_CODE> gStatusCodes;
