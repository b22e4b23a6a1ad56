// The two form sets of the boot maintenance manager: their forms, their questions and the stores behind them.
#pragma once

#include <Guid/SetupFormSets.h>
#include <Library/HiiPackageBlob.h>
#include <Uefi/Ifr.h>

namespace Halvane {

extern const HII_PACKAGE_BLOB gBmmForms;
extern const HII_PACKAGE_BLOB gExplorerForms;

// A link has the id of the form that it opens, and so has the label at which a form is filled in.
enum : EFI_FORM_ID {
  BMM_FORM_MAIN = 0x1001,
  BMM_FORM_BOOT_ADD = 0x1002,  // absent
  BMM_FORM_BOOT_DELETE = 0x1003,
  BMM_FORM_BOOT_ORDER = 0x1004,
  BMM_FORM_DRIVER_ADD = 0x1005,
  BMM_FORM_DRIVER_DELETE = 0x1006,
  BMM_FORM_DRIVER_ORDER = 0x1007,
  BMM_FORM_CONSOLES = 0x1008,
  BMM_FORM_CON_IN = 0x1009,
  BMM_FORM_CON_OUT = 0x100A,
  BMM_FORM_ERR_OUT = 0x100B,
  BMM_FORM_UNUSED_1 = 0x100C,
  BMM_FORM_UNUSED_2 = 0x100D,
  BMM_FORM_DRIVER_ADD_FILE = 0x100E,  // absent
  BMM_FORM_DRIVER_HANDLES = 0x100F,   // no link leads here
  BMM_FORM_DRIVER_HANDLE_DESCRIPTION = 0x1010,
  BMM_FORM_BOOT_NEXT = 0x1011,
  BMM_FORM_TIMEOUT = 0x1012,
  BMM_FORM_BOOT_OPTIONS = 0x1014,
  BMM_FORM_DRIVER_OPTIONS = 0x1015,
  BMM_FORM_COM_PORTS = 0x1017,
  BMM_FORM_COM_ATTRIBUTES = 0x1018,
  BMM_FORM_LEGACY_FLOPPY = 0x1019,
  BMM_FORM_LEGACY_DISK = 0x101A,
  BMM_FORM_LEGACY_CD = 0x101B,
  BMM_FORM_LEGACY_NET = 0x101C,
  BMM_FORM_LEGACY_BEV = 0x101D,
  FE_FORM_LISTING = 0x101E,
  FE_FORM_BOOT_DESCRIPTION = 0x101F,
  FE_FORM_DRIVER_DESCRIPTION = 0x1020,
  BMM_FORM_CONSOLE_MODE = 0x1021,
  BMM_FORM_BOOT_FROM_FILE = 0x1022,  // absent
  BMM_LAST_FORM = 0x10FE,
};

// On the form of the boot options.
inline constexpr UINT16 BMM_LABEL_LEGACY_LINKS = 0x1016;

inline constexpr EFI_QUESTION_ID BMM_QUESTION_RESET = 0x1013;
inline constexpr EFI_QUESTION_ID BMM_QUESTION_COMMIT = 0x110B;
inline constexpr EFI_QUESTION_ID BMM_QUESTION_DISCARD = 0x110C;
inline constexpr EFI_QUESTION_ID BMM_QUESTION_BOOT_FROM_FILE = 0x110D;

inline constexpr EFI_QUESTION_ID FE_QUESTION_BOOT_COMMIT = 0x1000;
inline constexpr EFI_QUESTION_ID FE_QUESTION_BOOT_DISCARD = 0x1001;
inline constexpr EFI_QUESTION_ID FE_QUESTION_DRIVER_COMMIT = 0x1002;
inline constexpr EFI_QUESTION_ID FE_QUESTION_DRIVER_DISCARD = 0x1003;

// Questions that stand for the items of a menu, by their position.
struct QUESTION_RANGE {
  EFI_QUESTION_ID First;
  UINTN Count;

  [[nodiscard]] constexpr bool Holds(EFI_QUESTION_ID Id) const { return Id >= First && PositionOf(Id) < Count; }
  [[nodiscard]] constexpr UINTN PositionOf(EFI_QUESTION_ID Id) const { return Id - First; }
  [[nodiscard]] constexpr EFI_QUESTION_ID At(UINTN Position) const { return First + Position; }
};

inline constexpr QUESTION_RANGE BMM_COM_PORT_QUESTIONS{0x5000, 0x1000};
inline constexpr QUESTION_RANGE BMM_HANDLE_QUESTIONS{0x7000, 0x1000};
inline constexpr QUESTION_RANGE FE_ITEM_QUESTIONS{0x8000, 0x8000};

inline constexpr EFI_VARSTORE_ID BMM_STORE_ID = 0x1000;

// The items of a menu that a page has room for.
inline constexpr UINTN BMM_PAGE_ITEMS = 100;

// In characters. A description that is left alone may stay empty.
inline constexpr UINT8 SHORTEST_DESCRIPTION = 6;
inline constexpr UINT8 LONGEST_DESCRIPTION = 75;

// Indexes into the BBS table, in boot order.
using LegacyOrder = std::array<UINT8, BMM_PAGE_ITEMS>;

struct BMM_NV_MAP {
  UINT16 TimeoutValue;
  UINT16 BootNextIndex;  // a position in the menu of boot options; the one behind the last means none
  UINT8 Reserved1[10];
  CHAR16 HandleDescription[100];
  CHAR16 HandleOptionalData[100];
  UINT8 Reserved2;
  BOOLEAN HandleReconnect;
  UINT8 Reserved3[6];
  std::array<BOOLEAN, BMM_PAGE_ITEMS> ConsoleSelect;
  UINT8 Reserved4[2];
  std::array<UINT32, BMM_PAGE_ITEMS> OptionOrder;  // option numbers plus one, since a zero ends an ordered list
  std::array<BOOLEAN, BMM_PAGE_ITEMS> OptionDel;
  UINT8 COMBaudRate;  // this and the next three are rows of their tables
  UINT8 COMDataRate;
  UINT8 COMStopBits;
  UINT8 COMParity;
  UINT8 COMTerminal;
  UINT8 COMFlow;
  LegacyOrder LegacyFloppyOrder;
  LegacyOrder LegacyDiskOrder;
  LegacyOrder LegacyCdOrder;
  LegacyOrder LegacyNetOrder;
  LegacyOrder LegacyBevOrder;
  std::array<UINT8, 32> DisabledBits;  // by BBS index, the highest bit first
  UINT16 ConsoleMode;
};
static_assert(sizeof(BMM_NV_MAP) == 1564);
static_assert(offsetof(BMM_NV_MAP, HandleReconnect) == 415 && offsetof(BMM_NV_MAP, OptionOrder) == 524);
static_assert(offsetof(BMM_NV_MAP, LegacyFloppyOrder) == 1030);

// A question on a field of the map is numbered by the field's offset.
inline constexpr QUESTION_RANGE BMM_FIELD_QUESTIONS{0x1200, sizeof(BMM_NV_MAP)};

struct FE_NV_MAP {
  CHAR16 DescriptionText[LONGEST_DESCRIPTION];  // without a terminator when it is full
  CHAR16 OptionalText[127];
  UINT8 Reserved;
  BOOLEAN Reconnect;
};
static_assert(sizeof(FE_NV_MAP) == 406);

}  // namespace Halvane
