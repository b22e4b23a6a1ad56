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

template <typename Question>
EFI_STATUS AskEitherProtocol(EFI_HANDLE DriverHandle, const Question& Ask) {
  const auto QueryWith = [&](const EFI_GUID& ProtocolGuid) {
    NAME_SOURCE Source{};
    RETURN_IF_ERROR(OpenNameProtocol(ProtocolGuid, DriverHandle, Source));
    return Ask(Source.Names, Source.Language.get());
  };
  const EFI_STATUS Status = QueryWith(EFI_COMPONENT_NAME2_PROTOCOL::Guid);
  return EFI_ERROR(Status) ? QueryWith(EFI_COMPONENT_NAME_PROTOCOL::Guid) : Status;
}

}  // namespace

EFI_STATUS LookupDriverName(EFI_HANDLE DriverHandle, const CHAR16** DriverName) {
  return AskEitherProtocol(DriverHandle, [&](const COMPONENT_NAME_SERVICES* Names, const CHAR8* Language) {
    return Names->GetDriverName(Names, Language, DriverName);
  });
}

EFI_STATUS LookupControllerName(EFI_HANDLE DriverHandle, EFI_HANDLE ControllerHandle, EFI_HANDLE ChildHandle,
                                const CHAR16** ControllerName) {
  return AskEitherProtocol(DriverHandle, [&](const COMPONENT_NAME_SERVICES* Names, const CHAR8* Language) {
    return Names->GetControllerName(Names, ControllerHandle, ChildHandle, Language, ControllerName);
  });
}

}  // namespace Halvane
