// Ways out of a variable store that leaves the machine without a console or with nothing to boot, so that it could not
// even be used to put its NvVars file right.
#pragma once

// Gives the console variables and "BootOrder" the attributes that the firmware writes them with.
void KeepEssentialVariablesWritable();

// Deletes the largest variables of a store that is nearly full. This loses data, so it is only for a caller that has
// found no working console or no boot option.
void MakeRoomForABoot();
