// The order in which modules run, and the move to permanent memory.
#include <Library/BaseMemoryLib.h>
#include <Library/DebugLib.h>
#include <Pi/Depex.h>
#include <Ppi/CpuIo.h>
#include <Ppi/MemoryDiscovered.h>
#include <Ppi/Security2.h>
#include <Ppi/StatusCode.h>

#include <regex>

#include "Pei/Dispatcher/Dependency.h"
#include "PeiScene.h"
#include "Reset/Layout.h"

namespace {

void Shadow(EFI_PEI_FILE_HANDLE File) {
  gTrace += Services().RegisterForShadow(File) == EFI_SUCCESS ? "1" : "2";
}

TEST(Dispatch, FollowsTheAprioriFileAndThenTheDependenciesOverSeveralPasses) {
  ASSERT_TRUE(BootPei({Module('a', After('c')), Module('b', After('z')), Module('c', After('d')), Module('d'),
                       Module('e', After('z')), Module('n', After('z')), Apriori("e?eb"), MemoryPeimFile()}));
  EXPECT_EQ(gTrace, "ebdca");
}

TEST(Dispatch, OneVolumesAprioriFileDoesNotExcuseAnothersModules) {
  const auto AddVolume = [](auto) { Announce(VolumeOf({Module('x'), Module('y', After('z')), Apriori("y")})); };
  ASSERT_TRUE(
      BootPei({Module('n', After('z')), Module('a', After('x')), Module('v', {}, AddVolume), MemoryPeimFile()}));
  EXPECT_EQ(gTrace, "vyxa");
}

TEST(Dispatch, ReadsAprioriNamesAndExpressionsOnlyInsideTheirSections) {
  // Behind each section lie the bytes that would complete it.
  Flash::File List = Apriori("");
  Flash::Append(List.Data, BytesOf(Name('n')));
  Flash::File Cut = Module('m', {EFI_DEP_TRUE});
  Cut.Data.push_back(EFI_DEP_END);
  ASSERT_TRUE(BootPei({Module('n', After('z')), Cut, List, MemoryPeimFile()}));
  EXPECT_EQ(gTrace, "");
}

TEST(Dispatch, EvaluatesExpressions) {
  StartPeiServices();
  Install(Name('y'));
  // y and n push a PPI that is and is not installed.
  const auto Evaluate = [](const std::string& Text) {
    Blob Code;
    for (const char Token : Text) {
      if (Token == 'y' || Token == 'n') {
        Code.push_back(EFI_DEP_PUSH);
        Flash::Append(Code, BytesOf(Name(Token)));
      } else {
        Code.push_back(std::string_view{"<>p&|!TF.?"}.find(Token));
      }
    }
    return Ostrel::EvaluateDepex(Code);
  };
  const std::string Deepest = std::string(64, 'y') + std::string(63, '&');
  for (const std::string& Text :
       std::vector<std::string>{"T.", "y.", "yy&.", "ny|.", "yn|.", "n!.", "F!y&.", Deepest + "."}) {
    EXPECT_TRUE(Evaluate(Text)) << Text;
  }
  for (const std::string& Text :
       std::vector<std::string>{"F.", "n.", "yn&.", "ny&.", "nF|.", "y!.", "TT.", ".", "T&.", "!T.", "<T.", ">T.",
                                "T?.", "T", "", "p.", "y" + Deepest + "&.", "T" + Deepest + "&."}) {
    EXPECT_FALSE(Evaluate(Text)) << Text;
  }
}

TEST(Dispatch, TracesEachDecisionWhenTheLevelIsOn) {
  PcdDebugLevelMask = ERRLVL_DISPATCH;
  const Blob Constants{EFI_DEP_TRUE, EFI_DEP_FALSE, EFI_DEP_OR, EFI_DEP_NOT, EFI_DEP_AND};
  ASSERT_TRUE(BootPei({Module('a'), Module('b', After('a')), Module('c', Constants), MemoryPeimFile(), Apriori("a")}));
  EXPECT_THAT(std::regex_replace(Log(), std::regex{"-7E57-[-0]+|\r"}, ""), HasSubstr(R"(
  RESULT = TRUE (Apriori)
Evaluate PEI DEPEX for FFS(00000062)
  TRUE
  PUSH GUID(00000061) = TRUE
  AND
  END
  RESULT = TRUE
Evaluate PEI DEPEX for FFS(00000063)
  TRUE
  FALSE
  OR
  NOT
  AND
  RESULT = FALSE (Underflow Error)
)"));
}

TEST(Dispatch, ShadowedModulesRunAgainFromMemoryBeforeThePassGoesOn) {
  // The move comes in the second pass, when the cursor is back in the first volume.
  const auto AddVolume = [](auto) { Announce(VolumeOf({Module('t', {}, Shadow)})); };
  const auto AddMemory = [](auto) { ServiceInstallPeiMemory(64_MiB, 16_MiB); };
  ASSERT_TRUE(BootPei({Module('s', {}, Shadow), Module('m', After('t'), AddMemory), Module('l', After('m'), Shadow),
                       Module('v', {}, AddVolume)}));
  EXPECT_EQ(gTrace, "s1vt1ms2t2l1l2");
  EXPECT_EQ(Services().RegisterForShadow(nullptr), EFI_NOT_FOUND);
}

TEST(Dispatch, NothingIsShadowedOrLoadedIntoMemoryOnAResume) {
  const auto Resume = [](auto) { ServiceSetBootMode(BOOT_ON_S3_RESUME); };
  ASSERT_TRUE(BootPei({Module('r', {}, Resume), Module('s', {}, Shadow), MemoryPeimFile(), Module('l', {}, Shadow)}));
  EXPECT_EQ(gTrace, "rs1l1");
  EXPECT_EQ(HobListStart()->EfiFreeMemoryTop, 80_MiB);
}

TEST(Dispatch, TheFirstSecurityPpiCanDeferAndRefuseModules) {
  static constexpr EFI_PEI_SECURITY2_PPI JUDGE{[](EFI_PEI_SERVICES**, const EFI_PEI_SECURITY2_PPI*, UINT32,
                                                  EFI_PEI_FV_HANDLE, EFI_PEI_FILE_HANDLE File, BOOLEAN* Defer) {
    const EFI_GUID& Judged = static_cast<const EFI_FFS_FILE_HEADER*>(File)->Name;
    *Defer = Judged == Name('d') && gTrace.find('a') == std::string::npos;
    return Judged == Name('r') ? EFI_SECURITY_VIOLATION : EFI_ACCESS_DENIED;
  }};
  // In pool, so that it has to follow the move.
  const auto AddJudges = [](auto) {
    const EFI_PEI_PPI_DESCRIPTOR Pooled{LAST_PPI, &JUDGE.Guid, AllocCopiedPool(sizeof(JUDGE), &JUDGE)};
    ServiceInstallPpi(Kept(Pooled));
    Install(JUDGE.Guid, Kept(EFI_PEI_SECURITY2_PPI{}));
  };
  ASSERT_TRUE(BootPei(
      {Module('j', {}, AddJudges), MemoryPeimFile(), Module('w', After('a')), Module('d'), Module('r'), Module('a')}));
  EXPECT_EQ(gTrace, "jawd");
}

TEST(Dispatch, ReportsTheBeginAndEndOfEachModuleWithItsFile) {
  static std::vector<std::pair<UINT32, const void*>> Reports;
  static constexpr EFI_PEI_PROGRESS_CODE_PPI RECEIVER{[](EFI_PEI_SERVICES**, UINT32 Type, UINT32 Value, UINT32,
                                                         const EFI_GUID* Caller, const EFI_STATUS_CODE_DATA* Data) {
    EXPECT_EQ(Type, EFI_PROGRESS_CODE);
    EXPECT_EQ(*Caller, "52C05B14-0B98-496C-BC3B-04B50211D680"_guid);
    EXPECT_EQ(Data->Size, 32);
    const void* File = nullptr;
    CopyMem(&File, PointerTo(AddressOf(Data) + 20 + 24), sizeof(File));
    Reports.emplace_back(Value, File);
    return EFI_SUCCESS;
  }};
  const void* First = nullptr;
  const void* Second = nullptr;
  const auto Listen = [&First](const void* File) {
    First = File;
    Install(RECEIVER.Guid, &RECEIVER);
  };
  BootPei({MemoryPeimFile(), Module('a', {}, Listen), Module('b', {}, [&Second](const void* File) { Second = File; })});
  EXPECT_EQ(Reports, (decltype(Reports){{0x03020003, First}, {0x03020002, Second}, {0x03020003, Second}}));
}

TEST(Dispatch, HaltsAtTheLimitsOfTheBuild) {
  EXPECT_ASSERTS(BootPei({Module('a')}), "PrivateData.PeiMemoryInstalled == ((BOOLEAN)(1==1))");
  EXPECT_ASSERTS(BootPei(std::vector(32, Module('a'))), "PeimCount < 32U");
  EXPECT_ASSERTS(BootPei({MemoryPeimFile(64_MiB, 56_KiB)}), "NewStackSize >= SecCoreData->StackSize");

  const auto TakeTheHeapsPlace = [](auto) {
    ServiceInstallPeiMemory(64_MiB, 1_MiB);
    AllocPages(SizeToPages(1_MiB - 128_KiB - TEMPORARY_HEAP_SIZE) + 1);
  };
  EXPECT_ASSERTS(BootPei({Module('m', {}, TakeTheHeapsPlace)}), "PermanentFreeTop");
}

struct MOVE_CASE {
  UINT64 Base;
  UINT64 Length;
  UINT64 StackSize;
};
class Move : public testing::TestWithParam<MOVE_CASE> {};

// The last one moves downward.
INSTANTIATE_TEST_SUITE_P(, Move,
                         testing::Values(MOVE_CASE{64_MiB, 16_MiB, 0x20000}, MOVE_CASE{64_MiB, 0x31000, 0x19000},
                                         MOVE_CASE{1_MiB, 0x10000, 0x8000}));

TEST_P(Move, PutsTheStackAtTheBottomAndTheHobListAboveIt) {
  const auto [Base, Length, StackSize] = GetParam();
  ASSERT_TRUE(BootPei({MemoryPeimFile(Base, Length)}));

  const EFI_HOB_HANDOFF_INFO_TABLE& Handoff = *HobListStart();
  EXPECT_EQ(AddressOf(&Handoff), Base + StackSize);
  EXPECT_EQ(Handoff.EfiMemoryBottom, Base);
  EXPECT_EQ(Handoff.EfiMemoryTop, Base + Length);
  EXPECT_EQ(Handoff.EfiFreeMemoryTop, Base + Length);

  const auto& Stack = *HobsOf<EFI_HOB_MEMORY_ALLOCATION>();
  EXPECT_EQ(Stack.Name, EFI_HOB_MEMORY_ALLOC_STACK_GUID);
  EXPECT_EQ(Stack.MemoryBaseAddress, Base);
  EXPECT_EQ(Stack.MemoryLength, StackSize);
  EXPECT_EQ(Handoff.EfiEndOfHobList, AddressOf(HobAfter(&Stack)));
  EXPECT_EQ(Handoff.EfiFreeMemoryBottom, Handoff.EfiEndOfHobList + 8);
}

TEST(MovedFoundation, KeepsWhatModulesLeftInTemporaryMemory) {
  static const EFI_PEI_CPU_IO_PPI CpuIo{};
  const auto Pooled = []<typename T>(const T& Object) { return static_cast<T*>(AllocCopiedPool(sizeof(T), &Object)); };
  UINTN Next = TEMPORARY_STACK_BASE;
  const auto Stacked = [&Next]<typename T>(const T& Object) {
    return new (PointerTo(std::exchange(Next, Next + 32))) T{Object};
  };
  const auto Notify = [](EFI_PEI_SERVICES**, const EFI_PEI_NOTIFY_DESCRIPTOR*, const void*) {
    gTrace += '!';
    return EFI_SUCCESS;
  };
  void* Page = nullptr;
  const auto Prepare = [&](auto) {
    ServiceInstallPpi(Pooled(EFI_PEI_PPI_DESCRIPTOR{LAST_PPI, Pooled(Name('h')), Stacked(1)}));
    ServiceInstallPpi(Stacked(EFI_PEI_PPI_DESCRIPTOR{LAST_PPI, Stacked(Name('s')), Pooled(2)}));
    ServiceNotifyPpi(Pooled(EFI_PEI_NOTIFY_DESCRIPTOR{LAST_DISPATCH_NOTIFY,
                                                      Stacked(EFI_PEI_PERMANENT_MEMORY_INSTALLED_PPI::Guid), Notify}));
    Services().CpuIo = &CpuIo;
    ServiceInstallPeiMemory(64_MiB, 16_MiB);
    Page = AllocPages(1);
  };
  ASSERT_TRUE(BootPei({Module('m', {}, Prepare), Module('a')}));

  EXPECT_EQ(gTrace, "m!a");
  EXPECT_EQ(*FindPpi<int>(Name('h')), 1);
  EXPECT_EQ(*FindPpi<int>(Name('s')), 2);
  EXPECT_EQ(Services().CpuIo, &CpuIo);
  EXPECT_EQ(AddressOf(Page), 80_MiB - 4_KiB);
  EXPECT_LT(AddressOf(AllocPages(1)), AddressOf(Page));
}

}  // namespace
