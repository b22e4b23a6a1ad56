// The values of handles, events and registrations.
#pragma once

#include <Base.h>

namespace Core {

inline constexpr UINTN TOKEN_STEP = sizeof(UINTN);

// A number that is given out once, so that a stale token can never come to name something newer, as an address could.
// The count starts high, where no small integer is mistaken for one.
inline void* NewToken() {
  static UINTN mLast = 0x7F00'0000'0000;
  return PointerTo(__atomic_add_fetch(&mLast, TOKEN_STEP, __ATOMIC_RELAXED));
}

}  // namespace Core
