// The two copies of a storage, and the configuration strings that carry their contents.
#pragma once

#include "LorimelDxe/FormSet/Records.h"

namespace Lorimel {

// Where a value is read from or written to.
enum VALUE_SOURCE : UINT32 {
  VALUE_SOURCE_EDIT,
  VALUE_SOURCE_SAVED,
  VALUE_SOURCE_DRIVER,  // or the variable, for a store that is one
};

enum class SyncDirection : UINT8 { SavedToEdit, EditToSaved };

// Makes one copy of the whole storage equal to the other. Out of pool, some named values may keep their old text.
EFI_STATUS StorageSyncCopies(STORAGE_RECORD& Storage, SyncDirection Direction);

// The same for only those values that a form's questions use.
EFI_STATUS FormStorageSync(const FORM_STORAGE_REQUEST& FormRequest, SyncDirection Direction);

// Takes over both copies from a store of the same kind and size. When it runs out of pool, some named values may not
// have been taken over.
EFI_STATUS StorageCopyFrom(STORAGE_RECORD& Destination, const STORAGE_RECORD& Source);

// The edit or the saved text of a name; not-found when the store has no such name. The text read stays the store's.
EFI_STATUS NameValueGet(const STORAGE_RECORD& Storage, const CHAR16* Name, const CHAR16*& Value, VALUE_SOURCE Source);
EFI_STATUS NameValueSet(STORAGE_RECORD& Storage, const CHAR16* Name, const CHAR16* Value, VALUE_SOURCE Target);

// Answers a request, the storage's own or that of a form, from the edit copy.
EFI_STATUS StorageToResponse(const STORAGE_RECORD& Storage, const CONFIG_REQUEST& Request, PoolString& Response);

// Applies a response to the edit copy, which a failure leaves as it was.
EFI_STATUS ResponseToStorage(STORAGE_RECORD& Storage, const CHAR16* Response);

// Fills the edit copy from the driver or the variable.
EFI_STATUS StorageLoad(const FORMSET_RECORD& FormSet, STORAGE_RECORD& Storage);

// Reads a kept storage again, from the driver or the variable, into its saved copy. In a buffer every value that the
// form set has not changed follows, and in a store of names all of them do when it has changed none. The values of
// Owner's questions are its elements. A failed read leaves the storage as it was.
EFI_STATUS StorageFollow(const FORMSET_RECORD& Owner, STORAGE_RECORD& Storage);

// How many times the browser has sent values to a driver or written a store's variable. A kept form set that has seen
// fewer may hold copies that are out of date.
inline UINTN gStoreSends = 0;

// Hands the requested values of the edit copy to the driver, if there is one, or writes them into the variable.
EFI_STATUS StorageSend(const FORMSET_RECORD& FormSet, const STORAGE_RECORD& Storage, const CONFIG_REQUEST& Request);

// The variable of a store that is one buffer. A shorter variable leaves the rest of Data alone, a longer one fails.
EFI_STATUS StorageVariableRead(const STORAGE_RECORD& Storage, MutableBytes Data);
EFI_STATUS StorageVariableWrite(const STORAGE_RECORD& Storage, Bytes Data);

// The driver's two services for configuration strings. Without a driver nothing is found, and sending does nothing.
EFI_STATUS DriverExtractConfig(const FORMSET_RECORD& FormSet, const CHAR16* Request, PoolString& Results);
EFI_STATUS DriverRouteConfig(const FORMSET_RECORD& FormSet, const CHAR16* Response);

}  // namespace Lorimel
