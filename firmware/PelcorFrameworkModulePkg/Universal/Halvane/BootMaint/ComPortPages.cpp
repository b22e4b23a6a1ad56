// The list of COM ports, and the page of one port's line settings and terminal type.

#include <Guid/Terminal.h>
#include <Library/DebugLib.h>
#include <Protocol/SerialIo.h>

#include "Halvane/BootMaint/Consoles.h"
#include "Halvane/BootMaint/Page.h"

namespace Halvane {
namespace {

// The store holds the row of a setting, not its value.
struct COM_SETTING {
  UINT32 Value;
  EFI_STRING_ID StringId;
};
using SettingList = std::span<const COM_SETTING>;

constexpr COM_SETTING BaudRateList[] = {
    {115200, STR_BAUD_115200}, {57600, STR_BAUD_57600}, {38400, STR_BAUD_38400}, {19200, STR_BAUD_19200},
    {9600, STR_BAUD_9600},     {7200, STR_BAUD_7200},   {4800, STR_BAUD_4800},   {3600, STR_BAUD_3600},
    {2400, STR_BAUD_2400},     {2000, STR_BAUD_2000},   {1800, STR_BAUD_1800},   {1200, STR_BAUD_1200},
    {600, STR_BAUD_600},       {300, STR_BAUD_300},     {150, STR_BAUD_150},     {134, STR_BAUD_134},
    {110, STR_BAUD_110},       {75, STR_BAUD_75},       {50, STR_BAUD_50},
};
constexpr COM_SETTING DataBitsList[] = {
    {5, STR_DATA_BITS_5},
    {6, STR_DATA_BITS_6},
    {7, STR_DATA_BITS_7},
    {8, STR_DATA_BITS_8},
};
constexpr COM_SETTING ParityList[] = {
    {NoParity, STR_PARITY_NONE},   {EvenParity, STR_PARITY_EVEN},   {OddParity, STR_PARITY_ODD},
    {MarkParity, STR_PARITY_MARK}, {SpaceParity, STR_PARITY_SPACE},
};
constexpr COM_SETTING StopBitsList[] = {
    {OneStopBit, STR_STOP_BITS_ONE},
    {OneFiveStopBits, STR_STOP_BITS_ONE_AND_A_HALF},
    {TwoStopBits, STR_STOP_BITS_TWO},
};
constexpr COM_SETTING TerminalTypeTokens[] = {
    {0, STR_TERMINAL_PC_ANSI},
    {1, STR_TERMINAL_VT_100},
    {2, STR_TERMINAL_VT_100_PLUS},
    {3, STR_TERMINAL_VT_UTF8},
};
static_assert(std::size(TerminalTypeTokens) == TerminalTypeGuid.size());

// Here the store holds the value itself.
constexpr EFI_STRING_ID FlowControlTokens[] = {STR_FLOW_CONTROL_NONE, STR_FLOW_CONTROL_HARDWARE};
constexpr UINT8 FlowControlValues[] = {0, UART_FLOW_CONTROL_HARDWARE};

// A value that the list lacks leaves the field as it was.
void AskForSetting(BmmPage& Page, UINT8& Field, EFI_STRING_ID Prompt, SettingList List, UINT64 Current) {
  Choices Options{EFI_IFR_TYPE_NUM_SIZE_8};
  for (UINTN Row = 0; Row < List.size(); ++Row) {
    const bool IsCurrent = List[Row].Value == Current;
    Options.Add(List[Row].StringId, Row, IsCurrent);
    Field = IsCurrent ? Row : Field;
  }
  Page.OneOf(&Field, Prompt, Prompt, Options);
}

// Unlike the other settings, this one has no default.
void AskForFlowControl(BmmPage& Page, UINT8& Field, UINT8 Current) {
  Field = Current & UART_FLOW_CONTROL_HARDWARE;
  Choices Options{EFI_IFR_TYPE_NUM_SIZE_8};
  for (UINTN Row = 0; Row < std::size(FlowControlTokens); ++Row) {
    Options.Add(FlowControlTokens[Row], FlowControlValues[Row]);
  }
  Page.OneOf(&Field, STR_SET_COM_FLOW_CONTROL, STR_SET_COM_FLOW_CONTROL, Options);
}

UINT32 ValueAt(SettingList List, UINT8 Row) {
  ASSERT(Row < List.size());
  return List[Row].Value;
}

COM_ATTRIBUTES ChosenAttributes(const BMM_NV_MAP& Map) {
  return {.BaudValue = ValueAt(BaudRateList, Map.COMBaudRate),
          .DataBitsValue = static_cast<UINT8>(ValueAt(DataBitsList, Map.COMDataRate)),
          .ParityValue = static_cast<UINT8>(ValueAt(ParityList, Map.COMParity)),
          .StopBitsValue = static_cast<UINT8>(ValueAt(StopBitsList, Map.COMStopBits)),
          .HardwareFlowFlag = Map.COMFlow,
          .TerminalType = static_cast<UINT8>(ValueAt(TerminalTypeTokens, Map.COMTerminal))};
}

EFI_STATUS RebuildAllConsoleVariables(BMM_STATE_RECORD& State) {
  RETURN_IF_ERROR(BmmRebuildConIn(State));
  RETURN_IF_ERROR(BmmRebuildConOut(State));
  return BmmRebuildErrOut(State);
}

}  // namespace

void ComPortListPageBuild(BMM_STATE_RECORD& State) {
  BmmMenuStringsRegister(State.Bmm.PackageHandle, State.ComPortMenu);
  BmmPage Page{State, PageKind::Links};
  for (UINTN Position = 0; Position < State.ComPortMenu.size(); ++Position) {
    Page.Link(BMM_FORM_COM_ATTRIBUTES, BMM_COM_PORT_QUESTIONS.At(Position), State.ComPortMenu[Position].Label);
  }
  Page.Publish();
}

void ComAttributesPageBuild(BMM_STATE_RECORD& State, UINTN Position) {
  State.TerminalIndex = Position;
  const auto* Port = MenuItemAt(State.ComPortMenu, Position);
  if (Port == nullptr) {
    BmmPageClear(State);
    return;
  }
  const COM_ATTRIBUTES& Current = Port->Context.Attributes;
  BMM_NV_MAP& Map = State.BmmFakeNvData;
  BmmPage Page{State};
  AskForSetting(Page, Map.COMBaudRate, STR_SET_COM_BAUD_RATE, BaudRateList, Current.BaudValue);
  AskForSetting(Page, Map.COMDataRate, STR_SET_COM_DATA_BITS, DataBitsList, Current.DataBitsValue);
  AskForSetting(Page, Map.COMParity, STR_SET_COM_PARITY, ParityList, Current.ParityValue);
  AskForSetting(Page, Map.COMStopBits, STR_SET_COM_STOP_BITS, StopBitsList, Current.StopBitsValue);
  AskForSetting(Page, Map.COMTerminal, STR_SET_COM_TERMINAL_TYPE, TerminalTypeTokens, Current.TerminalType);
  AskForFlowControl(Page, Map.COMFlow, Current.HardwareFlowFlag);
  Page.Publish();
}

// A port runs at one setting, so consoles that disagree on it would lose their terminal, and every console that has it
// is given the new one. When a write is refused, those before it are therefore taken back.
EFI_STATUS BmmApplyComAttributes(BMM_STATE_RECORD& State) {
  auto* Port = MenuItemAt(State.ComPortMenu, State.TerminalIndex);
  ASSERT(Port != nullptr);
  const COM_ATTRIBUTES Former = std::exchange(Port->Context.Attributes, ChosenAttributes(State.BmmFakeNvData));
  HELD_TERMINALS Held = std::exchange(Port->Context.Held, {});
  const EFI_STATUS Status = RebuildAllConsoleVariables(State);
  if (EFI_ERROR(Status)) {
    Port->Context.Attributes = Former;
    Port->Context.Held = std::move(Held);
    RebuildAllConsoleVariables(State);
  }
  return Status;
}

}  // namespace Halvane
