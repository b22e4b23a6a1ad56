"""The reset code, which is the first to see what machine QEMU has made."""

import re
import time

import pytest

from machine import DEADLINE_SECONDS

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

    def halted_at():
        registers = machine.registers()
        return "HLT=1" in registers and int(re.search(r"EIP=(\w+)", registers).group(1), 16)

    deadline = time.monotonic() + DEADLINE_SECONDS
    while not (stop := halted_at()):
        assert time.monotonic() < deadline, "the processor goes on"
    assert stop in RESET_IMAGE
    assert halted_at() == stop
    assert machine.log == line and machine.serial_text == line
