// The foundation's own volume PPIs, for the FFS2 and FFS3 formats.
#pragma once

#include "Pei/Foundation.h"

namespace Ostrel {

// Each is a list of its own.
extern const EFI_PEI_PPI_DESCRIPTOR VOLUME_PPI_DESCRIPTORS[2];

// FfsFileSearch in terms of handles.
EFI_STATUS FileHandleSearch(EFI_PEI_FV_HANDLE FvHandle, const EFI_GUID* FileName, EFI_FV_FILETYPE SearchType,
                            EFI_PEI_FILE_HANDLE* FileHandle);

}  // namespace Ostrel
