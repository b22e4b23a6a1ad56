// Moves a store's bytes to and from the copy that the forms browser is editing.
#include <Library/DebugLib.h>
#include <Library/HiiLib.h>
#include <Library/ProtocolLib.h>
#include <Protocol/FormBrowser2.h>

namespace {

// The browser speaks in bare elements, but the routing protocol converts only text that has a header.
constexpr CHAR16 DUMMY_HEADER[] = u"GUID=00000000000000000000000000000000&NAME=0000&PATH=00";
constexpr UINTN DUMMY_HEADER_LENGTH = std::size(DUMMY_HEADER) - 1;

EFI_FORM_BROWSER2_PROTOCOL* mBrowser;

CHAR16* RetrieveResults(const EFI_GUID* VariableGuid, const CHAR16* VariableName) {
  const auto Get = [&](UINTN* Size, void* Buffer) {
    return mBrowser->BrowserCallback(mBrowser, Size, static_cast<CHAR16*>(Buffer), true, VariableGuid, VariableName);
  };
  PoolBuffer Results;
  if (CHAR16 Scratch = 0; EFI_ERROR(Results.Fill(Get, &Scratch))) {
    return nullptr;
  }
  // A probe that succeeds means that the browser has nothing to report.
  return (Results ? Results.Take<CHAR16[]>() : StrDuplicate(u"")).release();
}

}  // namespace

PoolString HiiBlockToConfig(const CHAR16* ConfigRequest, const UINT8* Block, UINTN BlockSize) {
  ASSERT(ConfigRequest != nullptr);
  ASSERT(Block != nullptr);
  CHAR16* Response = nullptr;
  const CHAR16* Progress = nullptr;
  const EFI_STATUS Status =
      gHiiRoutingProtocol->BlockToConfig(gHiiRoutingProtocol, ConfigRequest, Block, BlockSize, &Response, &Progress);
  return PoolString{EFI_ERROR(Status) ? nullptr : Response};
}

CHAR16* HiiBrowserAccess(const EFI_GUID* VariableGuid, const CHAR16* VariableName, CHAR16* Results) {
  if (mBrowser == nullptr) {
    mBrowser = LocateProtocol<EFI_FORM_BROWSER2_PROTOCOL>();
  }
  if (mBrowser == nullptr) {
    return nullptr;
  }
  if (Results == nullptr) {
    return RetrieveResults(VariableGuid, VariableName);
  }
  UINTN Size = 0;
  return EFI_ERROR(mBrowser->BrowserCallback(mBrowser, &Size, Results, false, VariableGuid, VariableName)) ? nullptr
                                                                                                           : Results;
}

bool HiiBrowserDataRead(const EFI_GUID* VariableGuid, const CHAR16* VariableName, UINTN BufferSize, void* Buffer) {
  const PoolString Results{HiiBrowserAccess(VariableGuid, VariableName, nullptr)};
  // Empty results would still print as a blank.
  const PoolString Response = !Results          ? nullptr
                              : Results[0] == 0 ? PoolFormat(u"%s&", DUMMY_HEADER)
                                                : PoolFormat(u"%s&%s", DUMMY_HEADER, Results.get());
  const CHAR16* Progress = nullptr;
  return Response && !EFI_ERROR(gHiiRoutingProtocol->ConfigToBlock(
                         gHiiRoutingProtocol, Response.get(), static_cast<UINT8*>(Buffer), &BufferSize, &Progress));
}

bool HiiBrowserDataWrite(const EFI_GUID* VariableGuid, const CHAR16* VariableName, UINTN BufferSize, const void* Buffer,
                         const CHAR16* RequestElement) {
  ASSERT(Buffer != nullptr);
  // An empty element would still print as a blank.
  const PoolString Request = RequestElement == nullptr
                                 ? PoolFormat(u"%s&OFFSET=0&WIDTH=%016LX", DUMMY_HEADER, BufferSize)
                             : *RequestElement == 0 ? PoolFormat(u"%s", DUMMY_HEADER)
                                                    : PoolFormat(u"%s%s", DUMMY_HEADER, RequestElement);
  const PoolString Response =
      Request ? HiiBlockToConfig(Request.get(), static_cast<const UINT8*>(Buffer), BufferSize) : nullptr;
  if (!Response) {
    return false;
  }
  // An empty request element leaves not even the '&' after the header.
  CHAR16* Elements = &Response[DUMMY_HEADER_LENGTH];
  return HiiBrowserAccess(VariableGuid, VariableName, *Elements == u'&' ? Elements + 1 : Elements) != nullptr;
}
