// Moving the console between its two modes.

#include "Halvane/Pages/ConsoleMode.h"

#include <Library/DebugLib.h>
#include <Library/UefiLib.h>

namespace Halvane {
namespace {

struct CONSOLE_MODE {
  EXTENT Graphics;
  EXTENT Text;
};

bool gConsoleModesSaved = false;
CONSOLE_MODE gBootMode{};
CONSOLE_MODE gSetupMode{};

EXTENT ResolutionOf(const EFI_GRAPHICS_OUTPUT_MODE_INFORMATION& Info) {
  return {Info.HorizontalResolution, Info.VerticalResolution};
}

bool HasResolution(EFI_GRAPHICS_OUTPUT_PROTOCOL* Graphics, UINT32 Mode, EXTENT Wanted) {
  PoolPtr<EFI_GRAPHICS_OUTPUT_MODE_INFORMATION> Info;
  UINTN InfoSize = 0;
  const EFI_STATUS Status = Graphics->QueryMode(Graphics, Mode, &InfoSize, OutPtr{Info});
  return !EFI_ERROR(Status) && ResolutionOf(*Info) == Wanted;
}

EFI_STATUS SetTextSize(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* Text, EXTENT Wanted) {
  if (TextSizeOf(Text, Text->Mode->Mode) == Wanted) {
    return EFI_SUCCESS;
  }
  for (INT32 Mode = 0; Mode < Text->Mode->MaxMode; ++Mode) {
    if (TextSizeOf(Text, Mode) == Wanted) {
      const EFI_STATUS Status = Text->SetMode(Text, Mode);
      ASSERT_EFI_ERROR(Status);
      return Status;
    }
  }
  return EFI_UNSUPPORTED;
}

// A console's driver learns of a new resolution only when it starts.
void ReconnectTextConsoles() {
  const HandleList Consoles{EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL::Guid};
  for (EFI_HANDLE Console : Consoles) {
    gBS->DisconnectController(Console, nullptr, nullptr);
  }
  for (EFI_HANDLE Console : Consoles) {
    gBS->ConnectController(Console, nullptr, nullptr, /*Recursive=*/true);
  }
}

}  // namespace

EXTENT TextSizeOf(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* Text, INT32 Mode) {
  EXTENT Size{};
  return EFI_ERROR(Text->QueryMode(Text, Mode, &Size.Width, &Size.Height)) ? EXTENT{} : Size;
}

void SaveConsoleModes() {
  if (std::exchange(gConsoleModesSaved, true)) {
    return;
  }
  if (auto* Graphics = ProtocolOn<EFI_GRAPHICS_OUTPUT_PROTOCOL>(gST->ConsoleOutHandle)) {
    gBootMode.Graphics = ResolutionOf(*Graphics->Mode->Info);
  }
  if (auto* Text = ProtocolOn<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL>(gST->ConsoleOutHandle)) {
    gBootMode.Text = TextSizeOf(Text, Text->Mode->Mode);
  }
  gSetupMode = {{PcdSetupGraphicsWidth, PcdSetupGraphicsHeight}, {PcdSetupTextColumns, PcdSetupTextRows}};
}

EFI_STATUS SwitchConsoleMode(bool SetupMode) {
  auto* Graphics = ProtocolOn<EFI_GRAPHICS_OUTPUT_PROTOCOL>(gST->ConsoleOutHandle);
  auto* Text = ProtocolOn<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL>(gST->ConsoleOutHandle);
  if (Graphics == nullptr || Text == nullptr) {
    return EFI_UNSUPPORTED;
  }
  const CONSOLE_MODE& Wanted = SetupMode ? gSetupMode : gBootMode;
  for (UINT32 Mode = 0; Mode < Graphics->Mode->MaxMode; ++Mode) {
    if (!HasResolution(Graphics, Mode, Wanted.Graphics)) {
      continue;
    }
    if (ResolutionOf(*Graphics->Mode->Info) == Wanted.Graphics) {
      return SetTextSize(Text, Wanted.Text);
    }
    if (!EFI_ERROR(Graphics->SetMode(Graphics, Mode))) {
      ReconnectTextConsoles();
      return EFI_SUCCESS;
    }
  }
  return EFI_UNSUPPORTED;
}

}  // namespace Halvane
