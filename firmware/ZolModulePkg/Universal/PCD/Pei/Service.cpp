// Finding a token's value and size, storing it, and telling those who asked.

#include "Pei/Service.h"

#include <Library/BaseMemoryLib.h>
#include <Library/DebugLib.h>
#include <Library/PeiHobLib.h>
#include <Library/PeiMemoryAllocationLib.h>
#include <Library/PeiServicesLib.h>
#include <Ppi/ReadOnlyVariable2.h>

#include <algorithm>

#include "Pei/Pcd.h"

namespace Dorvash {
namespace {

struct TOKEN {
  UINT32 LocalTokenNumber;

  bool Is(UINT32 Kinds) const { return (LocalTokenNumber & Kinds) != 0; }
  UINTN Offset() const { return LocalTokenNumber & TOKEN_OFFSET_MASK; }
  UINTN DatumSize() const { return LocalTokenNumber >> DATUM_SIZE_SHIFT & DATUM_SIZE_MASK; }
  bool IsPointer() const { return DatumSize() == 0; }

  template <typename Head>
  const Head& HeadAs() const {
    return *DatabaseAt<Head>(Offset());
  }
};

TOKEN LocalToken(UINTN TokenNumber) {
  ASSERT(TokenNumber <= PcdDatabaseLayout.LocalTokenCount, "TokenNumber + 1 < 1 + 1");
  return DatabaseAt<TOKEN>(PcdDatabaseLayout.LocalTokens)[TokenNumber - 1];
}

UINT8* GuidHobDataOf(const EFI_GUID& Name) {
  EFI_HOB_GUID_TYPE* GuidHob = FirstGuidHob(Name);
  ASSERT(GuidHob != nullptr);
  return GuidHobData(*GuidHob).data();
}

// SKUs

Bytes SkuIdsOf(TOKEN Token) {
  const auto* List = DatabaseAt<SKU_ID_LIST>(Token.HeadAs<SKU_TOKEN_HEAD>().SkuIdListOffset);
  return BytesAt(List + 1, List->Count);
}

// The first SKU stands in for one that the token does not list.
UINTN ActiveSkuIndex(TOKEN Token) {
  if (!Token.Is(TokenKindSkuEnabled)) {
    return 0;
  }
  const Bytes Ids = SkuIdsOf(Token);
  const auto Active = std::ranges::find(Ids, *DatabaseAt<UINT8>(PcdDatabaseLayout.ActiveSkuId));
  return Active == Ids.end() ? 0 : Active - Ids.begin();
}

// The token that stands for the active SKU's value or head.
TOKEN SkuValueSelect(TOKEN Token, UINTN Size) {
  const UINTN Stride = Token.Is(TokenKindHii)      ? sizeof(HII_TOKEN_HEAD)
                       : Token.Is(TokenKindVpd)    ? sizeof(VPD_TOKEN_HEAD)
                       : Token.Is(TokenKindString) ? sizeof(STRING_TOKEN_HEAD)
                                                   : Size;
  const UINT32 Offset = Token.HeadAs<SKU_TOKEN_HEAD>().SkuValuesOffset + ActiveSkuIndex(Token) * Stride;
  return {(Token.LocalTokenNumber & ~(TOKEN_OFFSET_MASK | TokenKindSkuEnabled)) | Offset};
}

// The sizes of buffer tokens

UINTN PointerSizeIndex(UINTN TokenNumber) {
  UINTN Index = 0;
  for (UINTN Earlier = 1; Earlier < TokenNumber; ++Earlier) {
    if (const TOKEN Token = LocalToken(Earlier); Token.IsPointer()) {
      Index += Token.Is(TokenKindVpd) ? 1 : Token.Is(TokenKindSkuEnabled) ? 1 + SkuIdsOf(Token).size() : 2;
    }
  }
  return Index;
}

struct POINTER_SIZE {
  UINT16 Maximum;
  UINT16& Current;
};

POINTER_SIZE PointerSizeGet(UINTN TokenNumber) {
  const TOKEN Token = LocalToken(TokenNumber);
  UINT16* Sizes = DatabaseAt<UINT16>(PcdDatabaseLayout.PointerSizes) + PointerSizeIndex(TokenNumber);
  return {Sizes[0], Token.Is(TokenKindVpd) ? Sizes[0] : Sizes[1 + ActiveSkuIndex(Token)]};
}

bool PointerSizeFits(UINTN TokenNumber, UINTN* Size) {
  const UINTN Wanted = *Size;
  *Size = std::min<UINTN>(Wanted, PointerSizeGet(TokenNumber).Maximum);
  return *Size == Wanted;
}

// A callback has run since the size was first checked, and Size is the caller's to change.
bool PointerSizeSet(UINTN TokenNumber, UINTN* Size) {
  if (!PointerSizeFits(TokenNumber, Size)) {
    return false;
  }
  PointerSizeGet(TokenNumber).Current = static_cast<UINT16>(*Size);
  return true;
}

// Values

TOKEN ActiveToken(UINTN TokenNumber) {
  const TOKEN Token = LocalToken(TokenNumber);
  if (!Token.Is(TokenKindSkuEnabled)) {
    return Token;
  }
  return SkuValueSelect(Token, Token.IsPointer() ? PointerSizeGet(TokenNumber).Maximum : Token.DatumSize());
}

// The bytes of a value that lies in the database: at Offset, or in the string pool where the head at Offset says.
UINT8* StoredValue(UINTN Offset, bool IsString) {
  return DatabaseAt<UINT8>(IsString ? PcdDatabaseLayout.StringPool + DatabaseAt<STRING_TOKEN_HEAD>(Offset)->StringOffset
                                    : Offset);
}

// The foundation halts on a request for pool that it cannot meet.
bool PoolHasRoomFor(UINTN Size) {
  const EFI_HOB_HANDOFF_INFO_TABLE& Heap = *HobListGet();
  return Size <= MAX_PEI_POOL_SIZE &&
         AlignUp(sizeof(EFI_HOB_MEMORY_POOL) + Size, HOB_ALIGNMENT) <= Heap.EfiFreeMemoryTop - Heap.EfiFreeMemoryBottom;
}

// Empty when there is no such variable or no room for it. Every read takes new pool.
MutableBytes HiiVariableRead(const EFI_GUID* Guid, const CHAR16* Name) {
  const EFI_PEI_READ_ONLY_VARIABLE2_PPI* Variables;
  ASSERT_EFI_ERROR(LocatePpi(Variables));

  UINTN Size = 0;
  if (Variables->GetVariable(Variables, Name, Guid, nullptr, &Size, nullptr) != EFI_BUFFER_TOO_SMALL ||
      !PoolHasRoomFor(Size)) {
    return {};
  }
  void* Data;
  ASSERT_EFI_ERROR(ServiceAllocatePool(Size, &Data));
  ASSERT_EFI_ERROR(Variables->GetVariable(Variables, Name, Guid, nullptr, &Size, Data));
  return MutableBytesAt(Data, Size);
}

UINT8* HiiValue(TOKEN Token, UINTN Size) {
  const auto& Head = Token.HeadAs<HII_TOKEN_HEAD>();
  const MutableBytes Variable = HiiVariableRead(
      TokenSpaceGuid(Head.GuidIndex), DatabaseAt<CHAR16>(PcdDatabaseLayout.StringPool + Head.VariableNameOffset));
  if (!Variable.empty() && RangeFits(Head.VariableOffset, Size, Variable.size())) {
    return Variable.data() + Head.VariableOffset;
  }
  return StoredValue(Head.DefaultOffset, Token.Is(TokenKindString));
}

// Callbacks

std::span<EFI_PEI_PCD_PPI_CALLBACK> CallbacksOf(UINTN TokenNumber) {
  auto& Table = *reinterpret_cast<PCD_CALLBACK_TABLE*>(GuidHobDataOf(PCD_CALLBACK_TABLE_GUID));
  return {&Table[(TokenNumber - 1) * PcdCallbacksPerToken], PcdCallbacksPerToken};
}

void SetCallbacksRun(UINTN ExTokenNumber, const EFI_GUID* Guid, UINTN TokenNumber, const void* Data, UINTN Size) {
  for (const EFI_PEI_PCD_PPI_CALLBACK Callback : CallbacksOf(TokenNumber)) {
    if (Callback != nullptr) {
      Callback(Guid, Guid == nullptr ? TokenNumber : ExTokenNumber, const_cast<void*>(Data), Size);
    }
  }
}

}  // namespace

void PcdDatabaseBuild() {
  const PCD_DATABASE_LAYOUT& Layout = PcdDatabaseLayout;
  CopyMem(ClearMem(AddGuidHob(&PCD_TOKEN_DATABASE_GUID, Layout.Size), Layout.Size), Layout.Image, Layout.ImageSize);

  const UINTN TableSize = Layout.LocalTokenCount * PcdCallbacksPerToken * sizeof(EFI_PEI_PCD_PPI_CALLBACK);
  ClearMem(AddGuidHob(&PCD_CALLBACK_TABLE_GUID, TableSize), TableSize);
}

UINT8* PcdDatabaseLocate() {
  return GuidHobDataOf(PCD_TOKEN_DATABASE_GUID);
}

UINTN ExTokenToLocalToken(const EFI_GUID* Guid, UINTN TokenNumber) {
  const EFI_GUID* Space = GuidFindInBuffer(TokenSpaceGuid(0), PcdDatabaseLayout.GuidCount * sizeof(EFI_GUID), Guid);
  for (const EX_TOKEN_MAP_ENTRY& Entry : ExTokenMap()) {
    if (Entry.SpaceTokenNumber == TokenNumber && TokenSpaceGuid(Entry.GuidIndex) == Space) {
      return Entry.LocalIndex;
    }
  }
  return NO_TOKEN;
}

UINTN PeiPcdGetSize(UINTN TokenNumber) {
  if (TokenNumber == NO_TOKEN) {
    return 0;
  }
  const TOKEN Token = LocalToken(TokenNumber);
  return Token.IsPointer() ? PointerSizeGet(TokenNumber).Current : Token.DatumSize();
}

void* TokenValueAddress(UINTN TokenNumber, UINTN GetSize) {
  if (TokenNumber == NO_TOKEN) {
    return nullptr;
  }
  const UINTN Size = PeiPcdGetSize(TokenNumber);
  ASSERT(GetSize == Size || GetSize == 0, "(GetSize == PeiPcdGetSize(TokenNumber + 1)) || (GetSize == 0)");

  const TOKEN Token = ActiveToken(TokenNumber);
  if (Token.Is(TokenKindHii)) {
    return HiiValue(Token, Size);
  }
  if (Token.Is(TokenKindVpd)) {
    return PointerTo(UINT32{PcdVpdBase + Token.HeadAs<VPD_TOKEN_HEAD>().VpdOffset});
  }
  return StoredValue(Token.Offset(), Token.Is(TokenKindString));
}

EFI_STATUS TokenValueStore(UINTN TokenNumber, const void* Data, UINTN* Size, bool PointerType) {
  if (PcdFullDatabaseEnable == 0) {
    return EFI_UNSUPPORTED;
  }
  if (TokenNumber == NO_TOKEN) {
    return EFI_NOT_FOUND;
  }
  // A token of a fixed size has no entry in PointerSizes, whichever setter it comes through.
  const bool Resizes = PointerType && LocalToken(TokenNumber).IsPointer();
  if (Resizes ? !PointerSizeFits(TokenNumber, Size) : *Size != PeiPcdGetSize(TokenNumber)) {
    return EFI_INVALID_PARAMETER;
  }
  if (TokenNumber <= NonExTokenCount()) {
    SetCallbacksRun(0, nullptr, TokenNumber, Data, *Size);
  }

  const TOKEN Token = ActiveToken(TokenNumber);
  if (Token.Is(TokenKindVpd | TokenKindHii) || (Resizes && !PointerSizeSet(TokenNumber, Size))) {
    return EFI_INVALID_PARAMETER;
  }
  CopyMem(StoredValue(Token.Offset(), Token.Is(TokenKindString)), Data, *Size);
  return EFI_SUCCESS;
}

EFI_STATUS ExTokenValueStore(const EFI_GUID* Guid, UINTN TokenNumber, const void* Data, UINTN* Size, bool PointerType) {
  if (PcdFullDatabaseEnable == 0) {
    return EFI_UNSUPPORTED;
  }
  const UINTN LocalNumber = ExTokenToLocalToken(Guid, TokenNumber);
  if (LocalNumber == NO_TOKEN) {
    return EFI_NOT_FOUND;
  }
  SetCallbacksRun(TokenNumber, Guid, LocalNumber, Data, *Size);
  return TokenValueStore(LocalNumber, Data, Size, PointerType);
}

EFI_STATUS SetCallbackSlotUpdate(const EFI_GUID* Guid, UINTN TokenNumber, EFI_PEI_PCD_PPI_CALLBACK Callback,
                                 bool Register) {
  if (PcdFullDatabaseEnable == 0) {
    return EFI_UNSUPPORTED;
  }
  if (Callback == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  ASSERT(Guid != nullptr || TokenNumber <= NonExTokenCount(), "TokenNumber + 1 < (1 - 0U) + 1");
  const UINTN LocalNumber = Guid == nullptr ? TokenNumber : ExTokenToLocalToken(Guid, TokenNumber);
  if (LocalNumber == NO_TOKEN) {
    return EFI_NOT_FOUND;
  }
  ASSERT(!LocalToken(LocalNumber).Is(TokenKindHii), "(LocalTokenNumber & (0x8U << 28)) == 0");
  ASSERT(!LocalToken(LocalNumber).Is(TokenKindVpd), "(LocalTokenNumber & (0x4U << 28)) == 0");

  const auto Slots = CallbacksOf(LocalNumber);
  const auto Slot = std::ranges::find(Slots, Register ? nullptr : Callback);
  if (Slot == Slots.end()) {
    return Register ? EFI_OUT_OF_RESOURCES : EFI_INVALID_PARAMETER;
  }
  *Slot = Register ? Callback : nullptr;
  return EFI_SUCCESS;
}

}  // namespace Dorvash
