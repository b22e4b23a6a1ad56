// The timer interrupt. Only the flash runs this.
#pragma once

#include "Core/Processor.h"

namespace Core {

inline constexpr UINT8 TICKER_VECTOR = FIRST_LINE_VECTOR;

void TickerStart();
void TickerServe();
void TickerStop();

}  // namespace Core
