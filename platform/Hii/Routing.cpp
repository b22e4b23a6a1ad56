// The conversions of the HII configuration routing protocol. They never look a header up: the browser calls each
// driver's configuration access itself, so nothing is routed here.
#include <Library/DevicePathLib.h>
#include <Library/MemoryAllocationLib.h>

#include "Hii/ConfigString.h"
#include "Hii/Protocols.h"

namespace Hii {
namespace {

using Self = EFI_HII_CONFIG_ROUTING_PROTOCOL::Self;
using Text = PoolVector<CHAR16>;

bool AppendValue(Text& Response, Bytes Value) {
  constexpr CHAR16 KEY[] = u"&VALUE=";
  constexpr CHAR8 DIGITS[] = "0123456789abcdef";
  if (!Response.AppendAll({KEY, std::size(KEY) - 1}) || !Response.Resize(Response.size() + 2 * Value.size())) {
    return false;
  }
  // The value is one little-endian number, so its first byte gives the last digits.
  CHAR16* Digit = Response.end();
  for (const UINT8 Byte : Value) {
    *--Digit = DIGITS[Byte % 16];
    *--Digit = DIGITS[Byte / 16];
  }
  return true;
}

// Ends the text with its last part and gives it to the caller.
EFI_STATUS HandOver(Text Result, std::span<const CHAR16> LastPart, CHAR16** Output) {
  if (!Result.AppendAll(LastPart) || !Result.Append(u'\0')) {
    return EFI_OUT_OF_RESOURCES;
  }
  *Output = Result.Release();
  return EFI_SUCCESS;
}

EFI_STATUS BlockToConfig(Self* /*This*/, const CHAR16* ConfigRequest, const UINT8* Block, UINTN BlockSize,
                         CHAR16** Config, const CHAR16** Progress) {
  if (Progress == nullptr || Config == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *Progress = ConfigRequest;
  *Config = nullptr;
  ConfigReader Reader{ConfigRequest};
  if (ConfigRequest == nullptr || Block == nullptr || !Reader.Header()) {
    return EFI_INVALID_PARAMETER;
  }

  // The response is the request with a value after each element.
  Text Response;
  const CHAR16* Echoed = ConfigRequest;
  while (!Reader.AtSectionEnd()) {
    *Progress = Reader.Position();
    const std::optional Element = Reader.RequestElement();
    if (!Element) {
      return EFI_INVALID_PARAMETER;
    }
    if (!RangeFits(Element->Offset, Element->Width, BlockSize)) {
      return EFI_DEVICE_ERROR;
    }
    if (!Response.AppendAll({Echoed, Reader.Position()}) ||
        !AppendValue(Response, {Block + Element->Offset, Element->Width})) {
      return EFI_OUT_OF_RESOURCES;
    }
    Echoed = Reader.Position();
  }
  *Progress = Reader.PastSection();
  return HandOver(std::move(Response), {Echoed, *Progress}, Config);
}

// The size of block that the elements need. When one is malformed there is none, and the reader stands before it.
std::optional<UINTN> ExtentOf(ConfigReader& Reader) {
  UINTN Extent = 0;
  while (const std::optional Element = Reader.ResponseElement()) {
    Extent = std::max(Extent, Element->Offset + Element->Width);
  }
  return Reader.AtSectionEnd() ? std::optional{Extent} : std::nullopt;
}

// The whole response is checked before the first byte changes. Alternative responses after it are left unread.
EFI_STATUS ConfigToBlock(Self* /*This*/, const CHAR16* ConfigResp, UINT8* Block, UINTN* BlockSize,
                         const CHAR16** Progress) {
  if (Progress == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *Progress = ConfigResp;
  ConfigReader Reader{ConfigResp};
  if (ConfigResp == nullptr || BlockSize == nullptr || !Reader.Header()) {
    return EFI_INVALID_PARAMETER;
  }
  ConfigReader Ahead = Reader;
  const std::optional Extent = ExtentOf(Ahead);
  if (!Extent) {
    *Progress = Ahead.Position();
    return EFI_INVALID_PARAMETER;
  }
  if (*Extent > *BlockSize) {
    *BlockSize = *Extent;
    return EFI_BUFFER_TOO_SMALL;
  }
  if (Block == nullptr) {
    return EFI_INVALID_PARAMETER;
  }

  while (const std::optional Element = Reader.ResponseElement()) {
    for (UINTN Index = 0; Index < Element->Width; ++Index) {
      Block[Element->Offset + Index] = Element->Value.Byte(Index);
    }
  }
  // UEFI has the size come back as the index of the last byte written.
  *BlockSize = *Extent != 0 ? *Extent - 1 : 0;
  *Progress = Reader.PastSection();
  return EFI_SUCCESS;
}

// Gives the first response with a matching header. An absent GUID, name or path matches any; an absent id asks for the
// current values rather than for a set of defaults.
EFI_STATUS GetAltConfig(Self* /*This*/, const CHAR16* ConfigResp, const EFI_GUID* StoreGuid, const CHAR16* Name,
                        const EFI_DEVICE_PATH_PROTOCOL* DevicePath, const EFI_DEFAULT_ID* AltConfigId,
                        CHAR16** AltConfigResp) {
  if (ConfigResp == nullptr || AltConfigResp == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const auto IsWanted = [&](const CONFIG_HEADER& Header) {
    return (StoreGuid == nullptr || Header.Guid.Spell(BytesOf(*StoreGuid), sizeof(UINT8))) &&
           (Name == nullptr || Header.Name.Spell(BytesAt(Name, StrLen(Name) * sizeof(CHAR16)), sizeof(CHAR16))) &&
           (DevicePath == nullptr || Header.Path.Spell(DevicePathBytes(DevicePath), sizeof(UINT8))) &&
           (AltConfigId == nullptr ? !Header.AltConfig
                                   : Header.AltConfig && Header.AltConfig->Number() == *AltConfigId);
  };
  for (const CHAR16* Section = ConfigResp; *Section != u'\0';) {
    ConfigReader Reader{Section};
    const std::optional Header = Reader.Header();
    if (!Header) {
      return EFI_INVALID_PARAMETER;
    }
    Reader.SkipSection();
    if (IsWanted(*Header)) {
      return HandOver({}, {Section, Reader.Position()}, AltConfigResp);
    }
    Section = Reader.PastSection();
  }
  return EFI_NOT_FOUND;
}

}  // namespace

constinit const EFI_HII_CONFIG_ROUTING_PROTOCOL gRouting = {
    .ExtractConfig = Unsupported,
    .ExportConfig = Unsupported,
    .RouteConfig = Unsupported,
    .BlockToConfig = BlockToConfig,
    .ConfigToBlock = ConfigToBlock,
    .GetAltConfig = GetAltConfig,
};

}  // namespace Hii
