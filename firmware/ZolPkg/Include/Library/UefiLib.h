// Small helpers over the system table. Those for protocols, events, variables and the console have headers of their
// own.
#pragma once

#include <Library/ConsoleLib.h>
#include <Library/EventLib.h>
#include <Library/ProtocolLib.h>
#include <Library/VariableLib.h>

#include <initializer_list>

EFI_STATUS UefiLibInit(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable);

// Not-found leaves a null pointer.
EFI_STATUS ConfigTableLookup(const EFI_GUID* TableGuid, void** Table);

inline constexpr UINTN ISO_639_CODE_LENGTH = 3;

// The supported entry that begins with the first candidate to match one, or null. Supported is a run of three-letter
// codes with Iso639, and otherwise a list of RFC 4646 tags with ';' between them, where "en-GB" falls back to "en".
// An empty candidate is passed over, and a null one ends the list.
PoolAsciiString LanguageBestMatch(const CHAR8* SupportedLanguages, bool Iso639,
                                  std::initializer_list<const CHAR8*> Candidates);

// Null for any other node, and for one too short to hold the name.
const EFI_GUID* FvFileNodeNameGuid(const EFI_DEVICE_PATH_PROTOCOL* FvDevicePathNode);
void FvFileNodeInit(MEDIA_FW_VOL_FILEPATH_DEVICE_PATH* FvDevicePathNode, const EFI_GUID* NameGuid);
