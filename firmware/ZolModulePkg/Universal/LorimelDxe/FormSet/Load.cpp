// Finding form sets in the HII database and loading them.
#include "LorimelDxe/FormSet/Load.h"

#include "LorimelDxe/FormSet/Services.h"
#include "LorimelDxe/FormSet/Strings.h"
#include "LorimelDxe/Parser/Parser.h"

#include <Guid/SetupFormSets.h>
#include <Library/DevicePathLib.h>
#include <Library/HiiLib.h>
#include <Library/HiiRanges.h>
#include <Library/ProtocolLib.h>

namespace Lorimel {
namespace {

struct HOT_KEY_EXCEPTION {
  EFI_GUID FormSetGuid;
  bool HotKeysEnabled;
};

constexpr HOT_KEY_EXCEPTION gHotKeyExceptions[] = {
    {SETUP_BOOT_MENU_FORMSET_GUID, false},
    {SETUP_DEVICES_FORMSET_GUID, false},
    {SETUP_MAINTENANCE_FORMSET_GUID, false},
    {SETUP_FILE_BROWSE_FORMSET_GUID, false},
};

EFI_STATUS FindInPackage(HiiPackage Package, EFI_GUID& FormSetGuid, PoolBuffer& Data) {
  const IfrOps Ops = OpCodesOf(Package);
  for (const IfrOp Op : Ops) {
    if (Op.Type() != EFI_IFR_FORM_SET_OP) {
      continue;
    }
    const auto Classes = FormSetClassesOf(Op);
    if (!Classes) {
      return EFI_INVALID_PARAMETER;
    }
    const EFI_GUID& Guid = Op.As<EFI_IFR_FORM_SET>()->Guid;
    if (FormSetGuid == ZERO_GUID || FormSetGuid == Guid || std::ranges::count(*Classes, FormSetGuid) != 0) {
      const Bytes Ifr = Package.Data.subspan(Op.Data.data() - Package.Data.data());
      Data = PoolBuffer{Ifr.size()};
      if (!Data) {
        return EFI_OUT_OF_RESOURCES;
      }
      CopyMem(Data.Data(), Ifr.data(), Ifr.size());
      FormSetGuid = Guid;
      return EFI_SUCCESS;
    }
  }
  return Ops.Malformed() ? EFI_INVALID_PARAMETER : EFI_NOT_FOUND;
}

void SetDisplayGlobals(const FORMSET_RECORD& FormSet) {
  const bool IsFrontPage = FormSet.FormSetSubClass == IFR_SUBCLASS_FRONT_PAGE;
  gFormSetKindBits = IsFrontPage ? FORMSET_KIND_FRONT_PAGE : FORMSET_KIND_PLATFORM_SETUP;
  if (std::ranges::count(FormSet.ClassGuids, EFI_HII_PLATFORM_SETUP_FORMSET_GUID) != 0) {
    gFormSetKindBits |= FORMSET_KIND_PLATFORM_SETUP;
  }
  if (IsFrontPage) {
    gBannerHiiHandle = FormSet.PackageListHandle;
  }

  gHotKeysEnabled = !IsFrontPage;
  for (const HOT_KEY_EXCEPTION& Exception : gHotKeyExceptions) {
    if (Exception.FormSetGuid == FormSet.FormSetGuid) {
      gHotKeysEnabled = Exception.HotKeysEnabled;
    }
  }
}

}  // namespace

EFI_STATUS FormSetIfrFind(EFI_HII_HANDLE HiiHandle, EFI_GUID& FormSetGuid, PoolBuffer& Data) {
  if (HiiHandle == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  HiiPackageListPtr List;
  RETURN_IF_ERROR(HiiPackageListExport(HiiHandle, List));
  const HiiPackages Packages = PackagesOf(*List);
  for (const HiiPackage Package : Packages) {
    if (const EFI_STATUS Status = FindInPackage(Package, FormSetGuid, Data); Status != EFI_NOT_FOUND) {
      return Status;
    }
  }
  return Packages.Malformed() ? EFI_INVALID_PARAMETER : EFI_NOT_FOUND;
}

EFI_STATUS FormSetLoad(EFI_HII_HANDLE HiiHandle, EFI_GUID& FormSetGuid, FormSetPtr& FormSet, bool UpdateGlobals) {
  FormSetPtr Loaded{PoolNew<FORMSET_RECORD>().release()};
  if (!Loaded) {
    return EFI_OUT_OF_RESOURCES;
  }
  RETURN_IF_ERROR(FormSetIfrFind(HiiHandle, FormSetGuid, Loaded->IfrData));
  Loaded->IfrLength = Loaded->IfrData.Size();
  Loaded->PackageListHandle = HiiHandle;
  Loaded->FormSetGuid = FormSetGuid;

  RETURN_IF_ERROR(
      gBrowserHiiDatabase->GetPackageListHandle(gBrowserHiiDatabase, HiiHandle, &Loaded->OwnerDriverHandle));
  Loaded->DriverAccess = ProtocolOn<EFI_HII_CONFIG_ACCESS_PROTOCOL>(Loaded->OwnerDriverHandle);

  RETURN_IF_ERROR(ParseFormSetIfr(*Loaded));
  if (UpdateGlobals) {
    SetDisplayGlobals(*Loaded);
  }
  FormSet = std::move(Loaded);
  return EFI_SUCCESS;
}

EFI_STATUS AllHiiHandles(PoolVector<EFI_HII_HANDLE>& HiiHandles) {
  const auto List = [](UINTN* Size, void* Buffer) {
    return gBrowserHiiDatabase->ListPackageLists(gBrowserHiiDatabase, EFI_HII_PACKAGE_TYPE_ALL, nullptr, Size,
                                                 static_cast<EFI_HII_HANDLE*>(Buffer));
  };
  PoolBuffer Listed;
  EFI_HII_HANDLE Scratch = nullptr;
  const EFI_STATUS Status = Listed.Fill(List, &Scratch);
  if (Status == EFI_NOT_FOUND) {
    return EFI_SUCCESS;
  }
  RETURN_IF_ERROR(Status);
  return HiiHandles.AppendAll(Listed.Elements<EFI_HII_HANDLE>()) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS HiiHandleOfDriver(EFI_HANDLE DriverHandle, EFI_HII_HANDLE& HiiHandle) {
  HiiHandle = nullptr;
  PoolVector<EFI_HII_HANDLE> HiiHandles;
  RETURN_IF_ERROR(AllHiiHandles(HiiHandles));
  for (EFI_HII_HANDLE Each : HiiHandles) {
    EFI_HANDLE Owner = nullptr;
    const EFI_STATUS Status = gBrowserHiiDatabase->GetPackageListHandle(gBrowserHiiDatabase, Each, &Owner);
    if (!EFI_ERROR(Status) && Owner == DriverHandle) {
      HiiHandle = Each;
      break;
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS DevicePathOfString(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID PathString, PoolBuffer& Path) {
  const PoolString Text = BrowserStringGetOrNull(PathString, HiiHandle);
  if (!Text) {
    return EFI_OUT_OF_RESOURCES;
  }
  const UINTN Size = StrLen(Text.get()) / 2;
  if (Size == 0) {
    return EFI_NOT_FOUND;
  }
  PoolBuffer Bytes{Size};
  if (!Bytes) {
    return EFI_OUT_OF_RESOURCES;
  }
  const CHAR16* Digits = Text.get();
  for (UINT8& Byte : Bytes.View()) {
    if (!CharIsHexDigit(Digits[0]) || !CharIsHexDigit(Digits[1])) {
      break;
    }
    Byte = static_cast<UINT8>(InternalHexCharToUintn(Digits[0]) << 4 | InternalHexCharToUintn(Digits[1]));
    Digits += 2;
  }
  const auto* FirstNode = Bytes.As<EFI_DEVICE_PATH_PROTOCOL>();
  if (FirstNode == nullptr || !DevicePathIsValid(FirstNode, Bytes.Size())) {
    return EFI_NOT_FOUND;
  }
  Path = std::move(Bytes);
  return EFI_SUCCESS;
}

}  // namespace Lorimel
