// What Processor.cpp cannot say in C++: the way into and out of an interrupt, and loading the segment registers.

        .intel_syntax noprefix

        .set    VECTOR_COUNT, 48
        .set    STUB_SIZE, 16
        .set    PUSHES_ERROR_CODE, 0x60227D00   // A bit for each exception that does.
        .set    HOME_SPACE, 32
        .set    VECTOR_STATE_SIZE, 512

        .text
        .globl  InterruptStubs
        .globl  SegmentsLoad
        .globl  TaskRegisterLoad
        .globl  FloatingPointReset

// One for each vector, STUB_SIZE bytes apart. They make the stack look the same whichever was taken.
        .balign STUB_SIZE
InterruptStubs:
        .set    Vector, 0
        .rept   VECTOR_COUNT
        .if     ((PUSHES_ERROR_CODE >> Vector) & 1) == 0
        push    0
        .endif
        push    Vector
        jmp     InterruptCommon
        .balign STUB_SIZE
        .set    Vector, Vector + 1
        .endr

// Completes an INTERRUPT_FRAME. The processor aligned the stack, and the frame has an even number of slots. The vector
// registers are saved because a notification may be a loader's, and use them.
InterruptCommon:
        .irp    Register, r15, r14, r13, r12, r11, r10, r9, r8, rbp, rdi, rsi, rdx, rcx, rbx, rax
        push    \Register
        .endr
        mov     rcx, rsp
        mov     rdx, cr2
        sub     rsp, HOME_SPACE + VECTOR_STATE_SIZE
        fxsave64 [rsp + HOME_SPACE]
        cld
        call    InterruptServe
        fxrstor64 [rsp + HOME_SPACE]
        add     rsp, HOME_SPACE + VECTOR_STATE_SIZE
        .irp    Register, rax, rbx, rcx, rdx, rsi, rdi, rbp, r8, r9, r10, r11, r12, r13, r14, r15
        pop     \Register
        .endr
        add     rsp, 16
        iretq

SegmentsLoad:
        .irp    Segment, ds, es, fs, gs, ss
        mov     \Segment, edx
        .endr
        pop     rax
        push    rcx
        push    rax
        retfq

TaskRegisterLoad:
        ltr     cx
        ret

FloatingPointReset:
        fninit
        ret
