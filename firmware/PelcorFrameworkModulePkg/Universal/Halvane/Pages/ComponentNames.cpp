// Asking a driver's two component name protocols, the newer one first.

#include "Halvane/Pages/ComponentNames.h"

#include <Library/UefiLib.h>
#include <Protocol/ComponentName.h>

namespace Halvane {
namespace {

// Null when the driver speaks neither the platform's language nor English.
PoolAsciiString PickNameLanguage(const CHAR8* SupportedLanguages, bool Iso639Language) {
  const PoolBuffer Current = VariableRead(Iso639Language ? LANG_VARIABLE : PLATFORM_LANG_VARIABLE);
  return LanguageBestMatch(SupportedLanguages, Iso639Language,
                           {Current ? Current.Text() : "", Iso639Language ? "eng" : "en-US"});
}

struct NAME_SOURCE {
  const COMPONENT_NAME_SERVICES* Names;
  PoolAsciiString Language;
};

EFI_STATUS OpenNameProtocol(const EFI_GUID& ProtocolGuid, EFI_HANDLE DriverHandle, NAME_SOURCE& Source) {
  Source.Names = static_cast<const COMPONENT_NAME_SERVICES*>(ProtocolOn(DriverHandle, ProtocolGuid));
  if (Source.Names != nullptr) {
    Source.Language =
        PickNameLanguage(Source.Names->SupportedLanguages, ProtocolGuid == EFI_COMPONENT_NAME_PROTOCOL::Guid);
  }
  return Source.Language ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

EFI_STATUS QueryDriverNameWith(const EFI_GUID& ProtocolGuid, EFI_HANDLE DriverHandle, const CHAR16** DriverName) {
  NAME_SOURCE Source{};
  RETURN_IF_ERROR(OpenNameProtocol(ProtocolGuid, DriverHandle, Source));
  return Source.Names->GetDriverName(Source.Names, Source.Language.get(), DriverName);
}

EFI_STATUS QueryControllerNameWith(const EFI_GUID& ProtocolGuid, EFI_HANDLE DriverHandle, EFI_HANDLE ControllerHandle,
                                   EFI_HANDLE ChildHandle, const CHAR16** ControllerName) {
  NAME_SOURCE Source{};
  RETURN_IF_ERROR(OpenNameProtocol(ProtocolGuid, DriverHandle, Source));
  return Source.Names->GetControllerName(Source.Names, ControllerHandle, ChildHandle, Source.Language.get(),
                                         ControllerName);
}

template <typename... Arguments>
EFI_STATUS AskEitherProtocol(EFI_STATUS (*QueryWith)(const EFI_GUID&, Arguments...), Arguments... Values) {
  const EFI_STATUS Status = QueryWith(EFI_COMPONENT_NAME2_PROTOCOL::Guid, Values...);
  return EFI_ERROR(Status) ? QueryWith(EFI_COMPONENT_NAME_PROTOCOL::Guid, Values...) : Status;
}

}  // namespace

EFI_STATUS LookupDriverName(EFI_HANDLE DriverHandle, const CHAR16** DriverName) {
  return AskEitherProtocol(QueryDriverNameWith, DriverHandle, DriverName);
}

EFI_STATUS LookupControllerName(EFI_HANDLE DriverHandle, EFI_HANDLE ControllerHandle, EFI_HANDLE ChildHandle,
                                const CHAR16** ControllerName) {
  return AskEitherProtocol(QueryControllerNameWith, DriverHandle, ControllerHandle, ChildHandle, ControllerName);
}

}  // namespace Halvane
