// The stand-in's DXE core. Nothing in it knows the interrupt hardware: whoever starts it sees to TimerTick.
#pragma once

#include <Pi/Hob.h>

namespace Core {

// Takes over the memory and the volumes that the list describes, and sets the table pointers and gImageHandle.
// Interrupts are on when it returns.
void Initialize(EFI_HOB_HANDOFF_INFO_TABLE& HobList);

// Starts the drivers, and hands the machine to boot device selection. Returns when no driver provides that.
void Run();

}  // namespace Core
