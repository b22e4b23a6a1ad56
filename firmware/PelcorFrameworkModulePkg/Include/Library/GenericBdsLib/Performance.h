// The boot performance record that an operating system can read. Callers ask IsPerfMeasureEnabled first.
#pragma once

#include <Uefi/Types.h>

void ReservePerfDataArea();

// Also serves as an event's notification, and uses neither argument.
void WritePerfDataRecord(EFI_EVENT Event, void* Context);
