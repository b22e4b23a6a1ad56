// The move to permanent memory, as far as an ordinary program can make it.
#include <Library/Hardware.h>

#include "Host/Machine.h"

// The heap is copied for real. The program's stack is no part of temporary memory and stays, so the two objects on it
// are still where they were before the caller shifted their addresses.
void CpuMoveStack(const STACK_MOVE* Move) {
  const auto Unshifted = [Move](void* Object) { return PointerTo(AddressOf(Object) - (Move->To - Move->From)); };
  const EFI_STATUS Status = Move->Migrate(Move->PeiServices, Move->From, Move->To, Move->Size);
  Move->Resume(Status, Unshifted(Move->First), Unshifted(Move->Second));
  Host::Die("the foundation returned to the old stack");
}

// Arguments arrive in RDI, RSI, RDX and RCX.
[[gnu::naked]] EFI_STATUS ImageReadCopyLoop(const void* /*FileHandle*/, UINTN /*FileOffset*/, UINTN* /*ReadSize*/,
                                            void* /*Buffer*/) {
  asm(R"(
    add   %rdi, %rsi
    mov   %rcx, %rdi
    mov   (%rdx), %rcx
    rep movsb
    xor   %eax, %eax
    ret
  )");
}
