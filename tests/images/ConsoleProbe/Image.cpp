// Makes every device that it finds a console, draws a page, and then reports each key. F10 changes the graphics mode as
// the setup pages do, and F9 scrolls.
#include <Library/DebugLib.h>
#include <Library/DriverEntryPoint.h>
#include <Library/UefiLib.h>

namespace {

void ConnectAll() {
  for (EFI_HANDLE Handle : HandleList::All()) {
    gBS->ConnectController(Handle, nullptr, nullptr, true);
  }
}

void DrawPage() {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* Out = gST->ConOut;
  Out->SetAttribute(Out, EFI_WHITE | EFI_BACKGROUND_BLUE);
  Out->ClearScreen(Out);
  ConOutPrint(u"┌─┐ Héllo ←↑→↓ ▲►▼ ░█\r\n│█│ The quick brown fox, 0123456789\r\n└─┘");
  Out->SetCursorPosition(Out, 74, 24);
  ConOutPrint(u"corner");
  GraphicsPrintAt(0, 0, nullptr, nullptr, u"█ at a pixel position");
  DEBUG(ERRLVL_INFO, "page drawn\n");
}

void NextGraphicsMode() {
  auto* Graphics = ProtocolOn<EFI_GRAPHICS_OUTPUT_PROTOCOL>(gST->ConsoleOutHandle);
  Graphics->SetMode(Graphics, Graphics->Mode->Mode + 1);
  for (EFI_HANDLE Handle : HandleList{EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL::Guid}) {
    gBS->DisconnectController(Handle, nullptr, nullptr);
  }
  ConnectAll();
  DrawPage();
}

EFI_STATUS Probe(EFI_HANDLE /*ImageHandle*/, EFI_SYSTEM_TABLE* /*SystemTable*/) {
  ConnectAll();
  GlobalVariableWrite(CON_IN_VARIABLE, VARIABLE_NV_BS_RT, VariableRead(CON_IN_DEV_VARIABLE).View());
  GlobalVariableWrite(CON_OUT_VARIABLE, VARIABLE_NV_BS_RT, VariableRead(CON_OUT_DEV_VARIABLE).View());
  ConnectAll();
  DrawPage();

  for (;;) {
    UINTN Index = 0;
    EFI_INPUT_KEY Key{};
    gBS->WaitForEvent(1, &gST->ConIn->WaitForKey, &Index);
    gST->ConIn->ReadKeyStroke(gST->ConIn, &Key);
    if (Key.ScanCode == SCAN_F9) {
      ConOutPrint(u"scrolled");
    } else if (Key.ScanCode == SCAN_F10) {
      NextGraphicsMode();
    }
    DEBUG(ERRLVL_INFO, "key %d %d\n", Key.ScanCode, Key.UnicodeChar);
  }
}

constexpr EFI_IMAGE_ENTRY_POINT CONSTRUCTORS[] = {BootServicesTableInit, RuntimeServicesTableInit};
constexpr DRIVER_IMAGE IMAGE{.Constructors = CONSTRUCTORS, .Entry = Probe};

}  // namespace

extern "C" EFI_STATUS ConsoleProbeEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable) {
  return DriverImageEntry(IMAGE, ImageHandle, SystemTable);
}
