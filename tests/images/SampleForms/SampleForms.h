// A driver whose forms have every kind of statement, for trying the form browser. The device manager lists it.
#pragma once

#include <Library/DriverEntryPoint.h>
#include <Library/HiiPackageBlob.h>
#include <Uefi/IfrOpCodes.h>

namespace SampleForms {

inline constexpr EFI_GUID MAIN_FORM_SET_GUID = "8D1F4C60-27AB-4E95-B3D8-5A60E9C7124F"_guid;
inline constexpr EFI_GUID SECOND_FORM_SET_GUID = "8D1F4C61-27AB-4E95-B3D8-5A60E9C7124F"_guid;

// Signalling it makes the browser read the counter of events.
inline constexpr EFI_GUID REFRESH_GROUP_GUID = "8D1F4C62-27AB-4E95-B3D8-5A60E9C7124F"_guid;

struct [[gnu::packed]] SETTINGS {
  CHAR16 Name[8] = {};
  CHAR16 Password[8] = {};
  UINT8 Turbo = 0;
  UINT8 Speed = 2;
  UINT8 Retries = 3;
  UINT8 Voltage = 0;
  UINT16 Port = 0x3F8;
  UINT8 Order[3] = {1, 2, 3};
  EFI_HII_DATE Date = {2024, 2, 29};
  EFI_HII_TIME Time = {6, 30, 0};
  UINT8 Ticks = 0;  // counts how often it has been read by itself
  UINT8 Events = 0;
  UINT8 Lights = 0;
  UINT8 Switches[24] = {};
};

// What the browser has saved. Each save is also reported on the debug port.
extern SETTINGS gSettings;

// The password that only the driver knows.
extern CHAR16 gDriverPassword[9];

extern EFI_HII_HANDLE gPackages;

enum QUESTION_ID : EFI_QUESTION_ID {
  QUESTION_TURBO = 1,
  QUESTION_DRIVER_PASSWORD,
  QUESTION_DISMISS,
  QUESTION_RETRIES,
  FIRST_PLAIN_QUESTION,
};

extern const HII_PACKAGE_BLOB gForms;
extern const HII_PACKAGE_BLOB gStrings;
extern const DRIVER_IMAGE gImage;

}  // namespace SampleForms
