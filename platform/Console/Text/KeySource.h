// Both text input protocols over a device that yields key strokes: the queue, the wait events and key notification.
#pragma once

#include <Library/EventLib.h>
#include <Library/MemoryAllocationLib.h>
#include <Protocol/SimpleTextInputEx.h>

#include <optional>

namespace Console {

// The device is left alone until somebody asks for a key, so what was typed ahead waits in the device. Only while a
// notification is registered is it also polled by a timer.
class KeySource : public EFI_SIMPLE_TEXT_INPUT_PROTOCOL, public EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL {
 public:
  KeySource();
  KeySource(const KeySource&) = delete;
  KeySource& operator=(const KeySource&) = delete;

  // Must succeed before the protocols are installed.
  EFI_STATUS CreateEvents();

  [[nodiscard]] EFI_SIMPLE_TEXT_INPUT_PROTOCOL* Basic() { return this; }
  [[nodiscard]] EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* Extended() { return this; }

 protected:
  ~KeySource() = default;

  // The device's next key, if it has one.
  virtual std::optional<EFI_KEY_DATA> Receive() { return std::nullopt; }
  virtual EFI_STATUS SetToggles(EFI_KEY_TOGGLE_STATE /*Toggles*/) { return EFI_UNSUPPORTED; }
  // Somebody waits on one of the key events, and there is no key.
  virtual void Awaited() {}

  // Moves the device's keys into the queue, and notifies of them.
  void Poll();
  [[nodiscard]] bool HasKey() const { return Queued != 0; }

 private:
  struct NOTIFICATION {
    EFI_KEY_DATA Key;
    EFI_KEY_NOTIFY_FUNCTION Function;
  };

  void Notify(const EFI_KEY_DATA& Stroke) const;
  void SignalIfReady(EFI_EVENT Event);
  EFI_STATUS Flush();
  EFI_STATUS Read(EFI_KEY_DATA* Stroke);
  EFI_STATUS ReadBasic(EFI_INPUT_KEY* Key);
  EFI_STATUS ChangeToggles(const EFI_KEY_TOGGLE_STATE* Toggles);
  EFI_STATUS Register(const EFI_KEY_DATA* Key, EFI_KEY_NOTIFY_FUNCTION Function, void** Handle);
  EFI_STATUS Unregister(void* Handle);

  std::array<EFI_KEY_DATA, 32> Queue{};
  UINTN Oldest = 0;
  UINTN Queued = 0;
  PoolVector<PoolPtr<NOTIFICATION>> Notifications;
  OwnedEvent KeyEvent;
  OwnedEvent PollTimer;
};

}  // namespace Console
