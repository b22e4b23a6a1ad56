// CallAbandonable and CallAbandon. The way out is a stack pointer, with all that a callee must preserve above it. That
// includes vector registers, which the firmware never uses but a loader may.

        .intel_syntax noprefix

        .set    HOME_SPACE, 32
        .set    FRAME_SIZE, HOME_SPACE + 512 + 8

        .text
        .globl  CallAbandonable
        .globl  CallAbandon

CallAbandonable:
        .irp    Register, rbx, rbp, rsi, rdi, r12, r13, r14, r15
        push    \Register
        .endr
        sub     rsp, FRAME_SIZE
        fxsave64 [rsp + HOME_SPACE]
        mov     [r8], rsp
        xchg    rcx, rdx
        call    rdx
        mov     rcx, rsp

CallAbandon:
        mov     rsp, rcx
        fxrstor64 [rsp + HOME_SPACE]
        add     rsp, FRAME_SIZE
        .irp    Register, r15, r14, r13, r12, rdi, rsi, rbp, rbx
        pop     \Register
        .endr
        ret
