// The PPI database and its two kinds of notification.
#include "Pei/Ppi/Ppi.h"
#include "PeiScene.h"

namespace {

constexpr UINTN CALLBACK = EFI_PEI_PPI_DESCRIPTOR_NOTIFY_CALLBACK;
constexpr UINTN DISPATCH = EFI_PEI_PPI_DESCRIPTOR_NOTIFY_DISPATCH;
constexpr UINTN LAST = EFI_PEI_PPI_DESCRIPTOR_TERMINATE_LIST;

// Traces its own letter and the PPI, which is a text.
template <char Letter>
EFI_STATUS Trace(EFI_PEI_SERVICES** /*PeiServices*/, const EFI_PEI_NOTIFY_DESCRIPTOR* /*Descriptor*/, const void* Ppi) {
  gTrace += Letter + std::string{Ppi != nullptr ? static_cast<const char*>(Ppi) : ""};
  return EFI_SUCCESS;
}

EFI_PEI_NOTIFY_DESCRIPTOR On(char Letter, UINTN Flags, decltype(EFI_PEI_NOTIFY_DESCRIPTOR::Notify) Notify) {
  return {Flags, Kept(Name(Letter)), Notify};
}

EFI_STATUS Register(const std::vector<EFI_PEI_NOTIFY_DESCRIPTOR>& List) {
  return ServiceNotifyPpi(Kept(List)->data());
}

class Ppis : public testing::Test {
 protected:
  void SetUp() override { StartPeiServices(); }

  static std::string Traced() { return std::exchange(gTrace, ""); }

  static std::string TracedByDispatch() {
    Ostrel::RunDispatchNotifies(Ostrel::CurrentInstance());
    return Traced();
  }

  static void FillAllBut(INTN Slots) {
    const Ostrel::PPI_REGISTRY& Registry = Ostrel::CurrentInstance().Registry;
    while (Registry.NotifyBottom + 1 - Registry.PpiCount > Slots) {
      ASSERT_SUCCESS(Install(Name('-')));
    }
  }
};

TEST_F(Ppis, AreLocatedInOrderOfInstallationAndReplacedInPlace) {
  Install(Name('p'), "1");
  Install(Name('p'), "2");
  Register({On('p', CALLBACK, Trace<'c'>), On('p', DISPATCH | LAST, Trace<'d'>)});
  EXPECT_EQ(TracedByDispatch(), "c1c2d1d2");

  const EFI_PEI_PPI_DESCRIPTOR* First = nullptr;
  ASSERT_SUCCESS(ServiceLocatePpi(Kept(Name('p')), 0, &First, nullptr));
  const auto* Replacement = Kept(EFI_PEI_PPI_DESCRIPTOR{LAST_PPI, First->Guid, "3"});
  EXPECT_EQ(ServiceReInstallPpi(Kept(*First), Replacement), EFI_NOT_FOUND);
  EXPECT_EQ(ServiceReInstallPpi(First, Kept(EFI_PEI_PPI_DESCRIPTOR{LAST})), EFI_INVALID_PARAMETER);
  EXPECT_SUCCESS(ServiceReInstallPpi(First, Replacement));
  EXPECT_EQ(TracedByDispatch(), "c3");

  const char* Found = nullptr;
  EXPECT_STREQ(FindPpi<char>(Name('p')), "3");
  EXPECT_SUCCESS(LocatePpi(Found, Name('p'), 1));
  EXPECT_STREQ(Found, "2");
  EXPECT_EQ(LocatePpi(Found, Name('p'), 2), EFI_NOT_FOUND);
}

TEST_F(Ppis, NotifiesRunOncePerPpiInOrderOfRegistration) {
  Install(Name('p'), "1");
  EXPECT_EQ(TracedByDispatch(), "");
  Register({On('p', CALLBACK | LAST, Trace<'a'>)});
  Register({On('p', DISPATCH, Trace<'X'>), On('p', CALLBACK, Trace<'b'>), On('q', CALLBACK, Trace<'q'>),
            On('p', DISPATCH | CALLBACK | LAST, Trace<'Y'>)});
  EXPECT_EQ(Traced(), "a1b1");
  Install(Name('p'), "2");
  EXPECT_EQ(Traced(), "a2b2");
  EXPECT_EQ(TracedByDispatch(), "X1Y1X2Y2");
  EXPECT_EQ(TracedByDispatch(), "");
}

TEST_F(Ppis, ACallbackThatRegistersADispatchNotifyDisturbsNoOtherCallback) {
  const auto Registering = [](auto...) {
    gTrace += 'a';
    return Register({On('p', DISPATCH | LAST, Trace<'X'>)});
  };
  Register({On('p', CALLBACK, Registering), On('p', CALLBACK, Trace<'b'>), On('p', CALLBACK | LAST, Trace<'c'>)});
  Install(Name('p'));
  EXPECT_EQ(TracedByDispatch(), "abcX");
}

TEST_F(Ppis, ADispatchNotifyMeetsAPpiOnceWhenAnotherBringsBothAbout) {
  const auto Spawning = [](auto...) {
    Register({On('q', DISPATCH | LAST, Trace<'X'>)});
    return Install(Name('q'));
  };
  Register({On('p', DISPATCH | LAST, Spawning)});
  Install(Name('p'));
  EXPECT_EQ(TracedByDispatch(), "X");
}

TEST_F(Ppis, AWrongFlagUndoesTheWholeList) {
  const EFI_PEI_PPI_DESCRIPTOR List[] = {{EFI_PEI_PPI_DESCRIPTOR_PPI, Kept(Name('p'))}, {LAST, Kept(Name('q'))}};
  EXPECT_EQ(ServiceInstallPpi(List), EFI_INVALID_PARAMETER);
  EXPECT_EQ(ServiceLocatePpi(List[0].Guid, 0, nullptr, nullptr), EFI_NOT_FOUND);

  EXPECT_EQ(Register({On('p', CALLBACK, Trace<'a'>), On('p', DISPATCH, Trace<'X'>), On('p', LAST, Trace<'b'>)}),
            EFI_INVALID_PARAMETER);
  Install(Name('p'));
  EXPECT_EQ(TracedByDispatch(), "");
}

TEST_F(Ppis, AFullTableKeepsWhatFittedAsTheKindThatItIs) {
  Install(Name('p'), "1");
  FillAllBut(2);
  EXPECT_EQ(
      Register({On('p', DISPATCH, Trace<'X'>), On('p', CALLBACK, Trace<'a'>), On('p', CALLBACK | LAST, Trace<'b'>)}),
      EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(Install(Name('q')), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(TracedByDispatch(), "X1");

  const EFI_PEI_PPI_DESCRIPTOR* Installed = nullptr;
  ServiceLocatePpi(Kept(Name('p')), 0, &Installed, nullptr);
  ServiceReInstallPpi(Installed, Installed);
  EXPECT_EQ(Traced(), "a1");
}

}  // namespace
