// UEFI's rules for variables. Interrupts are held off while a store is in use, since event functions call these too.
#include "Runtime/Variables.h"

#include <Library/ByteReader.h>
#include <Library/CpuLib.h>
#include <Library/DxePcdLib.h>
#include <Library/MemoryAllocationLib.h>
#include <Library/ServiceTables.h>

#include "Runtime/Runtime.h"
#include "Runtime/VariableStore.h"

namespace Runtime {
namespace {

VariableStore* mNonVolatile;
VariableStore* mVolatile;
// The variable that was found or listed last, or null. Whoever lists the variables asks for each one's value next, and
// asks again for its name to go on, so this spares two walks of the stores for each. Any change forgets it, since the
// variables behind a changed one move.
VARIABLE* mRecent;

bool IsNonVolatile(UINT32 Attributes) {
  return (Attributes & EFI_VARIABLE_NON_VOLATILE) != 0;
}

VariableStore& StoreFor(UINT32 Attributes) {
  return IsNonVolatile(Attributes) ? *mNonVolatile : *mVolatile;
}

bool IsReachable(UINT32 Attributes) {
  return (Attributes & (AtRuntime() ? EFI_VARIABLE_RUNTIME_ACCESS : EFI_VARIABLE_BOOTSERVICE_ACCESS)) != 0;
}

// For the attributes that a variable is to have.
EFI_STATUS CheckAttributes(UINT32 Attributes) {
  if ((Attributes & ~VARIABLE_NV_BS_RT) != 0) {
    return EFI_UNSUPPORTED;
  }
  return (Attributes & EFI_VARIABLE_BOOTSERVICE_ACCESS) != 0 && IsReachable(Attributes) ? EFI_SUCCESS
                                                                                        : EFI_INVALID_PARAMETER;
}

// With the terminator; empty when the name is too long for any variable.
Bytes NameBytes(const CHAR16* Name) {
  return ByteReader{BytesAt(Name, MAX_VARIABLE_SIZE)}.Ucs2String();
}

bool IsEmptyName(Bytes Name) {
  return Name.size() == sizeof(CHAR16);
}

// A name is in one store at most, so the recent variable is the one that a walk would find.
VARIABLE* Find(Bytes Name, const EFI_GUID& Vendor) {
  if (mRecent != nullptr && mRecent->Is(Name, Vendor)) {
    return mRecent;
  }
  VARIABLE* Variable = mNonVolatile->Find(Name, Vendor);
  mRecent = Variable != nullptr ? Variable : mVolatile->Find(Name, Vendor);
  return mRecent;
}

VARIABLE* FindReachable(Bytes Name, const EFI_GUID& Vendor) {
  VARIABLE* Variable = Find(Name, Vendor);
  return Variable != nullptr && IsReachable(Variable->Attributes) ? Variable : nullptr;
}

// The non-volatile variables come first. Null stands before the first and behind the last.
VARIABLE* Successor(const VARIABLE* Variable) {
  if (Variable != nullptr && !IsNonVolatile(Variable->Attributes)) {
    return mVolatile->After(*Variable);
  }
  VARIABLE* Next = Variable != nullptr ? mNonVolatile->After(*Variable) : mNonVolatile->First();
  return Next != nullptr ? Next : mVolatile->First();
}

EFI_STATUS CopyOut(Bytes Source, UINTN* Size, void* Buffer) {
  if (std::exchange(*Size, Source.size()) < Source.size()) {
    return EFI_BUFFER_TOO_SMALL;
  }
  if (Buffer == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  CopyMem(Buffer, Source.data(), Source.size());
  return EFI_SUCCESS;
}

// One call of SetVariable.
struct REQUEST {
  Bytes Name;
  EFI_GUID Vendor;
  UINT32 Attributes;
  Bytes Data;
  bool Append;
  bool NonVolatileChanged = false;

  [[nodiscard]] bool GivesAccess() const { return (Attributes & VARIABLE_BS_RT) != 0; }
  [[nodiscard]] bool Deletes() const { return !GivesAccess() || (Data.empty() && !Append); }
  [[nodiscard]] bool FitsBehind(UINTN Kept) const {
    return RangeFits(Name.size() + Kept, Data.size(), MAX_VARIABLE_SIZE);
  }
};

EFI_STATUS Create(REQUEST& Request) {
  if (Request.Deletes()) {
    return EFI_NOT_FOUND;
  }
  if (!Request.FitsBehind(0) || (AtRuntime() && !IsNonVolatile(Request.Attributes))) {
    return EFI_INVALID_PARAMETER;
  }
  if (!Request.Data.empty()) {
    RETURN_IF_ERROR(StoreFor(Request.Attributes).Add(Request.Name, Request.Vendor, Request.Attributes, Request.Data));
    Request.NonVolatileChanged = IsNonVolatile(Request.Attributes);
  }
  return EFI_SUCCESS;
}

EFI_STATUS Change(VARIABLE& Variable, REQUEST& Request) {
  const UINT32 Attributes = Variable.Attributes;
  if (!IsReachable(Attributes)) {
    return Request.Deletes() ? EFI_NOT_FOUND : EFI_INVALID_PARAMETER;
  }
  if (AtRuntime() && !IsNonVolatile(Attributes)) {
    return EFI_WRITE_PROTECTED;
  }
  if (!Request.Deletes() && Request.Attributes != Attributes) {
    return EFI_INVALID_PARAMETER;
  }

  const UINTN Kept = Request.Append ? Variable.DataSize : 0;
  if (Request.Deletes()) {
    StoreFor(Attributes).Remove(Variable);
  } else if (!Request.FitsBehind(Kept)) {
    return EFI_INVALID_PARAMETER;
  } else if (BytesEqual(Variable.Data().subspan(Kept), Request.Data)) {
    return EFI_SUCCESS;
  } else {
    RETURN_IF_ERROR(StoreFor(Attributes).Rewrite(Variable, Kept, Request.Data));
  }
  Request.NonVolatileChanged = IsNonVolatile(Attributes);
  return EFI_SUCCESS;
}

EFI_STATUS Apply(REQUEST& Request) {
  const InterruptGuard Guard;
  VARIABLE* Variable = Find(Request.Name, Request.Vendor);
  mRecent = nullptr;
  return Variable != nullptr ? Change(*Variable, Request) : Create(Request);
}

// The boot policy publishes the event once it has a disk to keep the variables on.
void RequestSave() {
  if (const UINT64 Event = PcdProtocolGet()->GetU64(PcdVariableSaveEvent); Event != 0) {
    gBS->SignalEvent(PointerTo(Event));
  }
}

}  // namespace

EFI_STATUS OpenVariableStores() {
  void* Reserved = PointerTo(PcdProtocolGet()->GetU64(PcdReservedVariableStore));
  void* Allocated = Reserved != nullptr ? PoolAllocateRuntime(VOLATILE_STORE_SIZE) : nullptr;
  if (Allocated == nullptr) {
    return EFI_OUT_OF_RESOURCES;
  }
  mNonVolatile = &VariableStore::Open(MutableBytesAt(Reserved, NON_VOLATILE_STORE_SIZE));
  mVolatile = &VariableStore::Format(MutableBytesAt(Allocated, VOLATILE_STORE_SIZE));
  mRecent = nullptr;
  return EFI_SUCCESS;
}

void MoveVariableStores(void* (*NewAddressOf)(void*)) {
  mNonVolatile = static_cast<VariableStore*>(NewAddressOf(mNonVolatile));
  mVolatile = static_cast<VariableStore*>(NewAddressOf(mVolatile));
  mRecent = nullptr;
}

EFI_STATUS GetVariable(const CHAR16* Name, const EFI_GUID* Vendor, UINT32* Attributes, UINTN* DataSize, void* Data) {
  if (Name == nullptr || Vendor == nullptr || DataSize == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const InterruptGuard Guard;
  const VARIABLE* Variable = FindReachable(NameBytes(Name), *Vendor);
  if (Variable == nullptr) {
    return EFI_NOT_FOUND;
  }
  if (Attributes != nullptr) {
    *Attributes = Variable->Attributes;
  }
  return CopyOut(Variable->Data(), DataSize, Data);
}

EFI_STATUS GetNextVariableName(UINTN* NameSize, CHAR16* Name, EFI_GUID* Vendor) {
  if (NameSize == nullptr || Name == nullptr || Vendor == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const InterruptGuard Guard;
  const Bytes Previous = NameBytes(Name);
  VARIABLE* Variable = FindReachable(Previous, *Vendor);
  if (Variable == nullptr && !IsEmptyName(Previous)) {
    return EFI_INVALID_PARAMETER;
  }

  do {
    Variable = Successor(Variable);
  } while (Variable != nullptr && !IsReachable(Variable->Attributes));
  if (Variable == nullptr) {
    return EFI_NOT_FOUND;
  }
  mRecent = Variable;
  RETURN_IF_ERROR(CopyOut(Variable->Name(), NameSize, Name));
  *Vendor = Variable->Vendor;
  return EFI_SUCCESS;
}

EFI_STATUS SetVariable(const CHAR16* Name, const EFI_GUID* Vendor, UINT32 Attributes, UINTN DataSize,
                       const void* Data) {
  if (Name == nullptr || Vendor == nullptr || (Data == nullptr && DataSize != 0)) {
    return EFI_INVALID_PARAMETER;
  }
  REQUEST Request{.Name = NameBytes(Name),
                  .Vendor = *Vendor,
                  .Attributes = Attributes & ~EFI_VARIABLE_APPEND_WRITE,
                  .Data = BytesAt(Data, DataSize),
                  .Append = (Attributes & EFI_VARIABLE_APPEND_WRITE) != 0};
  if (Request.Name.empty() || IsEmptyName(Request.Name)) {
    return EFI_INVALID_PARAMETER;
  }
  if (Request.GivesAccess()) {
    RETURN_IF_ERROR(CheckAttributes(Request.Attributes));
  }

  RETURN_IF_ERROR(Apply(Request));
  if (Request.NonVolatileChanged && !AtRuntime()) {
    RequestSave();
  }
  return EFI_SUCCESS;
}

EFI_STATUS QueryVariableInfo(UINT32 Attributes, UINT64* MaximumStorageSize, UINT64* RemainingStorageSize,
                             UINT64* MaximumVariableSize) {
  if (MaximumStorageSize == nullptr || RemainingStorageSize == nullptr || MaximumVariableSize == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  RETURN_IF_ERROR(CheckAttributes(Attributes & ~EFI_VARIABLE_APPEND_WRITE));
  const InterruptGuard Guard;
  *MaximumStorageSize = StoreFor(Attributes).Capacity();
  *RemainingStorageSize = StoreFor(Attributes).RoomFor();
  *MaximumVariableSize = MAX_VARIABLE_SIZE;
  return EFI_SUCCESS;
}

}  // namespace Runtime
