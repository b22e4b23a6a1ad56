// Memory, hand-off blocks, status codes and the defaults, through the PEI-side libraries.
#include <Library/PeiReportStatusCodeLib.h>
#include <Library/PeiResourcePublicationLib.h>
#include <Library/PeimEntryPoint.h>
#include <Library/StatusCodeKinds.h>
#include <Ppi/CpuIo.h>
#include <Ppi/PciCfg2.h>
#include <Ppi/Reset.h>
#include <Ppi/StatusCode.h>

#include "PeiScene.h"

namespace {

UINT64 FreeBytes() {
  return HobListStart()->EfiFreeMemoryTop - HobListStart()->EfiFreeMemoryBottom;
}

EFI_STATUS CreateHob(UINT64 Length) {
  void* Hob = nullptr;
  return ServiceCreateHob(EFI_HOB_TYPE_UNUSED, Length, &Hob);
}

EFI_STATUS TakePages(UINTN Pages, EFI_MEMORY_TYPE Type = EfiLoaderData) {
  EFI_PHYSICAL_ADDRESS Memory = 0;
  return ServiceAllocatePages(Type, Pages, &Memory);
}

TEST(Hobs, FillTheHeapToItsLastByte) {
  StartPeiServices();
  EXPECT_EQ(FreeBytes(), 32_KiB - 64);
  EXPECT_EQ(CreateHob(0xFFF9), EFI_INVALID_PARAMETER);
  EXPECT_EQ(CreateHob(0), EFI_INVALID_PARAMETER);
  EXPECT_EQ(AllocPool(0xFFF1), nullptr);
  EXPECT_SUCCESS(CreateHob(1));
  EXPECT_EQ(FirstHobOfType(EFI_HOB_TYPE_UNUSED)->HobLength, 8);

  EXPECT_EQ(CreateHob(FreeBytes() + 1), EFI_OUT_OF_RESOURCES);
  EXPECT_SUCCESS(CreateHob(FreeBytes()));
  EXPECT_EQ(CreateHob(8), EFI_OUT_OF_RESOURCES);
  EXPECT_ASSERTS(AddCpuHob(36, 16), "Hob != ((void *) 0)");
}

TEST(Hobs, AreBuiltWholeOverStaleMemoryAndFoundByName) {
  StartPeiServices();
  const EFI_GUID Wanted = Name('g');
  AddGuidHobWithData(&Wanted, "first", 5);
  AddGuidHob(Kept(Name('h')), 0);
  AddGuidHobWithData(&Wanted, "other", 5);
  AddCpuHob(36, 16);

  EFI_HOB_GUID_TYPE* First = FirstGuidHob(Wanted);
  EXPECT_EQ(First->Header.HobLength, 32);
  EXPECT_EQ(NextGuidHob(Wanted, First), First);
  EFI_HOB_GUID_TYPE* Second = NextGuidHob(Wanted, HobAfter(First));
  EXPECT_EQ(GuidHobData(*Second)[0], 'o');
  EXPECT_EQ(NextGuidHob(Wanted, HobAfter(Second)), nullptr);
  const Bytes Cpu = BytesOf(*HobsOf<EFI_HOB_CPU>());
  EXPECT_EQ(Blob(Cpu.begin(), Cpu.end()), (Blob{6, 0, 16, 0, 0, 0, 0, 0, 36, 16, 0, 0, 0, 0, 0, 0}));
}

TEST(Pages, ComeFromTheTopOfMemoryAsSoonAsItIsInstalled) {
  StartPeiServices();
  EXPECT_EQ(TakePages(1), EFI_NOT_AVAILABLE_YET);
  EXPECT_ASSERTS(PublishPermanentMemory(64_MiB, 0), "MemoryLength > 0");
  PublishPermanentMemory(64_MiB, 1_MiB + 100);
  EXPECT_EQ(TakePages(1, EfiConventionalMemory), EFI_INVALID_PARAMETER);
  EXPECT_EQ(AllocRuntimePool(0), nullptr);

  EXPECT_EQ(AddressOf(AllocRuntimePool(4097)), 65_MiB - 8_KiB);
  const auto& Recorded = *HobsOf<EFI_HOB_MEMORY_ALLOCATION>();
  EXPECT_EQ(Recorded.MemoryLength, 8_KiB);
  EXPECT_EQ(Recorded.MemoryType, EfiRuntimeServicesData);
  EXPECT_EQ(AddressOf(AllocAlignedPages(1, 64_KiB)), 65_MiB - 64_KiB);

  constexpr UINTN LEFT = 256 - 2 - 17;
  EXPECT_EQ(TakePages(MAX_UINTN), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(TakePages(LEFT), EFI_OUT_OF_RESOURCES);
  EXPECT_SUCCESS(TakePages(LEFT - 1));
}

TEST(Pages, LeaveRoomForTheBlockThatRecordsThem) {
  ASSERT_TRUE(BootPei({MemoryPeimFile()}));
  EXPECT_SUCCESS(ServiceInstallPeiMemory(128_MiB, 1_MiB));
  EXPECT_THAT(Log(), HasSubstr("called more than once"));

  CreateHob(FreeBytes() % EFI_PAGE_SIZE - 48);
  const UINTN Pages = FreeBytes() / EFI_PAGE_SIZE;
  EXPECT_SUCCESS(TakePages(Pages - 2));
  CreateHob(EFI_PAGE_SIZE - 40);
  EXPECT_EQ(TakePages(1), EFI_OUT_OF_RESOURCES);

  // Now the top is no page boundary, and the one below it lies inside the list.
  CreateHob(64);
  HobListStart()->EfiFreeMemoryTop -= 8;
  EXPECT_EQ(TakePages(1), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(CreateHob(8), EFI_OUT_OF_RESOURCES);
}

TEST(StatusCodes, AreLostWithoutAReceiverAndPassedOnWithOne) {
  static std::vector<std::pair<UINT32, UINT32>> Reports;
  static constexpr EFI_PEI_PROGRESS_CODE_PPI RECEIVER{
      [](EFI_PEI_SERVICES**, UINT32 Type, UINT32 Value, UINT32, const EFI_GUID*, const EFI_STATUS_CODE_DATA*) {
        Reports.emplace_back(Type, Value);
        return EFI_WARN_WRITE_FAILURE;
      }};
  EFI_PEI_SERVICES** PeiServices = StartPeiServices();
  EXPECT_SUCCESS(ReportCode(EFI_PROGRESS_CODE, 1));
  Install(RECEIVER.Guid, &RECEIVER);

  const UINT8 Data[493]{};
  EXPECT_EQ(ReportCodeWithData(EFI_DEBUG_CODE, 2, Data, 492), EFI_WARN_WRITE_FAILURE);
  EXPECT_EQ(ReportCodeWithData(EFI_DEBUG_CODE, 3, Data, 493), EFI_OUT_OF_RESOURCES);
  PcdStatusCodeKindMask = REPORT_ERROR_CODES;
  EXPECT_EQ(ReportCode(EFI_PROGRESS_CODE, 4), EFI_UNSUPPORTED);

  EXPECT_EQ(Services().ResetSystem(PeiServices), EFI_NOT_AVAILABLE_YET);
  Install(EFI_PEI_RESET_PPI::Guid, Kept(EFI_PEI_RESET_PPI{[](EFI_PEI_SERVICES**) { return EFI_DEVICE_ERROR; }}));
  EXPECT_EQ(Services().ResetSystem(PeiServices), EFI_DEVICE_ERROR);
  EXPECT_EQ(Reports, (decltype(Reports){{EFI_DEBUG_CODE, 2}, {0x4000'0002, 0x0302'1000}}));
}

TEST(ServicesTable, HasHarmlessDefaultsAndChecksWhoCalls) {
  EFI_PEI_SERVICES** PeiServices = StartPeiServices();
  const EFI_PEI_CPU_IO_PPI* Io = Services().CpuIo;
  EXPECT_EQ(Io->IoRead8(PeiServices, Io, 0x70), 0);
  EXPECT_EQ(Io->Mem.Read(PeiServices, Io, 0, 0, 1, nullptr), EFI_NOT_AVAILABLE_YET);
  EXPECT_EQ(Services().PciCfg->Write(PeiServices, Services().PciCfg, 0, 0, nullptr), EFI_NOT_AVAILABLE_YET);

  EFI_PEI_SERVICES* Forged[2] = {nullptr, *PeiServices};
  EXPECT_ASSERTS(Services().SetBootMode(&Forged[1], BOOT_ON_S3_RESUME), "CR has Bad Signature");

  const auto Entry = [](EFI_PEI_FILE_HANDLE, EFI_PEI_SERVICES**) { return EFI_ABORTED; };
  EXPECT_EQ(PeimModuleEntry(Entry, nullptr, nullptr), EFI_ABORTED);
  _gPeimRevision = PEI_SERVICES_REVISION + 1;
  EXPECT_ASSERTS(PeimModuleEntry(Entry, nullptr, PeiServices), "Hdr.Revision >= _gPeimRevision");
}

}  // namespace
