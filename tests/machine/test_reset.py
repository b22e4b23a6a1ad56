"""The reset code, which is the first to see what machine QEMU has made."""

import re

import pytest

RESET_IMAGE = range(0xFFFFC000, 0x1_0000_0000)


@pytest.mark.parametrize(
    "kind, found",
    [
        ("q35", "the host bridge at 00:00.0 is 8086:29C0, not the pc machine's 8086:1237"),
        ("isapc", "this machine has no PCI"),
    ],
)
def test_another_machine_is_named_on_both_ports_and_stopped(boot, kind, found):
    machine = boot(machine=kind)
    line = f"Quarvel: this flash is for QEMU's pc machine (-M pc), but {found}\r\n"
    machine.wait_for_log(line)
    machine.wait_for_serial(line)

    registers = machine.wait_for_halt()
    stop = int(re.search(r"EIP=(\w+)", registers).group(1), 16)
    assert stop in RESET_IMAGE
    assert machine.wait_for_halt() == registers
    assert machine.log == line and machine.serial_text == line
