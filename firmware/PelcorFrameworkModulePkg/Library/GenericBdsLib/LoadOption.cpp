// The names, the format and the order of the option variables.

#include <Library/ByteReader.h>
#include <Library/DebugLib.h>
#include <Library/GenericBdsLib/LoadOption.h>

namespace {

constexpr UINTN OPTION_NUMBER_DIGITS = 4;

// The description, the path list and the optional data follow.
struct [[gnu::packed]] LOAD_OPTION_HEADER {
  UINT32 Attributes;
  UINT16 FilePathListLength;
};
static_assert(sizeof(LOAD_OPTION_HEADER) == 6);

// Lower-case letters are no digits in an option's name.
std::optional<UINTN> HexDigitValue(CHAR16 Char) {
  if (!CharIsHexDigit(Char) || CharUpcase(Char) != Char) {
    return std::nullopt;
  }
  return InternalHexCharToUintn(Char);
}

// Both count the terminator or end node, and give 0 when it does not lie within the bytes.
UINTN LoadOptionStringSize(Bytes Field) {
  return ByteReader{Field}.Ucs2String().size();
}

UINTN LoadOptionPathSize(Bytes Field) {
  return DevicePathSize(DevicePathFromBytes(Field));
}

}  // namespace

OptionName::OptionName(const CHAR16* Prefix, UINT16 Number) {
  UnicodeFormat(Text, sizeof(Text), u"%s%04x", Prefix, Number);
}

OptionName OrderedOptionName(const CHAR16* OrderName, UINT16 Number) {
  return {OrderName[0] == u'B' ? BOOT_OPTION_PREFIX : DRIVER_OPTION_PREFIX, Number};
}

std::optional<UINT16> ParseOptionName(const CHAR16* Prefix, const CHAR16* Name) {
  const UINTN PrefixLength = StrLen(Prefix);
  if (StrLen(Name) != PrefixLength + OPTION_NUMBER_DIGITS || StrCompareN(Name, Prefix, PrefixLength) != 0) {
    return std::nullopt;
  }
  UINT16 Number = 0;
  for (const CHAR16 Char : std::span{Name + PrefixLength, OPTION_NUMBER_DIGITS}) {
    const std::optional Digit = HexDigitValue(Char);
    if (!Digit) {
      return std::nullopt;
    }
    Number = static_cast<UINT16>(Number << 4 | *Digit);
  }
  return Number;
}

std::optional<UINT16> ParseBootOptionName(const CHAR16* Name) {
  return ParseOptionName(BOOT_OPTION_PREFIX, Name);
}

bool IsLoadOptionWellFormed(Bytes Value) {
  ByteReader Reader{Value};
  const auto Header = Reader.Read<LOAD_OPTION_HEADER>();
  const UINTN DescriptionSize = LoadOptionStringSize(Reader.Rest());
  Reader.Skip(DescriptionSize);
  return DescriptionSize != 0 && LoadOptionPathSize(Reader.Bytes(Header.FilePathListLength)) != 0;
}

std::optional<EFI_LOAD_OPTION> ParseLoadOption(Bytes Value) {
  if (!IsLoadOptionWellFormed(Value)) {
    return std::nullopt;
  }
  ByteReader Reader{Value};
  const auto Header = Reader.Read<LOAD_OPTION_HEADER>();
  return EFI_LOAD_OPTION{
      .Attributes = Header.Attributes,
      .Description = reinterpret_cast<const CHAR16*>(Reader.Ucs2String().data()),
      .FilePathList = Reader.Bytes(Header.FilePathListLength),
      .OptionalData = Reader.Rest(),
  };
}

StoredOption::StoredOption(const CHAR16* Name)
    : Status{GlobalVariableReadAlloc(Name, &Value)}, Fields{ParseLoadOption(Value.View())} {}

EFI_STATUS WriteLoadOption(const CHAR16* Name, const EFI_LOAD_OPTION& Option) {
  if (Option.DevicePath() == nullptr || Option.FilePathList.size() > MAX_UINT16) {
    return EFI_INVALID_PARAMETER;
  }
  const LOAD_OPTION_HEADER Header{Option.Attributes, static_cast<UINT16>(Option.FilePathList.size())};
  const Bytes Description = BytesAt(Option.Description, StrSize(Option.Description));
  PoolVector<UINT8> Value;
  for (const Bytes Field : {BytesOf(Header), Description, Option.FilePathList, Option.OptionalData}) {
    if (!Value.AppendAll(Field)) {
      return EFI_OUT_OF_RESOURCES;
    }
  }
  return GlobalVariableWrite(Name, VARIABLE_NV_BS_RT, Value);
}

