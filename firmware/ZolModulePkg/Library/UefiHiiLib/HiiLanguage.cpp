// The languages in which a package list has strings.
#include <Library/DebugLib.h>
#include <Library/HiiLib.h>
#include <Library/PoolBuffer.h>

EFI_STATUS HiiSupportedLanguagesRead(EFI_HII_HANDLE HiiHandle, PoolAsciiString& Languages) {
  ASSERT(HiiHandle != nullptr);
  const auto Get = [HiiHandle](UINTN* Size, void* Buffer) {
    return gHiiStringProtocol->GetLanguages(gHiiStringProtocol, HiiHandle, static_cast<CHAR8*>(Buffer), Size);
  };
  PoolBuffer Buffer;
  CHAR8 Scratch = 0;
  const EFI_STATUS Status = Buffer.Fill(Get, &Scratch);
  Languages = Buffer.Take<CHAR8[]>();
  return Status;
}

PoolAsciiString HiiSupportedLanguagesGet(EFI_HII_HANDLE HiiHandle) {
  PoolAsciiString Languages;
  HiiSupportedLanguagesRead(HiiHandle, Languages);
  return Languages;
}
