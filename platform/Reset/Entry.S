// From the reset vector to C++: real mode, protected mode, then long mode with the low 4 GiB mapped one to one.

#include "Reset/Layout.h"

#define CR0_PROTECTED_MODE (1 << 0)
#define CR0_NUMERIC_ERROR (1 << 5)
#define CR0_PAGING (1 << 31)
#define CR4_PAE (1 << 5)
#define MSR_EFER 0xC0000080
#define EFER_LONG_MODE (1 << 8)

// Present, writable, and already accessed and dirty, which spares the processor writing those bits.
#define PAGE_TABLE 0x023
#define PAGE_2_MIB 0x0E3

#define MAP_LEVEL_4 RESET_PAGE_TABLES
#define DIRECTORY_POINTERS (RESET_PAGE_TABLES + 0x1000)
#define DIRECTORIES (RESET_PAGE_TABLES + 0x2000)

#define STACK_FILL 0x5AA55AA5

        .text

// The code segment is based at 0xFFFF0000 until the first far jump.
        .code16
        .globl ResetEntry
ResetEntry:
        cli
        cld
        movl $gResetGdtr, %ebx
        lgdtl %cs:(%bx)
        // Writing all of CR0 also turns the caches on.
        movl $(CR0_PROTECTED_MODE | CR0_NUMERIC_ERROR), %eax
        movl %eax, %cr0
        ljmpl $(Code32 - Gdt), $ProtectedMode

        .code32
ProtectedMode:
        movl $(Data - Gdt), %eax
        movl %eax, %ds
        movl %eax, %es
        movl %eax, %fs
        movl %eax, %gs
        movl %eax, %ss
        // Any machine but QEMU's pc machine stops here, with a word why. The stack is the temporary one.
        movl $(TEMPORARY_STACK_BASE + TEMPORARY_STACK_SIZE), %esp
        call MachineCheck

        // A warm reset leaves memory as it was, so the two upper tables are cleared first. The loops here store 64
        // bytes a pass, since the emulator runs a string instruction one element at a time.
        movl $MAP_LEVEL_4, %edi
        xorl %eax, %eax
1:      .irp Offset, 0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60
        movl %eax, \Offset(%edi)
        .endr
        addl $64, %edi
        cmpl $DIRECTORIES, %edi
        jb 1b
        movl $(DIRECTORY_POINTERS + PAGE_TABLE), MAP_LEVEL_4
        .irp Index, 0, 1, 2, 3
        movl $(DIRECTORIES + \Index * 0x1000 + PAGE_TABLE), DIRECTORY_POINTERS + \Index * 8
        .endr

        // The last entry's address carries out of 32 bits; lea leaves that carry alone.
        movl $PAGE_2_MIB, %eax
1:      .irp Entry, 0, 1, 2, 3, 4, 5, 6, 7
        movl %eax, \Entry * 8(%edi)
        movl $0, \Entry * 8 + 4(%edi)
        addl $0x200000, %eax
        .endr
        leal 64(%edi), %edi
        jnc 1b

        movl $MAP_LEVEL_4, %eax
        movl %eax, %cr3
        movl $CR4_PAE, %eax
        movl %eax, %cr4
        movl $MSR_EFER, %ecx
        rdmsr
        orl $EFER_LONG_MODE, %eax
        wrmsr
        movl %cr0, %eax
        orl $CR0_PAGING, %eax
        movl %eax, %cr0
        ljmpl $(Code64 - Gdt), $LongMode

        .code64
LongMode:
        movl $TEMPORARY_STACK_BASE, %edi
        movabsq $(STACK_FILL << 32 | STACK_FILL), %rax
1:      .irp Offset, 0, 8, 16, 24, 32, 40, 48, 56
        movq %rax, \Offset(%rdi)
        .endr
        addq $64, %rdi
        cmpq $(TEMPORARY_STACK_BASE + TEMPORARY_STACK_SIZE), %rdi
        jb 1b
        // Leave the 32 bytes that a callee may use above its return address.
        leaq -32(%rdi), %rsp
        call ResetMain

// TemporaryRamMigration(PeiServices, TemporaryMemoryBase, PermanentMemoryBase, CopySize) returns on the copied stack.
        .globl TemporaryRamMigration
TemporaryRamMigration:
        pushq %rsi
        pushq %rdi
        movq %rdx, %rsi
        movq %r8, %rdi
        leaq 7(%r9), %rcx
        shrq $3, %rcx
        // Eight words a pass while there are, then the rest one by one.
1:      cmpq $8, %rcx
        jb 2f
        .irp Offset, 0, 8, 16, 24, 32, 40, 48, 56
        movq \Offset(%rsi), %rax
        movq %rax, \Offset(%rdi)
        .endr
        addq $64, %rsi
        addq $64, %rdi
        subq $8, %rcx
        jmp 1b
2:      rep movsq
        subq %rdx, %r8
        addq %r8, %rsp
        popq %rdi
        popq %rsi
        xorl %eax, %eax
        ret

// The accessed bits are set already: under KVM the processor faults when it tries to set one in the flash.
        .section .rdata, "dr"
        .balign 8
Gdt:    .quad 0
Code32: .quad 0x00CF9B000000FFFF
Data:   .quad 0x00CF93000000FFFF
Code64: .quad 0x00AF9B000000FFFF

        .globl gResetGdtr
gResetGdtr:
        .word gResetGdtr - Gdt - 1
        .quad Gdt
