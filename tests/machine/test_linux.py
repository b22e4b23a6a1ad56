"""Debian's kernel, started by the firmware itself and by GRUB."""

import re
import struct
from uuid import UUID

import pytest

from linux import Linux
from media import make_cd
from setup_pages import Setup
from variables import Variable, file_on_disk, load_option, numbers, saved_variables, ucs2

NOTE = Variable("Note", b"from Linux", vendor=UUID("0b1d7c52-6a1e-4d0f-9c3b-52e8a7f4d916"))


def assert_sees_the_machine(linux, mebibytes):
    log = linux.machine.serial_text
    assert re.search(r"efi: EFI v[\d.]+ by Quarvel", log)
    assert "efifb: mode is 800x600x32" in log
    assert not re.search(r"Firmware Bug|Call Trace", log)
    # Only the legacy hole and the runtime services are not the kernel's.
    total_kib = int(re.search(r"Memory: \d+K/(\d+)K available", log).group(1))
    assert (mebibytes - 1) * 1024 < total_kib <= mebibytes * 1024

    assert linux.read_variable("PlatformLang").value.rstrip(b"\0") == b"en-US"
    linux.write_variable(NOTE)
    assert linux.read_variable(NOTE.name, NOTE.vendor) == NOTE


# The range registers cannot describe 5000 MiB exactly, and Linux drops RAM that they leave out.
@pytest.mark.parametrize("mebibytes", [256, 5000])
def test_the_hosts_kernel_reaches_init_and_sees_the_machine(boot, demo, mebibytes):
    machine = boot(*demo.kernel_arguments(), "-no-reboot", memory=mebibytes)
    linux = Linux(machine)
    assert linux.run("cat /proc/cmdline") == "console=ttyS0"
    assert_sees_the_machine(linux, mebibytes)

    linux.run(r"head -c $((800 * 600 * 4)) /dev/zero | tr '\0' '\377' >/dev/fb0")
    assert machine.screenshot()[2][-3:] == b"\xff\xff\xff"
    linux.reboot()
    assert machine.wait_for_exit() == 0


def test_linux_loses_only_the_ram_that_the_debug_port_says_stays_uncached(boot, demo):
    """Caching the last 64 MiB of 25664 MiB would take more free range registers, or reach QEMU's 64-bit PCI window."""
    mebibytes = 25664
    backend = f"memory-backend-ram,id=ram,size={mebibytes}M,reserve=off"
    machine = boot(*demo.kernel_arguments(), "-object", backend, "-machine", "memory-backend=ram", memory=mebibytes)
    Linux(machine)
    assert "MemoryTest: RAM from 0x680000000 to 0x684000000 stays uncached" in machine.log
    assert "losing 64MB of RAM" in machine.serial_text
    total_kib = int(re.search(r"Memory: \d+K/(\d+)K available", machine.serial_text).group(1))
    assert (mebibytes - 65) * 1024 < total_kib <= (mebibytes - 64) * 1024


def test_grub_starts_linux_from_a_cd(boot, demo, tmp_path):
    machine = boot("-cdrom", make_cd(tmp_path / "linux.iso", demo.grub_and_linux()))
    assert_sees_the_machine(Linux(machine), 256)
    assert "Boot Failed" not in machine.serial_text


def test_the_demo_disk_boots_and_a_boot_next_from_linux_is_followed_once(boot, demo, disk):
    drive = disk(copy_of=demo.disk)
    machine = boot(*drive.arguments(), "-device", "ide-cd,bus=ide.1")
    machine.wait_for_serial("Boot Failed. EFI DVD/CDROM")
    linux = Linux(machine)
    assert_sees_the_machine(linux, 256)
    assert linux.read_variable("BootCurrent").value == numbers(1)

    # The kernel is a UEFI application too.
    command_line = ucs2(r"console=ttyS0 initrd=\initrd.img")
    linux.write_variable(Variable("Boot0020", load_option("Once", file_on_disk(drive, r"\vmlinuz"), command_line)))
    linux.write_variable(Variable("BootNext", numbers(0x20)))
    linux.reboot()
    linux = Linux(machine)
    assert linux.read_variable("BootCurrent").value == numbers(0x20)
    assert "BootNext" not in linux.variable_names()

    linux.reboot()
    machine.wait_for_serial("GNU GRUB")
    machine.close()
    assert saved_variables(drive)[NOTE.name] == NOTE


def test_linux_asks_for_the_setup_pages_and_they_open_once(boot, demo, disk):
    machine = boot(*disk(copy_of=demo.disk).arguments())
    linux = Linux(machine)
    # What `systemctl reboot --firmware-setup` writes.
    linux.write_variable(Variable("OsIndications", struct.pack("<Q", 1)))
    linux.reboot()
    Setup(machine).wait_for_front_page().choose("Continue")
    assert Linux(machine).read_variable("OsIndications").value == bytes(8)
