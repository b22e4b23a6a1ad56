// The two UEFI protocols in which a driver names itself and its controllers. They differ only in their language codes.
#pragma once

#include <Uefi/Types.h>

// The names stay the driver's.
struct COMPONENT_NAME_SERVICES {
  using Self = const COMPONENT_NAME_SERVICES;

  EFI_STATUS (*GetDriverName)(Self* This, const CHAR8* Language, const CHAR16** DriverName);
  EFI_STATUS (*GetControllerName)(Self* This, EFI_HANDLE ControllerHandle, EFI_HANDLE ChildHandle,
                                  const CHAR8* Language, const CHAR16** ControllerName);
  const CHAR8* SupportedLanguages;
};

// Three-letter ISO 639-2 codes, which a list runs together.
struct EFI_COMPONENT_NAME_PROTOCOL : COMPONENT_NAME_SERVICES {
  static constexpr EFI_GUID Guid = "107A772C-D5E1-11D4-9A46-0090273FC14D"_guid;
};

// RFC 4646 tags, with ';' between those of a list.
struct EFI_COMPONENT_NAME2_PROTOCOL : COMPONENT_NAME_SERVICES {
  static constexpr EFI_GUID Guid = "6A7A5CFF-E8D9-4F70-BADA-75AB3025CE14"_guid;
};
