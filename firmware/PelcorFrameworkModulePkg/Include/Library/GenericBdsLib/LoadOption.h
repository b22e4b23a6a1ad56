// Boot and driver options as they are stored: the Boot#### and Driver#### variables, and the two that order them.
#pragma once

#include <Library/GenericBdsLib/Variables.h>

#include <optional>

// Names

inline constexpr CHAR16 BOOT_OPTION_PREFIX[] = u"Boot";
inline constexpr CHAR16 DRIVER_OPTION_PREFIX[] = u"Driver";

// A prefix and four upper-case hexadecimal digits, such as "Boot000A".
class OptionName {
 public:
  OptionName(const CHAR16* Prefix, UINT16 Number);
  operator const CHAR16*() const { return Text; }

 private:
  CHAR16 Text[std::size(u"Driver####")];
};

inline OptionName BootOptionName(UINT16 Number) {
  return {BOOT_OPTION_PREFIX, Number};
}

// The name of an option of the kind that "BootOrder" or "DriverOrder" lists.
OptionName OrderedOptionName(const CHAR16* OrderName, UINT16 Number);

// The number in such a name; nothing for any other name.
std::optional<UINT16> ParseOptionName(const CHAR16* Prefix, const CHAR16* Name);
std::optional<UINT16> ParseBootOptionName(const CHAR16* Name);

// Values

inline constexpr UINT32 LOAD_OPTION_ACTIVE = 0x1;
inline constexpr UINT32 LOAD_OPTION_FORCE_RECONNECT = 0x2;
inline constexpr UINT32 LOAD_OPTION_HIDDEN = 0x8;

// The fields of an option's value. It owns none of them.
struct EFI_LOAD_OPTION {
  UINT32 Attributes = LOAD_OPTION_ACTIVE;
  const CHAR16* Description = nullptr;
  Bytes FilePathList{};
  Bytes OptionalData{};

  // The first path of the list, which is the option's own.
  [[nodiscard]] const EFI_DEVICE_PATH_PROTOCOL* DevicePath() const { return DevicePathFromBytes(FilePathList); }
};

// Whether the description, the path list and the first path of that list each end within their bounds.
bool IsLoadOptionWellFormed(Bytes Value);

// Nothing when the value is malformed. The value begins at an even address.
std::optional<EFI_LOAD_OPTION> ParseLoadOption(Bytes Value);

// An option read from its variable, which is true when it is well formed:
// `if (const StoredOption Option{BootOptionName(3)}) { ... Option->Description ... }`
class StoredOption {
 public:
  explicit StoredOption(const CHAR16* Name);

  explicit operator bool() const { return Fields.has_value(); }
  const EFI_LOAD_OPTION& operator*() const { return *Fields; }
  const EFI_LOAD_OPTION* operator->() const { return &*Fields; }

  [[nodiscard]] bool IsAbsent() const { return Status == EFI_NOT_FOUND; }
  // The read failed although the variable may exist.
  [[nodiscard]] bool IsUnreadable() const { return EFI_ERROR(Status) && !IsAbsent(); }

 private:
  PoolBuffer Value;
  EFI_STATUS Status;
  std::optional<EFI_LOAD_OPTION> Fields;
};

EFI_STATUS WriteLoadOption(const CHAR16* Name, const EFI_LOAD_OPTION& Option);

// Orders

using OptionNumbers = PoolVector<UINT16>;

// Not-found when there is no such order. Every failure leaves Order empty.
EFI_STATUS ReadOptionOrder(const CHAR16* OrderName, OptionNumbers& Order);

// An empty order deletes the variable, and succeeds also when there is none.
EFI_STATUS WriteOptionOrder(const CHAR16* OrderName, std::span<const UINT16> Order);

// Adds the number at the end of the stored order, which need not exist yet.
EFI_STATUS AppendToOptionOrder(const CHAR16* OrderName, UINT16 Number);

// The numbers of all global variables whose names the parser accepts, listed in an order or not, ascending.
OptionNumbers StoredOptionNumbers(std::optional<UINT16> (*ParseName)(const CHAR16* Name));

// The lowest number that has no variable and is not reserved, whatever the order holds; nothing when all are taken.
std::optional<UINT16> FindFreeOptionNumber(const CHAR16* OrderName, std::span<const UINT16> Reserved = {});

// The first entry of the order whose option is well formed and has exactly this path.
std::optional<UINT16> FindListedOption(const CHAR16* OrderName, const EFI_DEVICE_PATH_PROTOCOL* DevicePath);

// Makes the order list an option of this path and description. One with the same path and another description is
// rewritten under its number, active and without optional data; a new one goes to the end of the order.
EFI_STATUS BdsLibAddLoadOption(const EFI_DEVICE_PATH_PROTOCOL* DevicePath, const CHAR16* Description,
                               const CHAR16* OrderName);

// Deletes Boot#### and takes the first entry of that number out of BootOrder, which the caller then writes.
EFI_STATUS DeleteBootOptionNumber(UINT16 OptionNumber, OptionNumbers& BootOrder);
