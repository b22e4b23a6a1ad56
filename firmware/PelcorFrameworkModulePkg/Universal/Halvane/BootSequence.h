// The boot loop: the option that "BootNext" names, then those of "BootOrder", and the setup menus between two passes.
#pragma once

#include <Library/GenericBdsLib/OptionRecord.h>

namespace Halvane {

// Boots the option, and has the platform tell the user how that ended.
EFI_STATUS BootAndReport(BDS_OPTION_RECORD& Option);

// Takes note of "BootNext" as it is now. A value that is written or restored later waits for the next start.
void RememberBootNext();

class BootSequence {
 public:
  // Uses up the remembered "BootNext". Enumerates the devices when there is no option at all.
  BootSequence();
  BootSequence(const BootSequence&) = delete;
  BootSequence& operator=(const BootSequence&) = delete;

  // Boots the active options in turn, until an image returns success or none is left.
  void RunPass();

  // Reads "BootOrder" again. The option of "BootNext" stays in front until a pass has run through the whole list.
  void Reload();

 private:
  LIST_NODE Options = EmptyList(Options);
  BDS_OPTION_RECORD* BootNextOption = nullptr;
};

[[noreturn]] void RunBootSequence();

}  // namespace Halvane
