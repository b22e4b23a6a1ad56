"""The stand-in's loader and core on the real processor, as a driver from the volume sees them."""

import re
import struct

import pytest

from machine import FIXTURES
from media import DEFAULT_LOADER


@pytest.mark.parametrize("memory, top", [(16, "0x1000000"), (8192, "0x240000000")])
def test_driver_finds_the_services_and_after_a_warm_reset_its_variable(boot, memory, top):
    machine = boot(flash=FIXTURES / "core-probe.rom", memory=memory)
    machine.wait_for_log(f"Probe: RAM up to {top}\r")
    machine.wait_for_log(re.compile(r"Probe: store at 0x[1-9A-F]"))
    machine.wait_for_log("Probe: interrupted with 1122334455667788")
    machine.wait_for_log("Probe: waited with Success")
    machine.wait_for_log("failed: Aborted")
    machine.wait_for_log("No driver provides boot device selection")

    machine.reset()
    machine.wait_for_log("Probe: remembers the first start")
    machine.wait_for_log("Processor exception 14, error code 0x2")
    machine.wait_for_log("CR2 0000400000000000")
    machine.wait_for_log("RBX 0000400000000000")


def with_entry_code(image, code):
    """The image's file, with code at its entry point. Returns it, and the entry point's offset in the image."""
    image = bytearray(image)
    (header,) = struct.unpack_from("<I", image, 0x3C)
    sections, optional_header_size = struct.unpack_from("<2xH12xH", image, header + 4)
    (entry,) = struct.unpack_from("<I", image, header + 40)
    first = header + 24 + optional_header_size
    for table in range(first, first + 40 * sections, 40):
        size, address, _, start = struct.unpack_from("<4I", image, table + 8)
        if address <= entry < address + size:
            image[start + entry - address : start + entry - address + len(code)] = code
            return bytes(image), entry
    raise AssertionError("the entry point lies in no section")


@pytest.mark.parametrize(
    "code, fault, report, stack",
    [
        (b"\x0f\x0b", 0, "Processor exception 6, error code 0x0", r"\w+"),  # ud2
        (b"\x48\x31\xe4\x50", 3, "Processor exception 14, error code 0x2", "0{16}"),  # xor rsp, rsp; push rax
    ],
    ids=["invalid opcode", "no stack"],
)
def test_a_loader_that_faults_is_reported_and_the_machine_stops(boot, disk, code, fault, report, stack):
    """Under -no-reboot a reset ends QEMU."""
    loader, entry = with_entry_code((FIXTURES / "ReportingLoader.efi").read_bytes(), code)
    machine = boot(*disk({DEFAULT_LOADER: loader}).arguments(), "-no-reboot")
    base = int(machine.wait_for_log(re.compile(r"Image at 0x(\w+), symbols: ReportingLoader")).group(1), 16)
    machine.wait_for_log(report)
    machine.wait_for_log(re.compile(f"RIP {base + entry + fault:016X}  RSP {stack}  "))
    machine.wait_for_log(re.compile(r" CS 0{14}10\r\n"))
    machine.wait_for_halt()
