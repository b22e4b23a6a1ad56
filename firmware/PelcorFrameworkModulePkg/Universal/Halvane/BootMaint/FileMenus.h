// What the file explorer lists: the devices that hold files, and the entries of one directory.
#pragma once

#include "Halvane/BootMaint/Menu.h"

namespace Halvane {

using FileMenu = BMM_MENU<BMM_FILE_CTX>;

// The file systems, then the devices that load their own boot file, then the device types of a legacy BIOS.
EFI_STATUS FsRootMenuBuild(FileMenu& Menu);

// The directories, "." and ".." among them, then the files that may be images.
EFI_STATUS DirListMenuBuild(FileMenu& Menu, const BMM_FILE_CTX& Directory);

// Directory is "\" or an earlier result. A last name of "." or ".." is resolved when the next one is joined.
PoolString PathNameJoin(const CHAR16* Directory, const CHAR16* Name);

// Whether ".efi" stands anywhere in the name, in any case.
bool NameHasEfiExtension(const CHAR16* Name);

}  // namespace Halvane
