// Protocol and handle look-ups.
#include <Library/ProtocolLib.h>

void* LocateProtocol(const EFI_GUID& Guid) {
  void* Interface = nullptr;
  return EFI_ERROR(gBS->LocateProtocol(&Guid, nullptr, &Interface)) ? nullptr : Interface;
}

void* ProtocolOn(EFI_HANDLE Handle, const EFI_GUID& Guid) {
  void* Interface = nullptr;
  return EFI_ERROR(gBS->HandleProtocol(Handle, &Guid, &Interface)) ? nullptr : Interface;
}

PATH_MATCH LocateAlongPath(const EFI_GUID& Guid, const EFI_DEVICE_PATH_PROTOCOL* Path) {
  PATH_MATCH Match{.Rest = Path};
  return EFI_ERROR(gBS->LocateDevicePath(&Guid, &Match.Rest, &Match.Handle)) ? PATH_MATCH{.Rest = Path} : Match;
}

HandleList::HandleList(EFI_LOCATE_SEARCH_TYPE Search, const EFI_GUID* Guid) {
  EFI_HANDLE* Found = nullptr;
  UINTN FoundCount = 0;
  Result = gBS->LocateHandleBuffer(Search, Guid, nullptr, &FoundCount, &Found);
  if (!EFI_ERROR(Result)) {
    Handles.reset(Found);
    Count = FoundCount;
  }
}

EFI_HANDLE NextNotifiedHandle(void* Registration) {
  EFI_HANDLE Handle = nullptr;
  UINTN Size = sizeof(Handle);
  return EFI_ERROR(gBS->LocateHandle(ByRegisterNotify, nullptr, Registration, &Size, &Handle)) ? nullptr : Handle;
}
