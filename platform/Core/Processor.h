// The processor as UEFI promises it to images, and what happens on an interrupt. Only the flash runs this.
#pragma once

#include <Base.h>

namespace Core {

// The two interrupt controllers' sixteen lines follow the exceptions.
inline constexpr UINT8 FIRST_LINE_VECTOR = 32;
inline constexpr UINT8 VECTOR_COUNT = FIRST_LINE_VECTOR + 16;

// Replaces the reset code's descriptor tables, whose memory is about to be free, and enables floating point and SSE.
void ProcessorInitialize();

}  // namespace Core
