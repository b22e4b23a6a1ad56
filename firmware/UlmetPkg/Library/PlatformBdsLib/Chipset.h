// What the emulated i440FX and PIIX chipset needs set before an operating system takes over.
#pragma once

void ProgramPciInterruptLines();
void EnableAcpiSci();

// From now on an IDE channel is switched on as soon as a drive on it has a device path.
void RegisterDevicePathNotify();
