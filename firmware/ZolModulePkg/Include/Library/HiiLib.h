// What a driver needs of HII: its package lists, its strings, configuration headers and the browser's copy of a store.
#pragma once

#include <Library/HiiOpCodeLib.h>
#include <Library/HiiPackageBlob.h>
#include <Library/HiiServicesLib.h>
#include <Library/MemoryAllocationLib.h>

#include <initializer_list>

// Package lists

// Registers the packages of all the blobs as one list. Null when there are none, or the database refuses them.
EFI_HII_HANDLE HiiPackagesAdd(const EFI_GUID* PackageListGuid, EFI_HANDLE DeviceHandle,
                              std::initializer_list<HII_PACKAGE_BLOB> Blobs);
void HiiPackagesRemove(EFI_HII_HANDLE HiiHandle);

using HiiPackageListPtr = PoolPtr<EFI_HII_PACKAGE_LIST_HEADER>;

// A copy of the list as the database holds it now.
EFI_STATUS HiiPackageListExport(EFI_HII_HANDLE Handle, HiiPackageListPtr& List);
EFI_STATUS HiiPackageListGuidGet(EFI_HII_HANDLE Handle, EFI_GUID* Guid);

// The lists with this GUID, or all lists without one, closed by a null handle. Null when there are none.
PoolPtr<EFI_HII_HANDLE[]> HiiHandlesGet(const EFI_GUID* PackageListGuid);

// Strings

// Gives the string this text in each of the ';'-separated languages, by default in all that the list has. An id of 0
// asks for a new string. The result is the id, or 0 on failure.
EFI_STRING_ID HiiStringSet(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID StringId, const CHAR16* String,
                           const CHAR8* SupportedLanguages = nullptr);

// The text in the given language if the list has that, else in the platform's, else in the list's first. The status
// tells a string that is not there (EFI_NOT_FOUND, EFI_INVALID_LANGUAGE) from one that the pool had no room for
// (EFI_OUT_OF_RESOURCES); Text is null on any failure.
EFI_STATUS HiiStringRead(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID StringId, PoolString& Text,
                         const CHAR8* Language = nullptr);
// The same, null on any failure.
PoolString HiiStringGet(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID StringId, const CHAR8* Language = nullptr);

// The ';'-separated languages of the list's strings.
EFI_STATUS HiiSupportedLanguagesRead(EFI_HII_HANDLE HiiHandle, PoolAsciiString& Languages);
PoolAsciiString HiiSupportedLanguagesGet(EFI_HII_HANDLE HiiHandle);

// Configuration strings

// "GUID=...&NAME=...&PATH=...", where an absent argument leaves its value empty. Null for a handle without a path.
PoolString HiiConfigHdrBuild(const EFI_GUID* Guid, const CHAR16* Name, EFI_HANDLE DriverHandle);

// Lowers the hexadecimal digits of every value, in place.
CHAR16* ConfigStringHexLower(CHAR16* ConfigString);

// Whether both strings have the same text from the start marker up to the stop marker.
bool HiiConfigElementMatch(const CHAR16* FirstString, const CHAR16* SecondString, const CHAR16* StartSearchString,
                           const CHAR16* StopSearchString);

// An absent GUID or name matches any.
bool HiiConfigHdrMatches(const CHAR16* ConfigHdr, const EFI_GUID* Guid, const CHAR16* Name);

PoolString HiiBlockToConfig(const CHAR16* ConfigRequest, const UINT8* Block, UINTN BlockSize);

// The browser's copy of a store, while it shows the form set

// With Results, hands them to the browser and returns them. Without, returns the browser's values as a new pool
// string. Null on failure.
CHAR16* HiiBrowserAccess(const EFI_GUID* VariableGuid, const CHAR16* VariableName, CHAR16* Results);

bool HiiBrowserDataRead(const EFI_GUID* VariableGuid, const CHAR16* VariableName, UINTN BufferSize, void* Buffer);

// RequestElement, "&OFFSET=...&WIDTH=...", limits what is written; without it the whole buffer is.
bool HiiBrowserDataWrite(const EFI_GUID* VariableGuid, const CHAR16* VariableName, UINTN BufferSize, const void* Buffer,
                         const CHAR16* RequestElement = nullptr);
