// The second revision of the protocol that compares, matches and converts strings without regard to case.
#pragma once

#include <Base.h>

struct EFI_UNICODE_COLLATION_PROTOCOL {
  static constexpr EFI_GUID Guid = "A4C751FC-23AE-4C3E-92E9-4964CF63F349"_guid;

  INTN (*StriColl)(EFI_UNICODE_COLLATION_PROTOCOL* This, const CHAR16* First, const CHAR16* Second);
  // In the pattern '*' stands for any run of characters, '?' for one, and "[a-cx]" for one of a set.
  BOOLEAN (*MetaiMatch)(EFI_UNICODE_COLLATION_PROTOCOL* This, const CHAR16* String, const CHAR16* Pattern);
  void (*StrLwr)(EFI_UNICODE_COLLATION_PROTOCOL* This, CHAR16* String);
  void (*StrUpr)(EFI_UNICODE_COLLATION_PROTOCOL* This, CHAR16* String);
  void (*FatToStr)(EFI_UNICODE_COLLATION_PROTOCOL* This, UINTN FatSize, const CHAR8* Fat, CHAR16* String);
  // True when a character had to be replaced, so that the name needs a long form.
  BOOLEAN (*StrToFat)(EFI_UNICODE_COLLATION_PROTOCOL* This, const CHAR16* String, UINTN FatSize, CHAR8* Fat);
  const CHAR8* SupportedLanguages;
};
