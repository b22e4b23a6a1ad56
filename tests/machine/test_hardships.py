"""Power cuts, and machines that lack something: each start ends in a boot or the front page."""

import struct

import pytest

from machine import FIXTURES
from media import DEFAULT_LOADER, MIB, make_cd
from setup_pages import Setup
from variables import GLOBAL, STRANGER, Variable, filling, pack_nv_vars, saved_variables

SECTOR = 512
FILES = {DEFAULT_LOADER: FIXTURES / "ReportingLoader.efi", "bystander": bytes(range(256)) * 9}


def assert_boots(machine):
    machine.wait_for_log("Started \\EFI")
    machine.close()


def assert_boots_and_shows_the_front_page(machine, keyboard=False):
    """The loader returns, which leads to the front page. That has to follow a key."""
    machine.wait_for_log("Started \\EFI")
    Setup(machine, keyboard).wait_for_front_page().move_to("Boot Manager")
    machine.close()


def flushed_writes(log):
    """Reads the log of QEMU's blklogwrites. Yields the (offset, data) of the writes before each flush."""
    flush = 1
    with log.open("rb") as entries:
        entries.seek(SECTOR)
        writes = []
        while header := entries.read(SECTOR):
            sector, count, flags = struct.unpack_from("<QQQ", header)
            if count:
                writes.append((sector * SECTOR, entries.read(count * SECTOR)))
            if flags & flush and writes:
                yield writes
                writes = []


def test_the_start_after_a_power_cut_at_any_write_of_a_save_boots(boot, disk, tmp_path):
    victim, log = disk(FILES), tmp_path / "writes.log"
    recorded = disk(copy_of=victim.path)
    log.touch()
    options = f"driver=blklogwrites,file.filename={recorded.path},log.filename={log}"
    assert_boots(boot(*recorded.arguments(options=options)))

    creating, writing, replacing, *_ = flushed_writes(log)
    for offset, data in creating + writing + replacing:
        with victim.path.open("r+b") as image:
            image.seek(offset)
            image.write(data)
        restarted = disk(copy_of=victim.path)
        assert_boots(boot(*restarted.arguments()))
        assert restarted.read("bystander") == FILES["bystander"]
        assert "BootOrder" in saved_variables(restarted)


def failing(drive, index=0, io="write"):
    """For QEMU: the drive, every write or every flush of which reports an error."""
    event = {"write": "write_aio", "flush": "flush_to_disk"}[io]
    refusal = f"file.inject-error.0.event={event},file.inject-error.0.iotype={io},werror=report"
    return drive.arguments(index, options=f"file=blkdebug::{drive.path},format=raw,{refusal}")


def test_a_disk_that_refuses_every_write(boot, disk):
    """QEMU has no read-only IDE disk, so this one reports an error instead."""
    machine = boot(*failing(disk(FILES)))
    assert_boots_and_shows_the_front_page(machine)
    assert "Saved NV Variables" not in machine.log


@pytest.mark.parametrize("refusal", ["full", "write", "flush"])
def test_a_first_disk_that_cannot_save_leaves_the_settings_to_the_second(boot, disk, refusal):
    """The first disk's old file fills its cluster, so that the file cannot grow."""
    old = {"NvVars": pack_nv_vars(Variable("PlatformLang", b"en-US\0"), Variable("Note", bytes(400), vendor=STRANGER))}
    first, second = disk(old), disk()
    if refusal == "full":
        first.fill()
    arguments = *(first.arguments(0) if refusal == "full" else failing(first, 0, refusal)), *second.arguments(1)

    setup = Setup.enter(boot(*arguments)).choose("Select Language")
    setup.press("down", "enter")
    setup.wait_for_page("Continuer").machine.close()
    assert saved_variables(second)["PlatformLang"].value == b"fr-FR\0"
    if refusal == "flush":
        # The writes of the failed save reached the disk. At the next start the save finds nothing to change, so the
        # block layer has nothing to flush, and that disk's file is as good as any: it stands, as the README says.
        return
    for _ in range(2):
        # The page may still be drawing when the highlight shows, and "Continue" is how its French entry begins.
        Setup.enter(boot(*arguments)).wait_for_page("Continuer").machine.close()
    assert saved_variables(second)["PlatformLang"].value == b"fr-FR\0"
    assert first.read("NvVars") == old["NvVars"]


def cd_arguments(path, index):
    """For QEMU: a CD drive at the place of IDE drive 0 to 3."""
    name = f"cd{index}"
    device = f"ide-cd,drive={name},bus=ide.{index // 2},unit={index % 2}"
    return "-drive", f"file={path},format=raw,media=cdrom,if=none,id={name}", "-device", device


def damage(drive):
    """Gives a new file a size far past its one cluster, which the firmware's check of the volume finds."""
    drive.write({"WILD": "x"})
    with drive.path.open("r+b") as image:
        image.seek(drive.START)
        entry = drive.START + image.read(4 * MIB).index(b"WILD       ")
        image.seek(entry + 30)
        image.write(struct.pack("<H", 0x7FFF))


