// The boot policy of the virtual machine: what is connected when, and what the user is told of a boot.

#include "PlatformBdsLib/BdsPlatform.h"

#include <Library/DebugLib.h>
#include <Library/GenericBdsLib/Boot.h>
#include <Library/GenericBdsLib/Connect.h>
#include <Library/GenericBdsLib/Console.h>
#include <Library/GenericBdsLib/Enumerate.h>
#include <Library/GenericBdsLib/Logo.h>
#include <Library/UefiLib.h>
#include <Protocol/BootPlatform.h>

#include "PlatformBdsLib/Chipset.h"
#include "PlatformBdsLib/Consoles.h"
#include "PlatformBdsLib/Devices.h"
#include "PlatformBdsLib/NvVars.h"
#include "PlatformBdsLib/QemuBootOrder.h"
#include "PlatformBdsLib/QemuKernel.h"

namespace {

// How long the user has to ask for the setup menus.
constexpr UINT64 SETUP_KEY_WINDOW = 300 * TIMER_MILLISECOND;

void RequireFullConfiguration() {
  EFI_BOOT_MODE BootMode{};
  BdsLibBootModeGet(&BootMode);
  DEBUG(ERRLVL_ERROR, "Boot Mode:%x\n", BootMode);
  ASSERT(BootMode == BOOT_WITH_FULL_CONFIGURATION, "BootMode == 0x00");
}

void SettleBootOptions(LIST_NODE& BootOptionList) {
  DEBUG(ERRLVL_INFO, "BdsLibConnectAll\n");
  BdsLibConnectAll();
  BdsLibEnumerateBootOptions(BootOptionList);
  SetBootOrderFromQemu(BootOptionList);
  if (EFI_ERROR(BdsLibLoadOptionsFromOrder(BootOptionList, BOOT_ORDER_VARIABLE))) {
    BdsLibConnectAll();
    BdsLibEnumerateBootOptions(BootOptionList);
  }
}

void ConnectFirstActiveOption(const LIST_NODE& BootOptionList) {
  for (const BDS_OPTION_RECORD& Option : OptionsOf(BootOptionList)) {
    if (Option.IsActive()) {
      ConnectBootOption(Option);
      return;
    }
  }
}

// Waits for what is left of the window, and consumes the key.
bool KeyPressedWithin(OwnedEvent Window) {
  const EFI_TPL CallerTpl = CurrentTplGet();
  gBS->RestoreTPL(TPL_APPLICATION);
  const ScopeExit RaiseAgain{[CallerTpl] { gBS->RaiseTPL(CallerTpl); }};

  EFI_EVENT Event = Window.get();
  UINTN Index = 0;
  gBS->WaitForEvent(1, &Event, &Index);
  EFI_INPUT_KEY Key{};
  return !EFI_ERROR(gST->ConIn->ReadKeyStroke(gST->ConIn, &Key));
}

// Whether an operating system has asked for the setup menus. They take the request away when they open.
bool SetupRequestedByOs() {
  UINT64 Requests = 0;
  UINTN Size = sizeof(Requests);
  return !EFI_ERROR(gRT->GetVariable(OS_INDICATIONS_VARIABLE, &EFI_GLOBAL_VARIABLE_GUID, nullptr, &Size, &Requests)) &&
         (Requests & EFI_OS_INDICATIONS_BOOT_TO_FW_UI) != 0;
}

void ReportBootAttempt(BDS_OPTION_RECORD& Option) {
  BdsLibOutputStringList(gST->ConOut, {Option.StatusText.get(), Option.Description.get(), u"\n\r"});
  Option.StatusText.reset();
}

}  // namespace

void PlatformBdsInit() {
  DEBUG(ERRLVL_INFO, "PlatformBdsInit\n");
  RegisterDevicePathNotify();
}

void PlatformBdsPolicyBehavior(LIST_NODE& DriverOptionList, LIST_NODE& BootOptionList,
                               CAPSULE_ROUTINE /*ProcessCapsules*/, MEMORY_TEST_ROUTINE BaseMemoryTest,
                               SETUP_MENUS_ROUTINE EnterSetup) {
  DEBUG(ERRLVL_INFO, "PlatformBdsPolicyBehavior\n");
  ConnectPciRootBridge();
  RestoreNvVarsFromDisks();
  PlatformBdsGetDriverOption(DriverOptionList);
  RequireFullConfiguration();
  if (EFI_ERROR(ConnectPlatformConsoles(PcdPlatformConsoles))) {
    PlatformBdsNoConsoleAction();
  }

  // The window opens as soon as there is a keyboard, so that the work below passes within it.
  OwnedEvent KeyWindow = TimerEventCreate(TimerRelative, SETUP_KEY_WINDOW);
  ASSERT(KeyWindow != nullptr, "Status == 0");

  PlatformBdsDiagnostics(MEMORY_TEST_MINIMAL, /*QuietBoot=*/true, BaseMemoryTest);
  PlatformBdsConnectSequence();
  KernelBootFromFwCfg();

  SettleBootOptions(BootOptionList);
  ConnectFirstActiveOption(BootOptionList);
  // The key is consumed also when the operating system has asked for the menus, which would take it for a choice.
  const bool KeyPressed = KeyPressedWithin(std::move(KeyWindow));
  if (KeyPressed || SetupRequestedByOs()) {
    EnterSetup(SETUP_NO_COUNTDOWN, /*AllConnected=*/false);
  }
}

void PlatformBdsGetDriverOption(LIST_NODE& /*DriverOptionList*/) {
  DEBUG(ERRLVL_INFO, "PlatformBdsGetDriverOption\n");
}

EFI_STATUS PlatformBdsNoConsoleAction() {
  DEBUG(ERRLVL_INFO, "PlatformBdsNoConsoleAction\n");
  return EFI_SUCCESS;
}

void PlatformBdsDiagnostics(MEMORY_TEST_LEVEL MemoryTestLevel, bool QuietBoot, MEMORY_TEST_ROUTINE BaseMemoryTest) {
  DEBUG(ERRLVL_INFO, "PlatformBdsDiagnostics\n");
  if (QuietBoot) {
    ShowBootLogo(LOGO_IMAGE_FILE_GUID);
  }
  if (EFI_ERROR(BaseMemoryTest(MemoryTestLevel)) && QuietBoot) {
    RestoreTextCursor();
  }
}

void PlatformBdsConnectSequence() {
  DEBUG(ERRLVL_INFO, "PlatformBdsConnectSequence\n");
  for (const EFI_DEVICE_PATH_PROTOCOL* Path : PcdPlatformConnectSequence) {
    BdsLibConnectPath(Path);
  }
  BdsLibConnectAll();
  ProgramPciInterruptLines();
  EnableAcpiSci();
  gST->ConOut->ClearScreen(gST->ConOut);
}

void PlatformBdsBootSuccess(BDS_OPTION_RECORD& Option) {
  DEBUG(ERRLVL_INFO, "PlatformBdsBootSuccess\n");
  ReportBootAttempt(Option);
}

void PlatformBdsBootFail(BDS_OPTION_RECORD& Option, EFI_STATUS /*Status*/, const CHAR16* /*ExitData*/,
                         UINTN /*ExitDataSize*/) {
  DEBUG(ERRLVL_INFO, "PlatformBdsBootFail\n");
  ReportBootAttempt(Option);
}

void PlatformBdsLockNonUpdatableFlash() {
  DEBUG(ERRLVL_INFO, "PlatformBdsLockNonUpdatableFlash\n");
}
