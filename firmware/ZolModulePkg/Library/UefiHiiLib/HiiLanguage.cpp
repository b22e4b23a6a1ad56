// The languages in which a package list has strings.
#include <Library/DebugLib.h>
#include <Library/HiiLib.h>
#include <Library/PoolBuffer.h>

PoolAsciiString HiiSupportedLanguagesGet(EFI_HII_HANDLE HiiHandle) {
  ASSERT(HiiHandle != nullptr);
  const auto Get = [HiiHandle](UINTN* Size, void* Buffer) {
    return gHiiStringProtocol->GetLanguages(gHiiStringProtocol, HiiHandle, static_cast<CHAR8*>(Buffer), Size);
  };
  PoolBuffer Languages;
  CHAR8 Scratch = 0;
  Languages.Fill(Get, &Scratch);
  return Languages.Take<CHAR8[]>();
}
