// The system table's console output and error output, which write to every connected device that their variable names.
#include <Library/UefiLib.h>

#include <optional>

#include "Console/Combiner/Membership.h"
#include "Console/Console.h"
#include "Console/Text/TextScreen.h"
#include "DriverModel/Driver.h"

namespace Console {
namespace {

using OUTPUT = EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL;

struct MEMBER {
  OUTPUT* Text;
  EFI_GRAPHICS_OUTPUT_PROTOCOL* Graphics;  // may be null
};

// Keeps the combined console's attribute and cursor, and judges each request, whether or not there is a device.
class Model final : public TextScreen {};

class CombinedOutput : public OUTPUT {
 public:
  CombinedOutput()
      : OUTPUT{.Reset = Broadcast<&OUTPUT::Reset>,
               .OutputString = Broadcast<&OUTPUT::OutputString>,
               .TestString = Broadcast<&OUTPUT::TestString>,
               .QueryMode =
                   [](OUTPUT* This, auto... Rest) {
                     OUTPUT* Screen = &static_cast<CombinedOutput*>(This)->Screen;
                     return Screen->QueryMode(Screen, Rest...);
                   },
               .SetMode = Broadcast<&OUTPUT::SetMode>,
               .SetAttribute = Broadcast<&OUTPUT::SetAttribute>,
               .ClearScreen = Broadcast<&OUTPUT::ClearScreen>,
               .SetCursorPosition = Broadcast<&OUTPUT::SetCursorPosition>,
               .EnableCursor = Broadcast<&OUTPUT::EnableCursor>,
               .Mode = nullptr} {
    Mode = Screen.Mode;
  }

  EFI_STATUS InstallAs(EFI_HANDLE& TableHandle, OUTPUT*& TableInterface) {
    RETURN_IF_ERROR(InstallProtocols<OUTPUT>(Handle, this));
    TableHandle = Handle;
    TableInterface = this;
    return EFI_SUCCESS;
  }

  [[nodiscard]] bool Has(const OUTPUT* Device) const { return std::ranges::count(Members, Device, &MEMBER::Text) != 0; }

  void Join(MEMBER Device) {
    if (const TplGuard Guard{TPL_NOTIFY}; Has(Device.Text) || !Members.Append(Device)) {
      return;
    }
    ShowGraphics();
  }

  void Leave(const OUTPUT* Device) {
    {
      const TplGuard Guard{TPL_NOTIFY};
      Members.RemoveIf([&](const MEMBER& Member) { return Member.Text == Device; });
    }
    ShowGraphics();
  }

  // Brings a device to this console's state, without erasing it unless its mode has to change.
  void Align(OUTPUT* Device) const {
    if (Device->Mode->Mode != Mode->Mode) {
      Device->SetMode(Device, Mode->Mode);
    }
    Device->SetAttribute(Device, Mode->Attribute);
    Device->EnableCursor(Device, Mode->CursorVisible);
    Device->SetCursorPosition(Device, Mode->CursorColumn, Mode->CursorRow);
  }

 private:
  // What the model refuses reaches no device. A device that fails does not keep the others from their turn.
  template <auto Function, typename... Arguments>
  static EFI_STATUS Broadcast(OUTPUT* This, Arguments... Values) {
    CombinedOutput& Console = *static_cast<CombinedOutput*>(This);
    const TplGuard Guard{TPL_NOTIFY};
    EFI_STATUS Result = (Console.Screen.*Function)(&Console.Screen, Values...);
    RETURN_IF_ERROR(Result);
    for (const MEMBER& Member : Console.Members) {
      if (const EFI_STATUS Status = (Member.Text->*Function)(Member.Text, Values...); Status != EFI_SUCCESS) {
        Result = Status;
      }
    }
    return Result;
  }

  // The handle carries the graphics output of the first member that has one.
  void ShowGraphics() {
    const MEMBER* Display = std::ranges::find_if(Members, &MEMBER::Graphics);
    EFI_GRAPHICS_OUTPUT_PROTOCOL* Wanted = Display != Members.end() ? Display->Graphics : nullptr;
    const auto* Shown = ProtocolOn<EFI_GRAPHICS_OUTPUT_PROTOCOL>(Handle);
    if (Shown != Wanted && Shown != nullptr) {
      UninstallProtocols(Handle, Shown);
    }
    if (Shown != Wanted && Wanted != nullptr) {
      InstallProtocols(Handle, Wanted);
    }
  }

  EFI_HANDLE Handle = nullptr;
  Model Screen;
  PoolVector<MEMBER> Members;
};

CombinedOutput* mOutput;
CombinedOutput* mErrorOutput;

// Runs on every output device, and looks at ConOut and ErrOut each time the device is connected.
class OutputDevice : public DriverOn<OUTPUT> {
 public:
  static bool Supports(EFI_HANDLE Controller, OUTPUT& /*Output*/, RemainingPath /*Remaining*/) {
    return DevicePathOfHandle(Controller) != nullptr;
  }

  ~OutputDevice() {
    mOutput->Leave(Parent());
    mErrorOutput->Leave(Parent());
  }

  EFI_STATUS Start(RemainingPath Remaining) {
    FoundForOutput.emplace(CON_OUT_DEV_VARIABLE, ControllerPath());
    FoundForErrors.emplace(ERR_OUT_DEV_VARIABLE, ControllerPath());
    return Resume(Remaining);
  }

  // Errors appear wherever the device's cursor is; only the console output leads.
  EFI_STATUS Resume(RemainingPath /*Remaining*/) {
    if (!IsNamedIn(CON_OUT_VARIABLE, ControllerPath())) {
      mOutput->Leave(Parent());
    } else if (!mOutput->Has(Parent())) {
      mOutput->Align(Parent());
      mOutput->Join({Parent(), ProtocolOn<EFI_GRAPHICS_OUTPUT_PROTOCOL>(Controller())});
    }
    if (IsNamedIn(ERR_OUT_VARIABLE, ControllerPath())) {
      mErrorOutput->Join({Parent(), nullptr});
    } else {
      mErrorOutput->Leave(Parent());
    }
    return EFI_SUCCESS;
  }

 private:
  std::optional<Listing> FoundForOutput;
  std::optional<Listing> FoundForErrors;
};

}  // namespace

EFI_STATUS InstallCombinedOutput() {
  mOutput = PoolNew<CombinedOutput>().release();
  mErrorOutput = PoolNew<CombinedOutput>().release();
  if (mOutput == nullptr || mErrorOutput == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  RETURN_IF_ERROR(mOutput->InstallAs(gST->ConsoleOutHandle, gST->ConOut));
  RETURN_IF_ERROR(mErrorOutput->InstallAs(gST->StandardErrorHandle, gST->StdErr));
  TableChecksumUpdate(gST->Hdr);
  return InstallDriver<OutputDevice>();
}

}  // namespace Console
