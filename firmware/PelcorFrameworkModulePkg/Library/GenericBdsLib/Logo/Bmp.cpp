// Reads uncompressed BMP images, whose bytes are not trusted.

#include <Library/ByteReader.h>
#include <Library/GenericBdsLib/Logo.h>
#include <Library/MemoryAllocationLib.h>

namespace {

using PIXEL = EFI_GRAPHICS_OUTPUT_BLT_PIXEL;

// The file header and the information header. The colour map follows, whose entries are laid out as pixels.
struct [[gnu::packed]] BMP_IMAGE_HEADER {
  CHAR8 Magic[2];
  UINT32 Size;
  UINT32 Reserved;
  UINT32 ImageOffset;
  UINT32 HeaderSize;
  UINT32 PixelWidth;
  UINT32 PixelHeight;
  UINT16 Planes;
  UINT16 BitPerPixel;
  UINT32 CompressionType;
  UINT8 Unused[20];
};
static_assert(sizeof(BMP_IMAGE_HEADER) == 54);

constexpr UINT32 INFORMATION_HEADER_SIZE = sizeof(BMP_IMAGE_HEADER) - offsetof(BMP_IMAGE_HEADER, HeaderSize);
constexpr UINTN TRUE_COLOUR_DEPTH = 24;

// An image whose parts are known to have the sizes that its dimensions call for.
struct BITMAP {
  UINTN Width;
  UINTN Height;
  UINTN Depth;
  UINTN RowSize;
  Bytes ColourMap;
  Bytes Rows;  // the bottom one first
};

bool IsIndexed(UINTN Depth) {
  return Depth == 1 || Depth == 4 || Depth == 8;
}

EFI_STATUS ParseBmp(Bytes Image, BITMAP& Bitmap) {
  ByteReader Reader{Image};
  const auto* Header = Reader.View<BMP_IMAGE_HEADER>();
  if (Header == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (Header->Magic[0] != 'B' || Header->Magic[1] != 'M' || Header->CompressionType != 0 ||
      Header->HeaderSize != INFORMATION_HEADER_SIZE) {
    return EFI_UNSUPPORTED;
  }

  Bitmap.Width = Header->PixelWidth;
  Bitmap.Height = Header->PixelHeight;
  Bitmap.Depth = Header->BitPerPixel;
  Bitmap.RowSize = AlignUp(Bitmap.Width * Bitmap.Depth, 32) / 8;
  if (Bitmap.RowSize > MAX_UINT32) {
    return EFI_INVALID_PARAMETER;
  }
  Bitmap.ColourMap = Reader.Bytes(IsIndexed(Bitmap.Depth) ? sizeof(PIXEL) << Bitmap.Depth : 0);
  const UINTN RowsOffset = Reader.Offset();
  Bitmap.Rows = Reader.Bytes(Bitmap.RowSize * Bitmap.Height);
  if (Reader.Overran() || !Reader.AtEnd() || Header->Size != Image.size() || Header->ImageOffset != RowsOffset) {
    return EFI_INVALID_PARAMETER;
  }
  return IsIndexed(Bitmap.Depth) || Bitmap.Depth == TRUE_COLOUR_DEPTH ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

// The pixel's blue, green and red. Within a byte the leftmost pixel has the highest bits.
template <UINTN Depth>
const UINT8* ColourAt(const BITMAP& Bitmap, const UINT8* Row, UINTN Column) {
  const UINTN FirstBit = Column * Depth;
  const UINT8& Byte = Row[FirstBit / 8];
  if constexpr (Depth == TRUE_COLOUR_DEPTH) {
    return &Byte;
  } else {
    const UINTN Index = static_cast<UINT8>(Byte << FirstBit % 8) >> (8 - Depth);
    return &Bitmap.ColourMap[Index * sizeof(PIXEL)];
  }
}

// The reserved byte is left as it is.
void Put(PIXEL& Pixel, const UINT8* Colour) {
  Pixel.Blue = Colour[0];
  Pixel.Green = Colour[1];
  Pixel.Red = Colour[2];
}

// The emulator pays for every pass of a loop, so a row goes eight pixels, which fill whole bytes, at a time.
template <UINTN Depth>
void ConvertRow(const BITMAP& Bitmap, const UINT8* Row, PIXEL* Pixel) {
  constexpr UINTN RUN = 8;
  UINTN Column = 0;
  for (; Bitmap.Width - Column >= RUN; Column += RUN) {
    const UINT8* Run = Row + Column * Depth / 8;
#pragma unroll
    for (UINTN Step = 0; Step < RUN; ++Step) {
      Put(Pixel[Column + Step], ColourAt<Depth>(Bitmap, Run, Step));
    }
  }
  for (; Column < Bitmap.Width; ++Column) {
    Put(Pixel[Column], ColourAt<Depth>(Bitmap, Row, Column));
  }
}

template <UINTN Depth>
void ConvertRows(const BITMAP& Bitmap, PIXEL* Pixel) {
  for (UINTN RowEnd = Bitmap.Rows.size(); RowEnd != 0; RowEnd -= Bitmap.RowSize, Pixel += Bitmap.Width) {
    ConvertRow<Depth>(Bitmap, Bitmap.Rows.first(RowEnd).last(Bitmap.RowSize).data(), Pixel);
  }
}

void ConvertRows(const BITMAP& Bitmap, PIXEL* Pixel) {
  switch (Bitmap.Depth) {
    case 1: return ConvertRows<1>(Bitmap, Pixel);
    case 4: return ConvertRows<4>(Bitmap, Pixel);
    case 8: return ConvertRows<8>(Bitmap, Pixel);
    default: return ConvertRows<TRUE_COLOUR_DEPTH>(Bitmap, Pixel);
  }
}

}  // namespace

EFI_STATUS BmpToBltBuffer(Bytes BmpImage, PIXEL** BltBuffer, UINTN* BltBufferSize, UINTN* PixelHeight,
                          UINTN* PixelWidth) {
  BITMAP Bitmap{};
  RETURN_IF_ERROR(ParseBmp(BmpImage, Bitmap));

  // This cannot wrap: each pixel has at least a bit of an image that is smaller than 4 GiB.
  const UINTN Needed = Bitmap.Width * Bitmap.Height * sizeof(PIXEL);
  if (*BltBuffer == nullptr) {
    *BltBufferSize = Needed;
    *BltBuffer = static_cast<PIXEL*>(PoolAllocateZeroed(Needed));
    if (*BltBuffer == nullptr) {
      return EFI_OUT_OF_RESOURCES;
    }
  } else if (*BltBufferSize < Needed) {
    *BltBufferSize = Needed;
    return EFI_BUFFER_TOO_SMALL;
  }

  *PixelWidth = Bitmap.Width;
  *PixelHeight = Bitmap.Height;
  ConvertRows(Bitmap, *BltBuffer);
  return EFI_SUCCESS;
}
