"""What loaders from elsewhere need of the platform: Disk I/O, and a boot that goes on when one of them fails or is
refused."""

import re
import struct
from pathlib import Path

from machine import FIXTURES
from media import DEFAULT_LOADER, MIB, Disk
from setup_pages import Setup

SYSLINUX = Path("/usr/lib/SYSLINUX.EFI/efi64/syslinux.efi")
IPXE = Path("/usr/lib/ipxe/ipxe.efi")


def test_a_loader_reads_and_writes_its_partition_through_disk_io_at_any_offset(boot, disk):
    drive = disk({DEFAULT_LOADER: FIXTURES / "DiskIoProbe.efi"})
    marked = bytearray(offset % 251 for offset in range(Disk.SIZE - MIB, Disk.SIZE))
    with drive.path.open("r+b") as image:
        image.seek(Disk.START + Disk.SIZE - MIB)
        image.write(marked)

    machine = boot(*drive.arguments())
    report = machine.wait_for_log(re.compile(r"Disk I/O: inside .*?another medium .*?\r", re.DOTALL)).group()
    machine.close()
    assert re.findall(r"Disk I/O: (.*?) ([A-Z][\w ]*)\r", report) == [
        ("inside", "Success"),
        ("at the end", "Success"),
        ("past the end", "Invalid Parameter"),
        ("another medium", "Media changed"),
    ]
    # The probe has turned over each range that it checked, from the end of the partition back.
    for back, length in ((1_000_003, 70_001), (1_001, 1_001)):
        start = MIB - back
        marked[start : start + length] = bytes(byte ^ 0xFF for byte in marked[start : start + length])
    with drive.path.open("rb") as image:
        image.seek(Disk.START + Disk.SIZE - MIB)
        assert image.read(MIB) == marked


def test_syslinux_fails_without_its_second_stage_and_the_next_disk_boots(boot, disk):
    """Debian's syslinux.efi does not keep the registers that a callee must keep, and finds no ldlinux.e64."""
    first = disk({DEFAULT_LOADER: SYSLINUX})
    second = disk({DEFAULT_LOADER: FIXTURES / "ReportingLoader.efi"})
    machine = boot(*first.arguments(0, bootindex=0), *second.arguments(1, bootindex=1))
    machine.wait_for_serial("Failed to load ldlinux.e64")
    machine.wait_for_log("Image Return Status = Load Error")
    machine.wait_for_log("Started \\EFI\\BOOT\\BOOTX64.EFI")


def with_second_section_over_first(image):
    """The image with its second section placed where its first one lies."""
    (header,) = struct.unpack_from("<I", image, 0x3C)
    (optional_header_size,) = struct.unpack_from("<H", image, header + 20)
    first = header + 24 + optional_header_size
    second = first + 40
    image = bytearray(image)
    image[second + 12 : second + 16] = image[first + 12 : first + 16]
    return bytes(image)


def test_a_loader_whose_sections_overlap_is_refused_and_the_next_disk_boots(boot, disk):
    loader = (FIXTURES / "ReportingLoader.efi").read_bytes()
    first = disk({DEFAULT_LOADER: with_second_section_over_first(loader)})
    second = disk({DEFAULT_LOADER: loader})
    machine = boot(*first.arguments(0, bootindex=0), *second.arguments(1, bootindex=1))
    machine.wait_for_log("Image Load Status = Load Error")
    machine.wait_for_log("Started \\EFI\\BOOT\\BOOTX64.EFI")
    assert machine.log.count("Quarvel: boot volume") == 1


def test_ipxe_starts_finds_no_network_and_returns_to_the_front_page(boot, disk):
    """Debian's iPXE waits for many short timers as it gathers entropy."""
    machine = boot(*disk({DEFAULT_LOADER: IPXE}).arguments())
    machine.wait_for_serial("iPXE initialising devices...ok")
    machine.wait_for_serial("No more network devices")
    Setup(machine).wait_for_front_page()
