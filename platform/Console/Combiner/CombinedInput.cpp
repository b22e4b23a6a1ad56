// The system table's console input, which gives the keys of every connected device that ConIn names.
#include <Library/UefiLib.h>

#include "Console/Combiner/Membership.h"
#include "Console/Console.h"
#include "Console/Text/KeySource.h"
#include "DriverModel/Driver.h"

namespace Console {
namespace {

struct MEMBER {
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL* Basic;
  EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* Extended;  // may be null

  EFI_STATUS Read(EFI_KEY_DATA& Stroke) const {
    return Extended != nullptr ? Extended->ReadKeyStrokeEx(Extended, &Stroke)
                               : Basic->ReadKeyStroke(Basic, &Stroke.Key);
  }
};

class CombinedInput final : public KeySource {
 public:
  EFI_STATUS Join(MEMBER Device) {
    const TplGuard Guard{TPL_NOTIFY};
    return Members.Append(Device) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
  }

  void Leave(const EFI_SIMPLE_TEXT_INPUT_PROTOCOL* Device) {
    const TplGuard Guard{TPL_NOTIFY};
    Members.RemoveIf([&](const MEMBER& Member) { return Member.Basic == Device; });
  }

 private:
  std::optional<EFI_KEY_DATA> Receive() override {
    for (const MEMBER& Member : Members) {
      if (EFI_KEY_DATA Stroke{}; !EFI_ERROR(Member.Read(Stroke))) {
        return Stroke;
      }
    }
    return std::nullopt;
  }

  EFI_STATUS SetToggles(EFI_KEY_TOGGLE_STATE Toggles) override {
    EFI_STATUS Status = EFI_UNSUPPORTED;
    for (const MEMBER& Member : Members) {
      if (Member.Extended != nullptr && !EFI_ERROR(Member.Extended->SetState(Member.Extended, &Toggles))) {
        Status = EFI_SUCCESS;
      }
    }
    return Status;
  }

  PoolVector<MEMBER> Members;
};

CombinedInput* mInput;

// Runs on every input device, and looks at ConIn each time the device is connected.
class InputDevice : public DriverOn<EFI_SIMPLE_TEXT_INPUT_PROTOCOL> {
 public:
  static bool Supports(EFI_HANDLE Controller, EFI_SIMPLE_TEXT_INPUT_PROTOCOL& /*Input*/, RemainingPath /*Remaining*/) {
    return DevicePathOfHandle(Controller) != nullptr;
  }

  ~InputDevice() { mInput->Leave(Parent()); }

  EFI_STATUS Start(RemainingPath Remaining) {
    Found.emplace(CON_IN_DEV_VARIABLE, ControllerPath());
    return Resume(Remaining);
  }

  EFI_STATUS Resume(RemainingPath /*Remaining*/) {
    mInput->Leave(Parent());
    if (!IsNamedIn(CON_IN_VARIABLE, ControllerPath())) {
      return EFI_SUCCESS;
    }
    return mInput->Join({Parent(), ProtocolOn<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL>(Controller())});
  }

 private:
  std::optional<Listing> Found;
};

}  // namespace

EFI_STATUS InstallCombinedInput() {
  mInput = PoolNew<CombinedInput>().release();
  if (mInput == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  RETURN_IF_ERROR(mInput->CreateEvents());
  EFI_HANDLE Handle = nullptr;
  RETURN_IF_ERROR(InstallProtocols(Handle, mInput->Basic(), mInput->Extended()));
  gST->ConsoleInHandle = Handle;
  gST->ConIn = mInput->Basic();
  TableChecksumUpdate(gST->Hdr);
  return InstallDriver<InputDevice>();
}

}  // namespace Console
