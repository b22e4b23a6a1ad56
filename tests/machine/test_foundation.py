"""The PEI foundation's move to permanent memory, which only the real processor can make."""

import re

import pytest

from machine import FIXTURES

TEMPORARY_MEMORY = 0x110000
PERMANENT_MEMORY = range(0x4000000, 0x5000000)


@pytest.mark.parametrize("flash, scribbled", [("foundation.rom", False), ("foundation-scribbled.rom", True)])
def test_the_foundation_moves_to_permanent_memory_and_enters_the_loader(boot, flash, scribbled):
    machine = boot(flash=FIXTURES / flash)
    for line in [
        "Install PPI: 8C8CE578-8A3D-4F1C-9935-896185C32DD3",
        "The 0th FV start address is 0x00000800000, size is 0x00600000, handle is 0x800000",
        re.compile(r"Loading PEIM at 0x000008\w+ EntryPoint=0x000008\w+ PeiProbe.efi"),
        "PeiInstallPeiMemory MemoryBegin 0x4000000, MemoryLength 0x1000000",
        "Old Stack size 32768, New stack size 131072",
        "Stack Hob: BaseAddress=0x4000000 Length=0x20000",
        re.compile(r"Loading PEIM at 0x00004F\w+ EntryPoint=0x00004F\w+ Ostrel.efi"),
        "Install PPI: F894643D-C449-42D1-8EA8-85BDD8C65BDE",
        re.compile(r"Loading PEIM at 0x00004F\w+ EntryPoint=0x00004F\w+ PeiProbe.efi"),
        "DXE IPL Entry",
    ]:
        machine.wait_for_log(line)

    report = machine.wait_for_log(re.compile(r"Probe: (.*) left in pool\.")).group(1)
    addresses = {name: int(value, 16) for name, value in re.findall(r"(\w+)=(\w+)", report)}
    assert len(addresses) == 6 and all(address in PERMANENT_MEMORY for address in addresses.values()), report

    dump = machine.command("human-monitor-command", **{"command-line": f"xp/1wx {TEMPORARY_MEMORY}"})
    assert ("0xcdcdcdcd" in dump) == scribbled
