// The HII string protocol. The languages of a package list share their ids, and every string is in the system font.
#include <Library/HiiStringTable.h>

#include "Hii/PackageList.h"
#include "Hii/Protocols.h"

namespace Hii {
namespace {

using Self = EFI_HII_STRING_PROTOCOL::Self;

StringPackage* StringsOf(const PACKAGE_LIST& List, const CHAR8* Language) {
  return StringsIn(List.Contents, PrimaryTag(BytesAt(Language, AsciiStrLen(Language))));
}

EFI_STRING_ID LastIdOf(const PACKAGE_LIST& List) {
  EFI_STRING_ID Last = 0;
  for (const PACKAGE& Package : List.Contents) {
    Last = Package.Strings ? std::max(Last, Package.Strings->LastId()) : Last;
  }
  return Last;
}

Bytes TextOf(const CHAR16* String) {
  return BytesAt(String, StrSize(String));
}

EFI_STATUS AddLanguage(PACKAGE_LIST& List, const CHAR8* Tag, const CHAR16* Name) {
  const StringTable::LANGUAGE Language{.Tag = Tag, .Name = Name != nullptr ? Name : u""};
  BlobWriter Measure;
  StringTable::PutPackage(Measure, {}, Language);
  PoolVector<UINT8> Package;
  if (!Package.Resize(Measure.Size())) {
    return EFI_OUT_OF_RESOURCES;
  }
  BlobWriter Writer{Package.data()};
  StringTable::PutPackage(Writer, {}, Language);
  return AppendPackage(List.Contents, {Package});
}

EFI_STATUS NewString(Self* /*This*/, EFI_HII_HANDLE PackageList, EFI_STRING_ID* StringId, const CHAR8* Language,
                     const CHAR16* LanguageName, const CHAR16* String, const EFI_FONT_INFO* /*FontInfo*/) {
  if (StringId == nullptr || Language == nullptr || String == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  PACKAGE_LIST* List = FindList(PackageList);
  if (List == nullptr) {
    return EFI_NOT_FOUND;
  }
  if (StringsOf(*List, Language) == nullptr) {
    RETURN_IF_ERROR(AddLanguage(*List, Language, LanguageName));
  }
  const EFI_STRING_ID LastId = LastIdOf(*List);
  RETURN_IF_ERROR(LastId < MAX_UINT16 ? StringsOf(*List, Language)->Set(LastId + 1, TextOf(String))
                                      : EFI_OUT_OF_RESOURCES);
  *StringId = LastId + 1;
  return EFI_SUCCESS;
}

EFI_STATUS GetString(Self* /*This*/, const CHAR8* Language, EFI_HII_HANDLE PackageList, EFI_STRING_ID StringId,
                     CHAR16* String, UINTN* StringSize, EFI_FONT_INFO** FontInfo) {
  if (Language == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const PACKAGE_LIST* List = FindList(PackageList);
  if (List == nullptr) {
    return EFI_NOT_FOUND;
  }
  const StringPackage* Strings = StringsOf(*List, Language);
  const Bytes Text = Strings != nullptr ? Strings->Get(StringId) : Bytes{};
  if (Text.empty()) {
    const auto HasString = [StringId](const PACKAGE& Package) {
      return Package.Strings && !Package.Strings->Get(StringId).empty();
    };
    return std::ranges::any_of(List->Contents, HasString) ? EFI_INVALID_LANGUAGE : EFI_NOT_FOUND;
  }
  if (FontInfo != nullptr) {
    *FontInfo = nullptr;
  }
  return Deliver(String, StringSize, [Text](BlobWriter& Writer) { Writer.PutBytes(Text); });
}

EFI_STATUS SetString(Self* /*This*/, EFI_HII_HANDLE PackageList, EFI_STRING_ID StringId, const CHAR8* Language,
                     const CHAR16* String, const EFI_FONT_INFO* /*FontInfo*/) {
  if (StringId == 0 || Language == nullptr || String == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const PACKAGE_LIST* List = FindList(PackageList);
  StringPackage* Strings = List != nullptr && StringId <= LastIdOf(*List) ? StringsOf(*List, Language) : nullptr;
  return Strings != nullptr ? Strings->Set(StringId, TextOf(String)) : EFI_NOT_FOUND;
}

EFI_STATUS GetLanguages(Self* /*This*/, EFI_HII_HANDLE PackageList, CHAR8* Languages, UINTN* LanguagesSize) {
  const PACKAGE_LIST* List = FindList(PackageList);
  if (List == nullptr) {
    return EFI_NOT_FOUND;
  }
  return Deliver(Languages, LanguagesSize, [List](BlobWriter& Writer) {
    for (const PACKAGE& Package : List->Contents) {
      if (!Package.Strings) {
        continue;
      }
      if (Writer.Size() != 0) {
        Writer.Put(';');
      }
      Writer.PutBytes(Package.Strings->Language());
    }
    Writer.Put('\0');
  });
}

}  // namespace

constinit const EFI_HII_STRING_PROTOCOL gStrings = {
    .NewString = NewString,
    .GetString = GetString,
    .SetString = SetString,
    .GetLanguages = GetLanguages,
    .GetSecondaryLanguages = Unsupported,
};

}  // namespace Hii
