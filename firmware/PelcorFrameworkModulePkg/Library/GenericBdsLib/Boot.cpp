// A boot attempt from its preparation to the image's return, and the start of driver options.

#include <Library/DxeStatusCodeLib.h>
#include <Library/GenericBdsLib/Boot.h>
#include <Library/GenericBdsLib/Connect.h>
#include <Library/GenericBdsLib/Legacy.h>
#include <Library/GenericBdsLib/Performance.h>
#include <Library/HobLib.h>
#include <Library/PerformanceLib.h>
#include <Library/UefiLib.h>
#include <Protocol/BootPlatform.h>
#include <Protocol/LoadedImage.h>

#include "GenericBdsLib/MemoryTypeFeedback.h"
#include "GenericBdsLib/ShortForm.h"

namespace {

constexpr EFI_STATUS_CODE_VALUE PROGRESS_READY_TO_BOOT = EFI_SOFTWARE_DXE_BS_DRIVER | 0x1001;
constexpr EFI_STATUS_CODE_VALUE ERROR_BOOT_IMAGE_NOT_LOADED = EFI_SOFTWARE_DXE_BS_DRIVER | 0x1002;
constexpr EFI_STATUS_CODE_VALUE ERROR_BOOT_IMAGE_FAILED = EFI_SOFTWARE_DXE_BS_DRIVER | 0x1003;

// Resets the machine when a started image neither returns nor takes over in time.
class [[nodiscard]] ImageWatchdog {
 public:
  ImageWatchdog() { gBS->SetWatchdogTimer(SECONDS, 0, 0, nullptr); }
  ImageWatchdog(const ImageWatchdog&) = delete;
  ImageWatchdog& operator=(const ImageWatchdog&) = delete;
  ~ImageWatchdog() { gBS->SetWatchdogTimer(0, 0, 0, nullptr); }

 private:
  static constexpr UINTN SECONDS = 300;
};

EFI_LOADED_IMAGE_PROTOCOL& LoadedImageOf(EFI_HANDLE Image) {
  auto* LoadedImage = ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(Image);
  ASSERT(LoadedImage != nullptr, "!EFI_ERROR (Status)");
  return *LoadedImage;
}

void PassLoadOptions(const BDS_OPTION_RECORD& Option, EFI_LOADED_IMAGE_PROTOCOL& Image) {
  if (Option.LoadOptionsSize != 0) {
    Image.LoadOptions = Option.LoadOptions.get();
    Image.LoadOptionsSize = Option.LoadOptionsSize;
  }
}

// Not so for a record that was made up to boot a file.
bool IsBootOptionStored(const BDS_OPTION_RECORD& Option) {
  const StoredOption Stored{BootOptionName(Option.LoadOptionNumber)};
  return Stored && DevicePathEqual(Stored->DevicePath(), Option.DevicePath.get());
}

void PreparePlatform() {
  if (IsPerfMeasureEnabled()) {
    ReservePerfDataArea();
  }
  if (auto* S3 = LocateProtocol<ACPI_S3_PREPARE_PROTOCOL>()) {
    S3->PrepareForS3(S3, nullptr);
  }
}

void AnnounceBoot(const BDS_OPTION_RECORD& Option) {
  if (IsBootOptionStored(Option)) {
    GlobalVariableWrite(BOOT_CURRENT_VARIABLE, VARIABLE_BS_RT, BytesOf(Option.LoadOptionNumber));
  }
  StatusCodeReport(EFI_PROGRESS_CODE, PROGRESS_READY_TO_BOOT);
  ReadyToBootSignal();
}

// The option that still names the old volume is left to the next enumeration.
bool FollowMovedShell(BDS_OPTION_RECORD& Option, const EFI_DEVICE_PATH_PROTOCOL* DevicePath) {
  DevicePathPtr Relocated;
  if (EFI_ERROR(BdsLibRelocateFvFilePath(DevicePath, SHELL_APP_FILE_GUID, Relocated))) {
    return false;
  }
  Option.DevicePath = std::move(Relocated);
  BdsLibAddLoadOption(Option.DevicePath.get(), SHELL_DESCRIPTION, BOOT_ORDER_VARIABLE);
  return true;
}

LOAD_RESULT LoadOptionImage(BDS_OPTION_RECORD& Option, const EFI_DEVICE_PATH_PROTOCOL* DevicePath) {
  if (FollowMovedShell(Option, DevicePath)) {
    DevicePath = Option.DevicePath.get();
  }
  if (IsDebugCodeEnabled()) {
    DEBUG(ERRLVL_INFO | ERRLVL_LOAD, Option.Description ? "Booting %S\n" : "Booting from unknown device path\n",
          Option.Description.get());
  }
  return LoadBootImage(DevicePath, DevicePath);
}

EFI_STATUS StartBootImage(const BDS_OPTION_RECORD& Option, const LOAD_RESULT& Loaded, UINTN* ExitDataSize,
                          CHAR16** ExitData) {
  if (!Loaded) {
    // The screen only says that the option failed; this says why.
    DEBUG(ERRLVL_INFO | ERRLVL_LOAD, "Image Load Status = %r\n", Loaded.Status);
    StatusCodeReport(EFI_ERROR_CODE | EFI_ERROR_MINOR, ERROR_BOOT_IMAGE_NOT_LOADED);
    return Loaded.Status;
  }
  EFI_LOADED_IMAGE_PROTOCOL& Image = LoadedImageOf(Loaded.Image);
  PassLoadOptions(Option, Image);
  Image.ParentHandle = nullptr;  // This is how an image knows that the boot manager started it.

  const ImageWatchdog Watchdog;
  if (IsPerfMeasureEnabled()) {
    WritePerfDataRecord(nullptr, nullptr);
  }
  StatusCodeReport(EFI_PROGRESS_CODE, PcdOsLoaderStartProgressCode);
  const EFI_STATUS Status = gBS->StartImage(Loaded.Image, ExitDataSize, ExitData);
  DEBUG(ERRLVL_INFO | ERRLVL_LOAD, "Image Return Status = %r\n", Status);
  if (EFI_ERROR(Status)) {
    StatusCodeReport(EFI_ERROR_CODE | EFI_ERROR_MINOR, ERROR_BOOT_IMAGE_FAILED);
  }
  return Status;
}

void StartDriverOption(const BDS_OPTION_RECORD& Option) {
  BdsLibConnectPath(Option.DevicePath.get());
  EFI_HANDLE Handle = nullptr;
  if (EFI_ERROR(gBS->LoadImage(/*BootPolicy=*/false, gImageHandle, Option.DevicePath.get(), nullptr, 0, &Handle))) {
    return;
  }
  EFI_LOADED_IMAGE_PROTOCOL& Image = LoadedImageOf(Handle);
  if (Image.ImageCodeType != EfiBootServicesCode && Image.ImageCodeType != EfiRuntimeServicesCode) {
    gBS->Exit(Handle, EFI_INVALID_PARAMETER, 0, nullptr);
    return;
  }
  PassLoadOptions(Option, Image);
  const ImageWatchdog Watchdog;
  const EFI_STATUS Status = gBS->StartImage(Handle, nullptr, nullptr);
  DEBUG(ERRLVL_INFO | ERRLVL_LOAD, "Driver Return Status = %r\n", Status);
}

}  // namespace

