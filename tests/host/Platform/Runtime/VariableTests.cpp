// The variable services: order, limits, resets, and use by an operating system.
#include <Library/DxePcdLib.h>
#include <Library/UefiLib.h>
#include <sys/mman.h>

#include "Runtime/Variables.h"
#include "Support/Assertions.h"
#include "Support/HostPlatform.h"

namespace {

using testing::ElementsAre;

constexpr UINT32 NV = VARIABLE_NV_BS_RT;
// Without runtime access, such a variable is out of reach once boot services have ended.
constexpr UINT32 BOOT_ONLY = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;

// Writes and reads go through the services a boot loader would use. Write hands its status back
// unchecked, so a test can use it for setup as well as for expected failures.
class Variables : public PlatformTest {
 protected:
  // The value is stored without a terminator. An empty one has length zero, which deletes the
  // variable unless the append attribute is set.
  static EFI_STATUS Write(const CHAR16* Name, UINT32 Attributes, const std::string& Value) {
    return GlobalVariableWrite(Name, Attributes, BytesAt(Value.data(), Value.size()));
  }

  // Each as "name=value". This needs no boot service.
  static std::vector<std::string> All() {
    std::vector<std::string> Listed;
    CHAR16 Name[32] = {};
    EFI_GUID Vendor{};
    // Name and Vendor carry the position from one call to the next, starting at the empty name.
    // Size has to be reset for each step, because both the call and the loop body overwrite it.
    for (UINTN Size = sizeof(Name); gRT->GetNextVariableName(&Size, Name, &Vendor) == EFI_SUCCESS;
         Size = sizeof(Name)) {
      std::string Value(Runtime::MAX_VARIABLE_SIZE, '\0');
      Size = Value.size();
      EXPECT_SUCCESS(gRT->GetVariable(Name, &Vendor, nullptr, &Size, Value.data()));
      Listed.push_back(std::string{Name, Name + StrLen(Name)} + "=" + Value.substr(0, Size));
    }
    return Listed;
  }

  // The value, or "none".
  static std::string Read(const CHAR16* Name) {
    std::string Value(Runtime::MAX_VARIABLE_SIZE, '\0');
    UINTN Size = Value.size();
    const EFI_STATUS Status = gRT->GetVariable(Name, &EFI_GLOBAL_VARIABLE_GUID, nullptr, &Size, Value.data());
    return Status == EFI_SUCCESS ? Value.substr(0, Size) : Status == EFI_NOT_FOUND ? "none" : "error";
  }

  // The free bytes for non-volatile variables; volatile ones are not asked about.
  static UINT64 Remaining() {
    UINT64 Capacity = 0;
    UINT64 Free = 0;
    UINT64 Largest = 0;
    EXPECT_SUCCESS(gRT->QueryVariableInfo(NV, &Capacity, &Free, &Largest));
    return Free;
  }

