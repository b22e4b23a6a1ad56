// Choosing the disk that keeps the non-volatile variables.
#pragma once

// Connects the disks, and restores from the first file system that can hold the file. All later changes go there.
void RestoreNvVarsFromDisks();
