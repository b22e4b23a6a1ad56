// The variables that UEFI defines: their vendor GUID and their names.
#pragma once

#include <Base.h>

inline constexpr EFI_GUID EFI_GLOBAL_VARIABLE_GUID = "8BE4DF61-93CA-11D2-AA0D-00E098032B8C"_guid;

inline constexpr CHAR16 BOOT_ORDER_VARIABLE[] = u"BootOrder";
inline constexpr CHAR16 BOOT_NEXT_VARIABLE[] = u"BootNext";
inline constexpr CHAR16 BOOT_CURRENT_VARIABLE[] = u"BootCurrent";
inline constexpr CHAR16 BOOT_OPTION_SUPPORT_VARIABLE[] = u"BootOptionSupport";
inline constexpr CHAR16 DRIVER_ORDER_VARIABLE[] = u"DriverOrder";

inline constexpr CHAR16 CON_IN_VARIABLE[] = u"ConIn";
inline constexpr CHAR16 CON_OUT_VARIABLE[] = u"ConOut";
inline constexpr CHAR16 ERR_OUT_VARIABLE[] = u"ErrOut";
inline constexpr CHAR16 CON_IN_DEV_VARIABLE[] = u"ConInDev";
inline constexpr CHAR16 CON_OUT_DEV_VARIABLE[] = u"ConOutDev";
inline constexpr CHAR16 ERR_OUT_DEV_VARIABLE[] = u"ErrOutDev";

inline constexpr CHAR16 LANG_VARIABLE[] = u"Lang";
inline constexpr CHAR16 LANG_CODES_VARIABLE[] = u"LangCodes";
inline constexpr CHAR16 PLATFORM_LANG_VARIABLE[] = u"PlatformLang";
inline constexpr CHAR16 PLATFORM_LANG_CODES_VARIABLE[] = u"PlatformLangCodes";

inline constexpr CHAR16 OS_INDICATIONS_VARIABLE[] = u"OsIndications";
inline constexpr CHAR16 OS_INDICATIONS_SUPPORTED_VARIABLE[] = u"OsIndicationsSupported";

inline constexpr UINT64 EFI_OS_INDICATIONS_BOOT_TO_FW_UI = 0x1;
