// A BMP file is converted, and shown as the boot logo on a small screen.
#include <Library/ByteReader.h>
#include <Library/GenericBdsLib/Logo.h>
#include <Library/MathLib.h>

#include "Fuzz.h"
#include "Support/BootTest.h"
#include "Support/ScriptedConsole.h"

namespace {

using Fuzz::Blob;

constexpr UINTN FILE_SIZE_OFFSET = 2;
constexpr UINTN ROWS_OFFSET_OFFSET = 10;
constexpr UINTN WIDTH_OFFSET = 18;
constexpr UINTN HEIGHT_OFFSET = 22;
constexpr UINTN DEPTH_OFFSET = 28;
constexpr UINT32 HEADERS_SIZE = 54;

// A file is refused unless its sizes agree exactly. So where its own size is zero, it is cut or filled up to what its
// dimensions call for.
Blob WithSizesAgreeing(Blob File) {
  if (File.size() < HEADERS_SIZE || ReadAt<UINT32>(File, FILE_SIZE_OFFSET) != 0) {
    return File;
  }
  const UINT64 Depth = *ReadAt<UINT16>(File, DEPTH_OFFSET);
  const UINT32 RowsOffset = HEADERS_SIZE + (Depth <= 8 ? sizeof(UINT32) << Depth : 0);
  const UINT64 RowSize = AlignUp(*ReadAt<UINT32>(File, WIDTH_OFFSET) * Depth, 32) / 8;
  File.resize(std::clamp<UINT64>(RowsOffset + RowSize * *ReadAt<UINT32>(File, HEIGHT_OFFSET), HEADERS_SIZE, 16_KiB));
  File.shrink_to_fit();
  UnalignedWrite32(&File[FILE_SIZE_OFFSET], File.size());
  UnalignedWrite32(&File[ROWS_OFFSET_OFFSET], RowsOffset);
  return File;
}

Blob InputFor(UINT16 Depth) {
  Blob File(HEADERS_SIZE + 8);
  UnalignedWrite16(File.data(), 'B' | 'M' << 8);
  UnalignedWrite32(&File[WIDTH_OFFSET - sizeof(UINT32)], 40);
  UnalignedWrite32(&File[WIDTH_OFFSET], 9);
  UnalignedWrite32(&File[HEIGHT_OFFSET], 3);
  UnalignedWrite16(&File[DEPTH_OFFSET], Depth);
  return File;
}

}  // namespace

void Fuzz::Prepare() {
  Start<BootTest>();
  new ScriptedConsole{{.GraphicsModes = {{64, 48}}}};
}

std::vector<Blob> Fuzz::Seeds() {
  return {InputFor(1), InputFor(4), InputFor(8), InputFor(24), WithSizesAgreeing(InputFor(4))};
}

void Fuzz::Run(Bytes Input) {
  const Blob File = WithSizesAgreeing(ToVector(Input));
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* Pixels = nullptr;
  UINTN Size = 0, Height = 0, Width = 0;
  if (!EFI_ERROR(BmpToBltBuffer(File, &Pixels, &Size, &Height, &Width))) {
    Touch(BytesAt(Pixels, Height * Width * sizeof(*Pixels)));
  }
  AddVolumeFile(LOGO_IMAGE_FILE_GUID, EFI_FV_FILETYPE_FREEFORM, EFI_SECTION_RAW, File);
  ShowBootLogo(LOGO_IMAGE_FILE_GUID);
}