EFI_STATUS BdsLibBootModeGet(EFI_BOOT_MODE* BootMode) {
  *BootMode = BootModeFromHob();
  return EFI_SUCCESS;
}

void ConnectBootOption(const BDS_OPTION_RECORD& Option) {
  if (DevicePathNodeType(Option.DevicePath.get()) != BBS_DEVICE_PATH) {
    BdsLibConnectPath(Option.DevicePath.get());
  }
}

EFI_STATUS BdsLibBootOption(BDS_OPTION_RECORD& Option, UINTN* ExitDataSize, CHAR16** ExitData) {
  ASSERT(Option.DevicePath != nullptr, "Option->DevicePath != nullptr");
  *ExitDataSize = 0;
  *ExitData = nullptr;

  PreparePlatform();
  const DevicePathPtr Expanded = BdsLibExpandHardDriveShortForm(Option.DevicePath.get());
  const EFI_DEVICE_PATH_PROTOCOL* DevicePath = Expanded ? Expanded.get() : Option.DevicePath.get();
  AnnounceBoot(Option);

  LOAD_RESULT Loaded = ExpandUsbShortFormAndLoad(DevicePath);
  FeedBackMemoryTypeUsage();
  if (!Loaded) {
    if (IsLegacyBootPath(Option.DevicePath.get())) {
      return BootLegacyOption(Option);
    }
    Loaded = LoadOptionImage(Option, DevicePath);
  }
  const EFI_STATUS Status = StartBootImage(Option, Loaded, ExitDataSize, ExitData);

  ReportLogoGone();
  VariableDelete(BOOT_CURRENT_VARIABLE);
  return Status;
}

void BdsLibStartDriverOptions(const LIST_NODE& DriverOptionList) {
  bool Reconnect = false;
  for (const BDS_OPTION_RECORD& Option : OptionsOf(DriverOptionList)) {
    if (Option.IsActive()) {
      Reconnect |= (Option.OptionAttributes & LOAD_OPTION_FORCE_RECONNECT) != 0;
      StartDriverOption(Option);
    }
  }
  if (Reconnect) {
    DisconnectEveryHandle();
    BdsLibConnectAll();
  }
}

void ReportLogoGone() {
  if (auto* LogoArea = LocateProtocol<BOOT_LOGO_AREA_PROTOCOL>()) {
    LogoArea->ReportLogoArea(LogoArea, nullptr, 0, 0, 0, 0);
  }
}