EFI_STATUS ReadOptionOrder(const CHAR16* OrderName, OptionNumbers& Order) {
  Order.Truncate(0);
  PoolBuffer Value;
  RETURN_IF_ERROR(GlobalVariableReadAlloc(OrderName, &Value));
  return Order.AppendAll(Value.Elements<UINT16>()) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS WriteOptionOrder(const CHAR16* OrderName, std::span<const UINT16> Order) {
  const EFI_STATUS Status =
      GlobalVariableWrite(OrderName, VARIABLE_NV_BS_RT, BytesAt(Order.data(), Order.size_bytes()));
  return Order.empty() && Status == EFI_NOT_FOUND ? EFI_SUCCESS : Status;
}

EFI_STATUS AppendToOptionOrder(const CHAR16* OrderName, UINT16 Number) {
  OptionNumbers Order;
  if (const EFI_STATUS Status = ReadOptionOrder(OrderName, Order); Status != EFI_NOT_FOUND) {
    RETURN_IF_ERROR(Status);
  }
  return Order.Append(Number) ? WriteOptionOrder(OrderName, Order) : EFI_OUT_OF_RESOURCES;
}

OptionNumbers StoredOptionNumbers(std::optional<UINT16> (*ParseName)(const CHAR16* Name)) {
  OptionNumbers Numbers;
  VariableNames Names;
  while (Names.Next() == EFI_SUCCESS) {
    const std::optional Number = ParseName(Names.Name());
    if (Number && Names.Guid() == EFI_GLOBAL_VARIABLE_GUID && Numbers.Append(*Number)) {
      std::rotate(std::upper_bound(Numbers.begin(), &Numbers.back(), *Number), &Numbers.back(), Numbers.end());
    }
  }
  return Numbers;
}

std::optional<UINT16> FindFreeOptionNumber(const CHAR16* OrderName, std::span<const UINT16> Reserved) {
  for (UINT32 Number = 0; Number <= MAX_UINT16; ++Number) {
    if (std::ranges::count(Reserved, Number) == 0 && StoredOption{OrderedOptionName(OrderName, Number)}.IsAbsent()) {
      return Number;
    }
  }
  return std::nullopt;
}

std::optional<UINT16> FindListedOption(const CHAR16* OrderName, const EFI_DEVICE_PATH_PROTOCOL* DevicePath) {
  OptionNumbers Order;
  ReadOptionOrder(OrderName, Order);
  for (const UINT16 Number : Order) {
    const StoredOption Option{OrderedOptionName(OrderName, Number)};
    if (Option && DevicePathEqual(Option->DevicePath(), DevicePath)) {
      return Number;
    }
  }
  return std::nullopt;
}

EFI_STATUS BdsLibAddLoadOption(const EFI_DEVICE_PATH_PROTOCOL* DevicePath, const CHAR16* Description,
                               const CHAR16* OrderName) {
  const EFI_LOAD_OPTION Wanted{.Description = Description, .FilePathList = DevicePathBytes(DevicePath)};

  if (const std::optional Listed = FindListedOption(OrderName, DevicePath)) {
    const OptionName Name = OrderedOptionName(OrderName, *Listed);
    const StoredOption Stored{Name};
    return Stored && StrCompare(Stored->Description, Description) == 0 ? EFI_SUCCESS : WriteLoadOption(Name, Wanted);
  }

  const std::optional Free = FindFreeOptionNumber(OrderName);
  if (!Free) {
    return EFI_OUT_OF_RESOURCES;
  }
  RETURN_IF_ERROR(WriteLoadOption(OrderedOptionName(OrderName, *Free), Wanted));
  return AppendToOptionOrder(OrderName, *Free);
}

EFI_STATUS DeleteBootOptionNumber(UINT16 OptionNumber, OptionNumbers& BootOrder) {
  if (const UINT16* Entry = std::ranges::find(BootOrder, OptionNumber); Entry != BootOrder.end()) {
    BootOrder.RemoveAt(Entry - BootOrder.begin());
  }
  return VariableDelete(BootOptionName(OptionNumber));
}
