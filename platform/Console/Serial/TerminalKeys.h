// The keys of a terminal: UTF-8 characters, xterm's escape sequences, and for some types Esc with one character.
#pragma once

#include <Protocol/SerialIo.h>

#include "Console/Serial/TerminalType.h"
#include "Console/Text/KeySource.h"

namespace Console {

class TerminalKeys final : public KeySource {
 public:
  TerminalKeys(EFI_SERIAL_IO_PROTOCOL* Serial, TerminalType Type) : Serial{Serial}, PlusKeys{SendsPlusKeys(Type)} {}

 private:
  std::optional<EFI_KEY_DATA> Receive() override;

  // Each gives the null key for bytes that mean nothing here.
  EFI_INPUT_KEY KeyStartingWith(UINT8 First);
  EFI_INPUT_KEY KeyAfterEscape();
  EFI_INPUT_KEY KeyOfSequence();
  EFI_INPUT_KEY KeyOfUtf8(UINT8 Lead);

  std::optional<UINT8> TakeByte();
  std::optional<UINT8> AwaitByte();

  EFI_SERIAL_IO_PROTOCOL* Serial;
  bool PlusKeys;
  std::optional<UINT8> PutBack;
  bool AfterReturn = false;
};

}  // namespace Console