  static std::vector<EFI_MEMORY_DESCRIPTOR> ExitBootServices() {
    std::vector<UINT8> Map(16_KiB);
    UINTN Size = Map.size();
    UINTN Key = 0;
    UINTN Stride = 0;
    UINT32 Version = 0;
    // The key belongs to the map just read. Boot services can only be ended with the key of the
    // current map, so nothing may allocate between these two calls.
    EXPECT_SUCCESS(
        gBS->GetMemoryMap(&Size, reinterpret_cast<EFI_MEMORY_DESCRIPTOR*>(Map.data()), &Key, &Stride, &Version));
    EXPECT_SUCCESS(gBS->ExitBootServices(gImageHandle, Key));

    std::vector<EFI_MEMORY_DESCRIPTOR> Ranges;
    // The firmware's descriptors may be larger than the structure known here, so the walk goes by
    // Stride. The returned copies are packed, and their step is the plain size of the structure.
    for (UINTN Offset = 0; Offset < Size; Offset += Stride) {
      Ranges.push_back(*reinterpret_cast<EFI_MEMORY_DESCRIPTOR*>(&Map[Offset]));
    }
    return Ranges;
  }
};

TEST_F(Variables, KeepTheirOrderThroughRewritesAndDeletes) {
  Write(u"V", VARIABLE_BS_RT, "volatile");
  Write(u"A", NV, "one");
  Write(u"B", NV, "two");
  Write(u"C", NV, "three");
  EXPECT_SUCCESS(Write(u"A", NV, "a longer one"));
  EXPECT_SUCCESS(Write(u"B", NV | EFI_VARIABLE_APPEND_WRITE, "two"));
  EXPECT_SUCCESS(Write(u"B", NV | EFI_VARIABLE_APPEND_WRITE, ""));
  // V was written first yet comes last, since the volatile variables are listed after the others.
  // A grew without losing its place, and appending nothing to B did not delete it.
  EXPECT_THAT(All(), ElementsAre("A=a longer one", "B=twotwo", "C=three", "V=volatile"));

  EXPECT_SUCCESS(Write(u"A", NV, "1"));
  // Without the append attribute, an empty value is a delete.
  EXPECT_SUCCESS(Write(u"B", NV, ""));
  EXPECT_SUCCESS(VariableDelete(u"V"));
  EXPECT_THAT(All(), ElementsAre("A=1", "C=three"));
}

TEST_F(Variables, AReadSeesEachChangeToTheVariablesBeforeIt) {
  Write(u"A", NV, "one");
  Write(u"B", NV, "two");
  Write(u"V", VARIABLE_BS_RT, "volatile");
  EXPECT_EQ(Read(u"B"), "two");
  // A lies before B, so growing it from 3 to 12 bytes and later cutting it to 1 moves B each time.
  // A position remembered from the read above would then be wrong.
  Write(u"A", NV, "a longer one");
  EXPECT_EQ(Read(u"B"), "two");
  Write(u"A", NV, "1");
  EXPECT_EQ(Read(u"B"), "two");
  EXPECT_EQ(Read(u"V"), "volatile");
  VariableDelete(u"V");
  EXPECT_EQ(Read(u"V"), "none");
  VariableDelete(u"A");
  EXPECT_THAT(All(), ElementsAre("B=two"));
  EXPECT_EQ(Read(u"B"), "two");
}

TEST_F(Variables, NamesOfOneLengthAreToldApartWhereverTheyDiffer) {
  // The names of eight characters differ at the start, in the middle or at the end, and the
  // shorter ones in their last character. A comparison that skips part of a name would mix up
  // their values.
  const std::vector<const CHAR16*> Names{u"Boot0000", u"Boot0001", u"Xoot0000", u"Boot1000",
                                         u"Abc",      u"Abd",      u"Ab",       u"Ac"};
  for (const CHAR16* Name : Names) {
    Write(Name, NV, std::string{Name, Name + StrLen(Name)});
  }
  for (const CHAR16* Name : Names) {
    EXPECT_EQ(Read(Name), std::string(Name, Name + StrLen(Name)));
  }
  EXPECT_EQ(Read(u"Boot0002"), "none");
}

TEST_F(Variables, BadRequestsChangeNothing) {
  Write(u"Name", NV, "old");
  // An existing variable keeps its attributes; a write with others is refused, not treated as a
  // change of kind.
  EXPECT_EQ(Write(u"Name", VARIABLE_BS_RT, "new"), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Write(u"Name", NV, std::string(Runtime::MAX_VARIABLE_SIZE, 'x')), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Write(u"", NV, "new"), EFI_INVALID_PARAMETER);
  // Runtime access is only valid together with boot service access.
  EXPECT_EQ(Write(u"B", EFI_VARIABLE_RUNTIME_ACCESS, "new"), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Write(u"B", NV | EFI_VARIABLE_AUTHENTICATED_WRITE_ACCESS, "new"), EFI_UNSUPPORTED);
  EXPECT_EQ(Write(u"B", NV, ""), EFI_NOT_FOUND);
  // The vendor is part of the identity, so the same name under another GUID is a different
  // variable.
  EXPECT_EQ(VariableDelete(u"Name", ZERO_GUID), EFI_NOT_FOUND);
  EXPECT_THAT(All(), ElementsAre("Name=old"));

  // Room for one character and the terminator. The call must report the 10 bytes that "Name" needs
  // with its terminator.
  CHAR16 Name[2] = {};
  EFI_GUID Vendor{};
  UINTN Size = sizeof(Name);
  EXPECT_EQ(gRT->GetNextVariableName(&Size, Name, &Vendor), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(Size, sizeof(u"Name"));
}

TEST_F(Variables, AFullStoreKeepsTheOldValueAndFillsToItsLastByte) {
  Write(u"A", NV, "old");
  for (const CHAR16* Name : {u"1", u"2", u"3", u"4"}) {
    ASSERT_SUCCESS(Write(Name, NV, std::string(30'000, 'x')));
  }
  // Rewriting A gives back the 3 bytes of "old", so the largest value that fits is 3 bytes more
  // than what is free.
  const std::string Largest(Remaining() + 3, 'y');
  EXPECT_EQ(Write(u"A", NV, Largest + "y"), EFI_OUT_OF_RESOURCES);
  // The failed write must not have removed the old value on its way.
  EXPECT_EQ(All()[0], "A=old");
  EXPECT_SUCCESS(Write(u"A", NV, Largest));
  EXPECT_EQ(Write(u"B", NV, "1"), EFI_OUT_OF_RESOURCES);

  RestartVariables();
  // A store filled to the last byte must still be accepted after a reset, with A and the four
  // large variables.
  EXPECT_EQ(All().size(), 5U);
}

TEST_F(Variables, AFullStoreHasRoomForEachOfThoseNeededToBootAndTheyTakeNoneFromOthers) {
  for (const CHAR16* Name : {u"1", u"2", u"3", u"4"}) {
    ASSERT_SUCCESS(Write(Name, NV, std::string(30'000, 'x')));
  }
  const UINT64 Before = Remaining();
  ASSERT_SUCCESS(Write(u"ErrOut", NV, "1"));
  // ErrOut is paid for from room set aside for it, so the free space reported for other variables
  // does not shrink.
  EXPECT_EQ(Remaining(), Before);

  // Growing ErrOut past its own share makes it use up the common space as well, until nothing is
  // left.
  for (std::string Greedy = "1"; Write(u"ErrOut", NV, Greedy) == EFI_SUCCESS;) {
    Greedy += '1';
  }
  EXPECT_EQ(Remaining(), 0U);
  // The name alone earns no reserved room: under another vendor, ConIn is an ordinary variable.
  EXPECT_EQ(VariableWrite(u"ConIn", ZERO_GUID, NV, BytesOf(Before)), EFI_OUT_OF_RESOURCES);
  // The share of each of these must still be there, although ErrOut took everything else.
  for (const CHAR16* Name : {u"ConIn", u"ConOut", u"BootOrder", u"Boot0000", u"Boot0003"}) {
    EXPECT_SUCCESS(Write(Name, NV, std::string(900, 'y')));
  }
}

TEST_F(Variables, AResetKeepsASoundStoreAndEmptiesADamagedOne) {
  Write(u"Kept", NV, "1");
  Write(u"Lost", VARIABLE_BS_RT, "2");
  RestartVariables();
  EXPECT_THAT(All(), ElementsAre("Kept=1"));

  // Whichever byte is damaged, the store either starts empty or still holds one variable that can be read.
  auto* Store = PointerTo<UINT8>(PcdProtocolGet()->GetU64(PcdReservedVariableStore));
  for (UINTN Offset = 0; Offset < 64; ++Offset) {
    // Each round starts from a fresh store, so that only one byte is damaged at a time.
    EraseVariables();
    Write(u"Kept", NV, "1");
    // Flips the highest and the lowest bit, which changes the byte whatever it holds.
    Store[Offset] ^= 0x81;
    RestartVariables();
    EXPECT_LE(All().size(), 1U);
    // Even after damage the store has to accept new variables.
    EXPECT_SUCCESS(Write(u"New", NV, "3"));
  }
}

TEST_F(Variables, TheSaveEventHearsOfEachNonVolatileChangeDuringBoot) {
  // Static, because the notification function is a lambda without captures and can reach it only
  // this way.
  static int Saves;
  EFI_EVENT Event = nullptr;
  gBS->CreateEvent(
      EVT_NOTIFY_SIGNAL, TPL_CALLBACK, [](EFI_EVENT, void*) { ++Saves; }, nullptr, &Event);
  PcdTokenSet64(PcdVariableSaveEvent, AddressOf(Event));

  Write(u"A", NV, "1");
  Write(u"A", NV, "2");
  VariableDelete(u"A");
  Write(u"A", NV, "3");
  // One for each of the four changes: create, overwrite, delete and create again.
  EXPECT_EQ(Saves, 4);

  // Writing the value already held is no change and must not cause a save, nor does a volatile
  // variable.
  Write(u"A", NV, "3");
  Write(u"V", VARIABLE_BS_RT, "1");
  ExitBootServices();
  // The write still works, but events are a boot service and may no longer be signalled.
  EXPECT_SUCCESS(Write(u"A", NV, "4"));
  EXPECT_EQ(Saves, 4);
}

TEST_F(Variables, AnOperatingSystemUsesThemAtItsOwnAddresses) {
  Write(u"Hidden", BOOT_ONLY, "1");
  Write(u"Shown", NV, "2");
  Write(u"Frozen", VARIABLE_BS_RT, "3");
  // Before boot services end, the addresses cannot be changed.
  EXPECT_EQ(gRT->SetVirtualAddressMap(0, sizeof(EFI_MEMORY_DESCRIPTOR), 1, nullptr), EFI_UNSUPPORTED);

  constexpr UINT64 SHIFT = 1_GiB;
  std::vector<EFI_MEMORY_DESCRIPTOR> Map = ExitBootServices();
  // Only ranges marked for runtime keep their contents for the operating system and need a new
  // address.
  std::erase_if(Map, [](const auto& Range) { return (Range.Attribute & EFI_MEMORY_RUNTIME) == 0; });
  for (EFI_MEMORY_DESCRIPTOR& Range : Map) {
    Range.VirtualStart = Range.PhysicalStart + SHIFT;
  }
  // This has to run while everything is still at its old address, because it converts the pointers
  // in place. Only afterwards may the memory be moved to where they now point.
  ASSERT_SUCCESS(gRT->SetVirtualAddressMap(Map.size() * sizeof(Map[0]), sizeof(Map[0]), 1, Map.data()));
  // The system table now holds the converted address of the runtime services. It is usable only
  // after the moves below.
  gRT = gST->RuntimeServices;
  for (const EFI_MEMORY_DESCRIPTOR& Range : Map) {
    const UINTN Size = PagesToSize(Range.NumberOfPages);
    void* Target = PointerTo(Range.VirtualStart);
    // Moving a range unmaps its old address, so a pointer that was not converted faults instead of
    // quietly working.
    ASSERT_EQ(mremap(PointerTo(Range.PhysicalStart), Size, Size, MREMAP_MAYMOVE | MREMAP_FIXED, Target), Target);
  }

  EXPECT_SUCCESS(Write(u"New", NV, "4"));
  // Volatile variables can be read but neither changed nor created from here on.
  EXPECT_EQ(Write(u"Frozen", VARIABLE_BS_RT, "5"), EFI_WRITE_PROTECTED);
  EXPECT_EQ(Write(u"Volatile", VARIABLE_BS_RT, "6"), EFI_INVALID_PARAMETER);
  // Hidden cannot be seen any more, but it still occupies its name with other attributes, so it
  // cannot be replaced.
  EXPECT_EQ(Write(u"Hidden", NV, "7"), EFI_INVALID_PARAMETER);
  EXPECT_EQ(VariableDelete(u"Hidden"), EFI_NOT_FOUND);
  // New is non-volatile and therefore comes before Frozen, though it was written later.
  EXPECT_THAT(All(), ElementsAre("Shown=2", "New=4", "Frozen=3"));
  // The addresses can be converted only once.
  EXPECT_EQ(gRT->SetVirtualAddressMap(Map.size() * sizeof(Map[0]), sizeof(Map[0]), 1, Map.data()), EFI_UNSUPPORTED);
}

}  // namespace
