// The two routines of the move to permanent memory that a compiler cannot be trusted with. Arguments arrive in RCX,
// RDX, R8 and R9.
#include <Library/Hardware.h>

// Resume and its pointers wait in registers that Migrate preserves. Ours need no saving: this never returns.
[[gnu::naked]] void CpuMoveStack(const STACK_MOVE* /*Move*/) {
  asm(R"(
    sub   $40, %%rsp
    mov   %%rcx, %%rax
    mov   %c[Resume](%%rax), %%r12
    mov   %c[First](%%rax), %%r13
    mov   %c[Second](%%rax), %%r14
    mov   %c[PeiServices](%%rax), %%rcx
    mov   %c[From](%%rax), %%rdx
    mov   %c[To](%%rax), %%r8
    mov   %c[Size](%%rax), %%r9
    call  *%c[Migrate](%%rax)
    mov   %%rax, %%rcx
    mov   %%r13, %%rdx
    mov   %%r14, %%r8
    call  *%%r12
    ud2
  )"
      :
      : [Migrate] "i"(offsetof(STACK_MOVE, Migrate)), [PeiServices] "i"(offsetof(STACK_MOVE, PeiServices)),
        [From] "i"(offsetof(STACK_MOVE, From)), [To] "i"(offsetof(STACK_MOVE, To)),
        [Size] "i"(offsetof(STACK_MOVE, Size)), [Resume] "i"(offsetof(STACK_MOVE, Resume)),
        [First] "i"(offsetof(STACK_MOVE, First)), [Second] "i"(offsetof(STACK_MOVE, Second)));
}

[[gnu::naked]] EFI_STATUS ImageReadCopyLoop(const void* /*FileHandle*/, UINTN /*FileOffset*/, UINTN* /*ReadSize*/,
                                            void* /*Buffer*/) {
  asm(R"(
    push  %rsi
    push  %rdi
    lea   (%rcx, %rdx), %rsi
    mov   %r9, %rdi
    mov   (%r8), %rcx
    cmp   %rsi, %rdi
    je    1f
    rep movsb
  1:
    pop   %rdi
    pop   %rsi
    xor   %eax, %eax
    ret
  )");
}
