// The flash knows the ports and devices of QEMU's pc machine alone. MachineCheck returns on that machine; on any
// other it says so in one line, on the serial port and the debug port, and stops. It runs in protected mode, because
// some of the other machines' processors have no long mode.
//
// The pc machine is known by its host bridge, the first PCI device. A machine without PCI answers all ones.

#define PCI_CONFIG_ADDRESS 0xCF8
#define PCI_CONFIG_DATA 0xCFC
#define PCI_CONFIG_ENABLE 0x80000000
// Register 0 holds the device above the vendor: here the i440FX, 8086:1237.
#define PC_HOST_BRIDGE 0x12378086
#define NO_DEVICE 0xFFFFFFFF

#define DEBUG_PORT 0x402
#define UART 0x3F8
#define UART_LINE_CONTROL 3
#define UART_LINE_STATUS 5
#define UART_DIVISOR_ACCESS 0x80
#define UART_EIGHT_BITS 0x03
#define UART_CAN_SEND 0x20

        .text
        .code32

        .globl MachineCheck
MachineCheck:
        movw $PCI_CONFIG_ADDRESS, %dx
        movl $PCI_CONFIG_ENABLE, %eax
        outl %eax, %dx
        movw $PCI_CONFIG_DATA, %dx
        inl %dx, %eax
        cmpl $PC_HOST_BRIDGE, %eax
        jne 1f
        ret

        // 115200 bits a second, the divisor's low byte 1, eight bits and one stop bit: as the serial console has it.
1:      movl %eax, %edi
        movw $(UART + UART_LINE_CONTROL), %dx
        movb $(UART_DIVISOR_ACCESS | UART_EIGHT_BITS), %al
        outb %al, %dx
        movw $UART, %dx
        movb $1, %al
        outb %al, %dx
        incw %dx
        xorb %al, %al
        outb %al, %dx
        movw $(UART + UART_LINE_CONTROL), %dx
        movb $UART_EIGHT_BITS, %al
        outb %al, %dx

        movl $Refusal, %esi
        call Say
        cmpl $NO_DEVICE, %edi
        jne 2f
        movl $NoPci, %esi
        call Say
        jmp 3f
2:      movl $OtherBridge, %esi
        call Say
        call SayWord
        movb $':', %al
        call SayByte
        shrl $16, %edi
        call SayWord
        movl $NotPcBridge, %esi
        call Say

        // Interrupts are off; the loop is for a non-maskable one.
3:      hlt
        jmp 3b

// Says the NUL-terminated text at %esi.
Say:
        lodsb
        testb %al, %al
        jz 1f
        call SayByte
        jmp Say
1:      ret

// Says the low 16 bits of %edi in four hexadecimal digits, and leaves %edi as it was.
SayWord:
        movl $4, %ecx
        roll $16, %edi
1:      roll $4, %edi
        movl %edi, %eax
        andl $0xF, %eax
        movb Digits(%eax), %al
        call SayByte
        loop 1b
        ret

// Says the byte in %al. A machine without a UART answers all ones, which reads as ready.
SayByte:
        movb %al, %ah
        movw $(UART + UART_LINE_STATUS), %dx
1:      inb %dx, %al
        testb $UART_CAN_SEND, %al
        jz 1b
        movb %ah, %al
        movw $UART, %dx
        outb %al, %dx
        movw $DEBUG_PORT, %dx
        outb %al, %dx
        ret

        .section .rdata, "dr"
Refusal:
        .asciz "Quarvel: this flash is for QEMU's pc machine (-M pc), but "
NoPci:
        .asciz "this machine has no PCI\r\n"
OtherBridge:
        .asciz "the host bridge at 00:00.0 is "
NotPcBridge:
        .asciz ", not the pc machine's 8086:1237\r\n"
Digits:
        .ascii "0123456789ABCDEF"
