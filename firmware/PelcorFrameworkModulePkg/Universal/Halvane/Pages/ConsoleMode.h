// The resolution and text mode of the setup menus, and those that the console had before them.
#pragma once

#include <Protocol/SimpleTextOutput.h>

namespace Halvane {

inline FIXED UINT32 PcdSetupGraphicsWidth = 800;
inline FIXED UINT32 PcdSetupGraphicsHeight = 600;

// The boot maintenance manager changes these two.
inline UINT32 PcdSetupTextColumns = 80;
inline UINT32 PcdSetupTextRows = 25;

struct EXTENT {
  UINTN Width;
  UINTN Height;

  bool operator==(const EXTENT&) const = default;
};

// Zero for a mode that the console lacks.
EXTENT TextSizeOf(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* Text, INT32 Mode);

// Only the first call of a boot counts. It takes the console's present mode for booting, and the settings for setup.
void SaveConsoleModes();

// Unsupported, with the console unchanged, when it has no graphics or no such mode, or no modes have been saved.
EFI_STATUS SwitchConsoleMode(bool SetupMode);

}  // namespace Halvane
