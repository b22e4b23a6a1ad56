/*
 * Starts the boot library on the host platform and lets a test prepare boot options as raw
 * variable bytes, attempt a boot, and look at what came of it. The option writers all go through
 * Store, while Image puts the name of an image that ran into Started for later comparison.
 */
#include "Support/BootTest.h"

#include <Library/GenericBdsLib/Boot.h>
#include <Library/GenericBdsLib/Enumerate.h>

#include "Support/HostHii.h"

BootTest::BootTest(const HOST_CORE_OPTIONS& Options) : PlatformTest{Options} {
  StartHostHii();
  BootLibConstructor(gImageHandle, gST);
  Store(PLATFORM_LANG_VARIABLE, TextBytes("en-US"));
}

ByteVector BootTest::Image(const std::string& Name, EFI_STATUS Status, UINT16 Subsystem) {
  // The entry point keeps copies of Name and Status but reaches Started through the fixture, so
  // the image must not start after the test object is gone.
  const auto Entry = [=, this](EFI_HANDLE) {
    Started.push_back(Name);
    return Status;
  };
  return NativeImage(Entry, Subsystem);
}

void Store(const CHAR16* Name, Bytes Value, UINT32 Attributes, const EFI_GUID& Vendor) {
  // UEFI refuses to rewrite a variable with different attributes, so the old one goes first. An
  // empty Value ends here, which makes Store a delete as well.
  VariableDelete(Name, Vendor);
  if (!Value.empty()) {
    EXPECT_SUCCESS(VariableWrite(Name, Vendor, Attributes, Value));
  }
}

ByteVector Stored(const CHAR16* Name, const EFI_GUID& Vendor) {
  return ToVector(VariableRead(Name, Vendor).View());
}

UINT32 AttributesOf(const CHAR16* Name, const EFI_GUID& Vendor) {
  PoolBuffer Value;
  UINT32 Attributes = 0;
  VariableReadAlloc(Name, &Vendor, &Value, &Attributes);
  return Attributes;
}

ByteVector OptionValue(const CHAR16* Description, Bytes PathList, UINT32 Attributes, Bytes OptionalData) {
  const auto PathListLength = static_cast<UINT16>(PathList.size());
  const ByteVector Text = TextBytes(Description);
  ByteVector Value;
  // The layout of a load option: the 16-bit length counts the path list alone, and what follows
  // that list is optional data. With the description "A" and a path list of 4 bytes, the value has
  // 4 + 2 + 4 + 4 = 14 bytes.
  for (const Bytes Field : {BytesOf(Attributes), BytesOf(PathListLength), Bytes{Text}, PathList, OptionalData}) {
    Value.insert(Value.end(), Field.begin(), Field.end());
  }
  return Value;
}

void StoreBootOption(UINT16 Number, const CHAR16* Description, const TestPath& Path, UINT32 Attributes) {
  Store(BootOptionName(Number), OptionValue(Description, Path.Value(), Attributes));
}

void StoreOrder(const std::vector<UINT16>& Order, const CHAR16* Name) {
  Store(Name, BytesAt(Order.data(), Order.size() * sizeof(UINT16)));
}

std::vector<UINT16> StoredOrder(const CHAR16* Name) {
  const PoolBuffer Value = VariableRead(Name);
  const std::span Order = Value.Elements<UINT16>();
  return {Order.begin(), Order.end()};
}

std::vector<std::string> BootDescriptions() {
  std::vector<std::string> Descriptions;
  for (const UINT16 Number : StoredOrder()) {
    const StoredOption Option{BootOptionName(Number)};
    // A malformed option still takes its place, so that the result lines up with the boot order.
    const std::u16string Text = Option ? Option->Description : u"(malformed)";
    Descriptions.emplace_back(Text.begin(), Text.end());
  }
  return Descriptions;
}

EFI_STATUS Boot(BDS_OPTION_RECORD& Option) {
  UINTN ExitDataSize = 0;
  PoolString ExitData;
  return BdsLibBootOption(Option, &ExitDataSize, OutPtr{ExitData});
}

EFI_STATUS BootPath(const TestPath& Path) {
  BDS_OPTION_RECORD Option{.DevicePath = DevicePathDuplicate(Path)};
  return Boot(Option);
}
