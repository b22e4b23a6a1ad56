// OpenFirmware device paths, one a line, in which QEMU names its devices: "/pci@i0cf8/ide@1,1/drive@0/disk@1".
#pragma once

#include <Base.h>

// Turns the line at the cursor into the text with which the device's UEFI path begins. TranslatedSize gives the room
// in characters, and receives the length.
//
// Not-found at the text's end, and invalid parameter for a line that is no path. After success, unsupported (a kind of
// device that is not known here) and buffer-too-small the cursor stands at the next line.
EFI_STATUS TranslateOfwPath(const CHAR8*& Cursor, CHAR16* Translated, UINTN& TranslatedSize);