@pytest.mark.parametrize("refusal", ["full", "cd", "damaged"])
def test_what_a_first_disk_that_cannot_save_restores_does_not_reach_the_second(boot, disk, tmp_path, refusal):
    """The second disk's file decides, attributes and all, and the first disk's variables are gone again. The first
    disk's file nearly fills its cluster, so that a full volume cannot take it with the firmware's own variables."""
    gone = Variable("Gone", bytes(400), vendor=STRANGER)
    stale = {"NvVars": pack_nv_vars(Variable("Keep", b"stale", 3, STRANGER), gone)}
    users = Variable("Keep", b"users", vendor=STRANGER)
    second = disk({**FILES, "NvVars": pack_nv_vars(users)})
    if refusal == "cd":
        first = cd_arguments(make_cd(tmp_path / "first.iso", stale), 0)
    else:
        drive = disk(stale)
        if refusal == "full":
            drive.fill()
        else:
            damage(drive)
        first = drive.arguments(0)

    assert_boots(boot(*first, *second.arguments(1)))
    saved = saved_variables(second)
    assert saved["Keep"] == users and "Gone" not in saved


def test_a_save_that_outgrows_the_first_disk_moves_to_the_second_for_good(boot, disk):
    """The first disk's old file nearly fills its four clusters, and nothing else fits there. It takes the save at
    start-up, 1,983 bytes, but not the later ones with the consoles and boot options."""
    old = {"NvVars": pack_nv_vars(Variable("PlatformLang", b"en-US\0"), Variable("Note", bytes(1800), vendor=STRANGER))}
    first, second = disk(old), disk(FILES)
    first.fill()
    arguments = *first.arguments(0), *second.arguments(1)

    setup = Setup.enter(boot(*arguments)).choose("Select Language")
    setup.press("down", "enter")
    setup.wait_for_page("Continuer").machine.close()
    assert "FsAccess: NV Variables not saved: Volume Full" in setup.machine.log
    assert saved_variables(second)["PlatformLang"].value == b"fr-FR\0"
    assert first.read("NvVars") == b""
    for _ in range(2):
        Setup.enter(boot(*arguments)).wait_for_page("Continuer").machine.close()
    assert saved_variables(second)["PlatformLang"].value == b"fr-FR\0"
    assert_boots(boot(*arguments))


@pytest.mark.parametrize("saved", [{}, {"Note": Variable("Note", bytes(470), vendor=STRANGER)}], ids=["new", "kept"])
def test_a_full_disk_keeps_what_was_saved(boot, disk, saved):
    drive = disk({**FILES, "NvVars": pack_nv_vars(*saved.values())} if saved else FILES)
    drive.fill()
    assert_boots_and_shows_the_front_page(boot(*drive.arguments()))
    assert saved_variables(drive) == saved


def test_a_full_variable_store_boots_and_loses_nothing(boot, disk):
    drive = disk({**FILES, "NvVars": pack_nv_vars(*filling())})
    assert_boots_and_shows_the_front_page(boot(*drive.arguments()))
    saved = saved_variables(drive)
    assert {"Fill0", "ConIn", "BootOrder"} <= saved.keys()
    assert_boots_and_shows_the_front_page(boot(*drive.arguments()))
    assert saved_variables(drive) == saved


def test_a_store_without_room_for_a_boot_option_leads_to_the_front_page(boot, disk):
    drive = disk({**FILES, "NvVars": pack_nv_vars(*filling("Boot{:04X}", vendor=GLOBAL))})
    Setup(boot(*drive.arguments())).wait_for_front_page().move_to("Boot Manager")


def test_no_display(boot, disk):
    assert_boots_and_shows_the_front_page(boot("-vga", "none", *disk(FILES).arguments()))


@pytest.mark.parametrize("display", ["std", "none"])
def test_no_serial_port(boot, disk, display):
    """Enter on the front page's first line goes on with the boot."""
    machine = boot("-vga", display, *disk(FILES).arguments(), serial=False)
    machine.wait_for_log("Started \\EFI")
    machine.press_on_keyboard("enter")
    assert_boots(machine)


@pytest.mark.parametrize("mebibytes, ram_disk_size", [(32, 0), (128, 100 * MIB)], ids=["kernel", "RAM disk"])
def test_a_kernel_too_large_for_the_guest(boot, demo, disk, tmp_path, mebibytes, ram_disk_size):
    with (tmp_path / "initrd").open("wb") as ram_disk:
        ram_disk.truncate(ram_disk_size)
    arguments = "-kernel", demo.kernel, "-initrd", tmp_path / "initrd", *disk(FILES).arguments()
    assert_boots_and_shows_the_front_page(boot(*arguments, memory=mebibytes))


def test_a_kernel_whose_header_ends_before_the_fields_that_the_firmware_writes(boot, demo, disk, tmp_path):
    """The zero page is cleared behind the header, which would take the command line and the RAM disk away."""
    kernel = bytearray(demo.kernel.read_bytes())
    kernel[0x201] = 0x29
    (tmp_path / "vmlinuz").write_bytes(kernel)
    arguments = "-kernel", tmp_path / "vmlinuz", "-initrd", demo.ram_disk, "-append", "console=ttyS0"
    machine = boot(*arguments, *disk(FILES).arguments())
    assert_boots_and_shows_the_front_page(machine)
    assert "Setup size" in machine.log and "Kernel size" not in machine.log
