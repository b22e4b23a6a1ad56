// The PS/2 keyboard. After a reset it sends scan code set 2 and the controller does not translate. The driver leaves it
// so and sends no command, whose answer would mix with the keys that were typed ahead.
#include <Library/IoLib.h>

#include "Console/Console.h"
#include "Console/Isa/IsaDevice.h"
#include "Console/Keyboard/ScanCodes.h"
#include "Console/Text/KeySource.h"
#include "DriverModel/Driver.h"

namespace Console {
namespace {

constexpr UINT8 STATUS_HAS_BYTE = 0x01;
constexpr UINT8 STATUS_FROM_MOUSE = 0x20;

class Keyboard final : public DriverOn<ISA_DEVICE_PROTOCOL>, KeySource {
 public:
  static bool Supports(EFI_HANDLE /*Controller*/, ISA_DEVICE_PROTOCOL& Device, RemainingPath /*Remaining*/) {
    return Device.Hid == PNP_KEYBOARD;
  }

  EFI_STATUS Start(RemainingPath /*Remaining*/) {
    RETURN_IF_ERROR(CreateEvents());
    return Publish(Basic(), Extended());
  }

 private:
  std::optional<EFI_KEY_DATA> Receive() override {
    for (;;) {
      const UINT8 Status = PortRead8(Parent()->Port + KEYBOARD_STATUS_OFFSET);
      if ((Status & STATUS_HAS_BYTE) == 0) {
        return std::nullopt;
      }
      const UINT8 Byte = PortRead8(Parent()->Port);
      if ((Status & STATUS_FROM_MOUSE) != 0) {
        continue;
      }
      if (const std::optional<EFI_KEY_DATA> Stroke = Decoder.Feed(Byte)) {
        return Stroke;
      }
    }
  }

  EFI_STATUS SetToggles(EFI_KEY_TOGGLE_STATE Toggles) override {
    Decoder.SetToggles(Toggles);
    return EFI_SUCCESS;
  }

  ScanCodeDecoder Decoder;
};

}  // namespace

EFI_STATUS InstallKeyboard() {
  return InstallDriver<Keyboard>();
}

}  // namespace Console
