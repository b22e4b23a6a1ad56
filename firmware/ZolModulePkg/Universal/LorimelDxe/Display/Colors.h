// The text attributes of everything that the browser draws.
#pragma once

#include <Protocol/SimpleTextOutput.h>

namespace Lorimel {

inline FIXED UINT8 PcdMenuSubtitleColor = EFI_BLUE;
inline FIXED UINT8 PcdMenuFieldColor = EFI_BLACK;
inline FIXED UINT8 PcdMenuHighlightColor = EFI_LIGHTGRAY;
inline FIXED UINT8 PcdMenuHighlightBackground = EFI_BACKGROUND_BLACK;

inline UINTN SubtitleAttribute() {
  return PcdMenuSubtitleColor | EFI_BACKGROUND_LIGHTGRAY;
}
inline UINTN FieldAttribute() {
  return PcdMenuFieldColor | EFI_BACKGROUND_LIGHTGRAY;
}
inline UINTN HighlightAttribute() {
  return PcdMenuHighlightColor | PcdMenuHighlightBackground;
}

inline constexpr UINTN BLANK_ATTRIBUTE = EFI_BLACK | EFI_BACKGROUND_BLACK;
inline constexpr UINTN PLAIN_ATTRIBUTE = EFI_LIGHTGRAY | EFI_BACKGROUND_BLACK;

inline constexpr UINTN BANNER_ATTRIBUTE = EFI_BLUE | EFI_BACKGROUND_LIGHTGRAY;
inline constexpr UINTN TITLE_ATTRIBUTE = EFI_WHITE | EFI_BACKGROUND_BLUE;
inline constexpr UINTN MODAL_TITLE_ATTRIBUTE = EFI_WHITE | EFI_BACKGROUND_BLACK;

inline constexpr UINTN GRAYED_ATTRIBUTE = EFI_DARKGRAY | EFI_BACKGROUND_LIGHTGRAY;
inline constexpr UINTN SCROLL_ARROW_ATTRIBUTE = EFI_LIGHTRED | EFI_BACKGROUND_LIGHTGRAY;
inline constexpr UINTN HELP_ATTRIBUTE = EFI_BLUE | EFI_BACKGROUND_LIGHTGRAY;
inline constexpr UINTN HELP_MARKER_ATTRIBUTE = EFI_YELLOW | EFI_BACKGROUND_LIGHTGRAY;

inline constexpr UINTN POP_UP_ATTRIBUTE = EFI_LIGHTGRAY | EFI_BACKGROUND_BLUE;
inline constexpr UINTN POP_UP_CHOICE_ATTRIBUTE = EFI_WHITE | EFI_BACKGROUND_CYAN;
inline constexpr UINTN TYPED_TEXT_ATTRIBUTE = EFI_BLACK | EFI_BACKGROUND_LIGHTGRAY;

inline constexpr UINTN INPUT_ERROR_ATTRIBUTE = EFI_LIGHTRED | EFI_BACKGROUND_BLACK;
inline constexpr UINTN PENDING_CHANGES_ATTRIBUTE = EFI_YELLOW | EFI_BACKGROUND_BLACK;

}  // namespace Lorimel
