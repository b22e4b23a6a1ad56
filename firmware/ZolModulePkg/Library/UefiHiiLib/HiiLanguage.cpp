// The languages in which a package list has strings.
#include <Library/DebugLib.h>
#include <Library/HiiLib.h>
#include <Library/PoolBuffer.h>

PoolAsciiString HiiSupportedLanguagesGet(EFI_HII_HANDLE HiiHandle) {
  ASSERT(HiiHandle != nullptr);
  PoolBuffer Languages;
  Languages.Fill([HiiHandle](UINTN* Size, void* Buffer) {
    CHAR8 Scratch = 0;
    return gHiiStringProtocol->GetLanguages(gHiiStringProtocol, HiiHandle,
                                            Buffer != nullptr ? static_cast<CHAR8*>(Buffer) : &Scratch, Size);
  });
  return Languages.Take<CHAR8[]>();
}
