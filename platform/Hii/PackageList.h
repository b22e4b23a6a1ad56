// The package lists that the database holds.
#pragma once

#include <Library/ListLib.h>
#include <Uefi/Types.h>

#include "Hii/StringPackage.h"

namespace Hii {

// The database's own copy of a package. Only a string package is looked into; the others are their readers' to check.
struct PACKAGE {
  PoolPtr<void> Copy;
  HiiPackage Record;               // as it was handed in
  PoolPtr<StringPackage> Strings;  // null for any other type

  // The GUID counts only for a GUID package.
  bool Is(UINT8 Type, const EFI_GUID& Guid) const;
};

using Packages = PoolVector<PACKAGE>;

// Checks the package and appends a copy.
EFI_STATUS AppendPackage(Packages& Target, HiiPackage Package);

// Null when there are no strings in the language.
StringPackage* StringsIn(const Packages& Candidates, Bytes Language);

struct PACKAGE_LIST {
  static constexpr UINTN SIGNATURE = Signature32("HiiL");
  UINTN Signature = SIGNATURE;
  LIST_NODE Link{};
  EFI_HII_HANDLE Handle = nullptr;
  EFI_GUID Guid{};
  EFI_HANDLE DriverHandle = nullptr;
  Packages Contents;
  bool Notifying = false;  // receivers are running, and must not remove or update this list

  void Export(BlobWriter& Writer) const;
};

extern LIST_NODE gPackageLists;

// Null for a handle that was never given out, or has been removed.
PACKAGE_LIST* FindList(EFI_HII_HANDLE Handle);

// Answers a size probe. Write is called to measure the result, and again to store it if it fits.
template <typename Function>
EFI_STATUS Deliver(void* Buffer, UINTN* Size, Function Write) {
  if (Size == nullptr || (Buffer == nullptr && *Size != 0)) {
    return EFI_INVALID_PARAMETER;
  }
  BlobWriter Measure;
  Write(Measure);
  if (Measure.Size() == 0) {
    return EFI_NOT_FOUND;
  }
  if (std::exchange(*Size, Measure.Size()) < Measure.Size()) {
    return EFI_BUFFER_TOO_SMALL;
  }
  BlobWriter Writer{static_cast<UINT8*>(Buffer)};
  Write(Writer);
  return EFI_SUCCESS;
}

}  // namespace Hii
