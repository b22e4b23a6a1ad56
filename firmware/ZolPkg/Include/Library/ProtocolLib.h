// Finding and installing protocols by their type, which knows its GUID.
#pragma once

#include <Library/PoolBuffer.h>
#include <Library/ServiceTables.h>
#include <Protocol/DevicePath.h>

#include <iterator>

// The interface on the first handle that has one; null when none has.
void* LocateProtocol(const EFI_GUID& Guid);

template <typename Protocol>
Protocol* LocateProtocol() {
  return static_cast<Protocol*>(LocateProtocol(Protocol::Guid));
}

// The same for a caller that passes the status on.
template <typename Protocol>
EFI_STATUS LocateProtocol(Protocol*& Interface) {
  return gBS->LocateProtocol(&Protocol::Guid, nullptr, reinterpret_cast<void**>(&Interface));
}

// Null when the handle lacks the protocol or is no handle.
void* ProtocolOn(EFI_HANDLE Handle, const EFI_GUID& Guid);

template <typename Protocol>
Protocol* ProtocolOn(EFI_HANDLE Handle) {
  return static_cast<Protocol*>(ProtocolOn(Handle, Protocol::Guid));
}

// The deepest handle along a path that has the protocol, and what is left of the path behind it.
struct PATH_MATCH {
  EFI_HANDLE Handle = nullptr;
  const EFI_DEVICE_PATH_PROTOCOL* Rest = nullptr;

  explicit operator bool() const { return Handle != nullptr; }
};

PATH_MATCH LocateAlongPath(const EFI_GUID& Guid, const EFI_DEVICE_PATH_PROTOCOL* Path);

template <typename Protocol>
PATH_MATCH LocateAlongPath(const EFI_DEVICE_PATH_PROTOCOL* Path) {
  return LocateAlongPath(Protocol::Guid, Path);
}

// Installs all of the interfaces or none, on a new handle when Handle is null.
template <typename... Protocols>
EFI_STATUS InstallProtocols(EFI_HANDLE& Handle, const Protocols*... Interfaces) {
  return [&]<UINTN... Index>(std::index_sequence<Index...>) {
    const void* const Pairs[][2] = {{&Protocols::Guid, Interfaces}...};
    return gBS->InstallMultipleProtocolInterfaces(&Handle, Pairs[Index / 2][Index % 2]..., nullptr);
  }
  (std::make_index_sequence<2 * sizeof...(Protocols)>{});
}

template <typename... Protocols>
EFI_STATUS UninstallProtocols(EFI_HANDLE Handle, const Protocols*... Interfaces) {
  return [&]<UINTN... Index>(std::index_sequence<Index...>) {
    const void* const Pairs[][2] = {{&Protocols::Guid, Interfaces}...};
    return gBS->UninstallMultipleProtocolInterfaces(Handle, Pairs[Index / 2][Index % 2]..., nullptr);
  }
  (std::make_index_sequence<2 * sizeof...(Protocols)>{});
}

// For a service whose handle nobody needs again.
template <typename... Protocols>
EFI_STATUS InstallOnNewHandle(const Protocols*... Interfaces) {
  EFI_HANDLE Handle = nullptr;
  return InstallProtocols(Handle, Interfaces...);
}

// The handles that had a protocol when the list was made, or all handles.
class HandleList {
 public:
  explicit HandleList(const EFI_GUID& Guid) : HandleList{ByProtocol, &Guid} {}
  static HandleList All() { return {AllHandles, nullptr}; }

  // Not-found when there is no such handle. A failed search gives an empty list.
  [[nodiscard]] EFI_STATUS Status() const { return Result; }

  [[nodiscard]] UINTN size() const { return Count; }
  [[nodiscard]] bool empty() const { return Count == 0; }
  [[nodiscard]] const EFI_HANDLE* begin() const { return Handles.get(); }
  [[nodiscard]] const EFI_HANDLE* end() const { return begin() + Count; }

 private:
  HandleList(EFI_LOCATE_SEARCH_TYPE Search, const EFI_GUID* Guid);

  PoolPtr<EFI_HANDLE> Handles;
  UINTN Count = 0;
  EFI_STATUS Result = EFI_SUCCESS;
};

// `for (auto [Handle, BlockIo] : HandlesWith<EFI_BLOCK_IO_PROTOCOL>())`. The interface is never null: a handle that
// loses the protocol before its turn is passed over.
template <typename Protocol>
class HandlesWith : public HandleList {
 public:
  struct ENTRY {
    EFI_HANDLE Handle;
    Protocol* Interface;
  };

  class Iterator {
   public:
    explicit Iterator(const HandleList& List) : Next{List.begin()}, End{List.end()} { ++*this; }

    bool operator==(std::default_sentinel_t) const { return Current.Interface == nullptr; }
    ENTRY operator*() const { return Current; }
    void operator++() {
      for (Current = {}; Current.Interface == nullptr && Next != End; ++Next) {
        Current = {*Next, ProtocolOn<Protocol>(*Next)};
      }
    }

   private:
    const EFI_HANDLE* Next;
    const EFI_HANDLE* End;
    ENTRY Current{};
  };

  HandlesWith() : HandleList{Protocol::Guid} {}

  [[nodiscard]] Iterator begin() const { return Iterator{*this}; }
  [[nodiscard]] static std::default_sentinel_t end() { return {}; }
};

// The next handle that a protocol notification has not yet reported; null when there is none.
EFI_HANDLE NextNotifiedHandle(void* Registration);
