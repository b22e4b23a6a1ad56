"""The front page, and the ways from it into a boot."""

import struct
import zlib

import pytest

from linux import Linux
from machine import FIXTURES
from setup_pages import Setup, key_at_start
from variables import Variable, file_on_disk, load_option, numbers, pack_nv_vars, saved_variables

FRONT_PAGE_LINES = ["Continue", "Select Language", "Boot Manager", "Device Manager", "Boot Maintenance Manager"]
REPORTER = FIXTURES / "ReportingLoader.efi"
BLACK, LIGHT_GREY = (0, 0, 0), (170, 170, 170)


def menu_lines(machine):
    return [row[3:30].strip() for row in machine.rows[7:12]]


def background_on_display(machine, row):
    """At the start of a row's prompt. The text is centred, in cells of 8 by 19 pixels."""
    width, height, pixels = machine.screenshot()
    x, y = (width - 80 * 8) // 2 + 3 * 8, (height - 25 * 19) // 2 + row * 19
    return tuple(pixels[3 * (y * width + x) :][:3])


def test_a_machine_with_nothing_to_boot_shows_the_front_page(boot):
    machine = boot("-smbios", "type=1,product=Test Bench", "-smbios", "type=4,version=Test Core,current-speed=1999")
    setup = Setup(machine).wait_for_front_page()
    banner = [(row[:50].strip(), row[50:].strip()) for row in machine.rows[1:4]]
    assert banner == [("Test Bench", ""), ("Test Core", "1.99 GHz"), ("Quarvel 1.0", "256 MB RAM")]
    assert menu_lines(machine) == FRONT_PAGE_LINES

    machine.wait_for_serial("Boot Failed. EFI DVD/CDROM")
    setup.press("esc")
    setup.choose("Continue")
    machine.wait_for_serial("Boot Failed. EFI DVD/CDROM")
    setup.wait_for_front_page()


@pytest.mark.parametrize("keyboard", [False, True], ids=["serial", "keyboard"])
def test_a_key_during_start_up_opens_the_front_page(boot, demo, disk, tmp_path, keyboard):
    drive = disk(demo.grub_saying("From the disk"))
    if keyboard:
        setup = Setup(boot(*drive.arguments(), *key_at_start(tmp_path)), keyboard=True).wait_for_front_page()
    else:
        setup = Setup.enter(boot(*drive.arguments()))
    machine = setup.machine
    assert menu_lines(machine) == FRONT_PAGE_LINES and "Booting" not in machine.log

    setup.move_to("Device Manager")
    machine.wait_for_screen("   Device Manager")  # The help, which is drawn after the highlight.
    assert [background_on_display(machine, row) for row in (7, 10)] == [LIGHT_GREY, BLACK]
    setup.choose("Continue")
    machine.wait_for_serial("From the disk")


def test_french_outlasts_a_cold_start(boot, disk):
    drive = disk()
    setup = Setup.enter(boot(*drive.arguments())).choose("Select Language")
    setup.press("down", "enter")
    setup.wait_for_page("Continuer").machine.close()
    assert saved_variables(drive)["PlatformLang"].value == b"fr-FR\0"

    setup = Setup.enter(boot(*drive.arguments()))
    assert menu_lines(setup.machine)[0] == "Continuer" and "<Français>" in setup.machine.rows[8]


def test_the_boot_manager_reports_a_failure_and_boots_linux(boot, demo, disk):
    blank, system = disk(), disk(demo.grub_and_linux())
    machine = boot(*blank.arguments(0), *system.arguments(1))
    setup = Setup.enter(machine).choose("Boot Manager", then="Boot Option Menu")
    setup.choose("EFI Hard Drive")
    machine.wait_for_screen("Boot Failed. EFI Hard Drive\nPress any key to continue...")
    setup.press("x")

    setup.wait_for_front_page().choose("Boot Manager", then="Boot Option Menu").choose("EFI Hard Drive 1")
    assert Linux(machine).read_variable("BootCurrent").value == numbers(1)


def test_a_hotkey_boots_its_option(boot, demo, disk):
    drive = disk({**demo.grub_saying("From the disk"), "tool.efi": REPORTER})
    option = load_option("Tool", file_on_disk(drive, r"\tool.efi"))
    one_key = struct.pack("<IIHHH", 1 << 30, zlib.crc32(option), 9, 0, ord("t"))
    drive.write({"NvVars": pack_nv_vars(Variable("Boot0009", option), Variable("Key0000", one_key))})
    machine = boot(*drive.arguments())
    machine.wait_for_serial("From the disk")

    # Hotkeys are read before NvVars is, so these count from the first warm start on.
    machine.reset(pressing="t")
    machine.wait_for_log("tool.efi")
    Setup(machine).wait_for_front_page()


def test_the_device_manager_opens_a_drivers_form_set(boot):
    setup = Setup.enter(boot(flash=FIXTURES / "sample-forms.rom"))
    setup.choose("Device Manager", then="Devices List").choose("Sample Settings", then="F10")
    setup.press("esc")
    setup.wait_for_page("Devices List").press("esc")
    assert "Device Manager" in setup.wait_for_front_page().highlight()[1]
