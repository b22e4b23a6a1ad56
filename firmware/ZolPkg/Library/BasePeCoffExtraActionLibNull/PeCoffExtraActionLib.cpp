// This platform has nothing to do for an image that has become ready to run.
#include <Library/DebugLib.h>
#include <Library/PeCoffLib.h>

void PeCoffRelocateHook(const PE_IMAGE_CONTEXT* ImageContext) {
  ASSERT(ImageContext != nullptr);
}
