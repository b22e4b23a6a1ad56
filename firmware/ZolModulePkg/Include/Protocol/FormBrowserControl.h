// The protocol through which a platform adjusts the form browser: the reach of its hot keys, the keys themselves, and
// the question at the end of setup about changes that were never saved.
#pragma once

#include <Protocol/SimpleTextInput.h>
#include <Uefi/Hii.h>

inline constexpr EFI_GUID FORM_BROWSER_CONTROL_PROTOCOL_GUID = "1F73B18D-4630-43C1-A1DE-6F80855D7DA4"_guid;

// What a submit, a discard or a reset to defaults applies to.
enum SETTING_SCOPE : UINT32 { SCOPE_FORM, SCOPE_FORMSET, SCOPE_SYSTEM };

// What a hot key does. Several bits are carried out in this order.
inline constexpr UINT32 KEY_ACTION_UNREGISTER = 0x00;
inline constexpr UINT32 KEY_ACTION_DISCARD = 0x01;
inline constexpr UINT32 KEY_ACTION_DEFAULT = 0x02;
inline constexpr UINT32 KEY_ACTION_SUBMIT = 0x04;
inline constexpr UINT32 KEY_ACTION_RESET = 0x08;
inline constexpr UINT32 KEY_ACTION_EXIT = 0x10;

enum REMINDER_RESULT : UINT32 { REMINDER_NOTHING_PENDING, REMINDER_SAVED, REMINDER_DISCARDED };

using BROWSER_EXIT_HANDLER = void (*)();

// No member takes a pointer to the protocol.
struct FORM_BROWSER_CONTROL_PROTOCOL {
  static constexpr EFI_GUID Guid = FORM_BROWSER_CONTROL_PROTOCOL_GUID;

  // The first call fixes the scope for as long as any hot key is bound.
  EFI_STATUS (*SetSettingScope)(SETTING_SCOPE Scope);
  // Binds, rebinds or unbinds the key's scan code. The key has no character, and only unbinding needs no help text.
  EFI_STATUS (*RegisterBrowserHotKey)(const EFI_INPUT_KEY* Key, UINT32 Action, EFI_DEFAULT_ID DefaultId,
                                      const CHAR16* HelpString);
  // The handler runs when a hot key leaves the browser at system scope. Null removes it.
  void (*SetExitHandler)(BROWSER_EXIT_HANDLER Handler);
  // Asks the user to save or discard whatever is pending in any form set. When the question cannot be put for lack of
  // pool, nothing is saved or discarded, the changes stay pending, and the result is REMINDER_NOTHING_PENDING.
  REMINDER_RESULT (*ConfirmPendingChanges)();
};
