"""The boot maintenance manager, by keys alone. No disk has a default loader, so a start ends on the front page."""

import re

import pytest

from machine import FIXTURES
from setup_pages import Setup
from variables import boot_option_names, numbers, saved_variables

MAIN_PAGE = "Reset System"
COMMIT = "Commit Changes and Exit"
DISCARD = "Discard Changes and Exit"


@pytest.fixture
def drive(disk):
    loader, driver = FIXTURES / "ReportingLoader.efi", FIXTURES / "ReportingDriver.efi"
    return disk({"EFI/tools/hello.efi": loader, "extra.efi": driver})


def maintenance(machine, keyboard=False):
    return Setup(machine, keyboard).wait_for_front_page().choose("Boot Maintenance Manager", then=MAIN_PAGE)


def find_the_loader(setup):
    return setup.choose("NO VOLUME LABEL", then="<EFI>").choose("<EFI>", then="<tools>").choose("<tools>", then="hello")


def add_boot_option(setup, description, data):
    setup.choose("Boot Options", then="Add Boot Option").choose("Add Boot Option", then="NO VOLUME LABEL")
    find_the_loader(setup).choose("hello.efi", then=COMMIT)
    return setup.fill("Input the description", description).fill("Input Optional Data", data)


def put_second_option_first(setup):
    setup.choose("Boot Options", then="Change Boot Order").choose("Change Boot Order", then=COMMIT)
    return setup.edit_list("Change the order", "down", "+")


def reset(setup):
    setup.choose(MAIN_PAGE)
    wait_for_restart(setup.machine)


def wait_for_restart(machine):
    machine.wait_for_log("PlatformBdsInit")


def start(boot, drive):
    machine = boot(*drive.arguments())
    wait_for_restart(machine)
    return machine


def test_an_added_option_boots_first_with_its_data_after_power_off_until_it_is_deleted(boot, drive):
    machine = start(boot, drive)
    setup = add_boot_option(maintenance(machine), "My loader", "quiet splash").choose(COMMIT, then=MAIN_PAGE)
    put_second_option_first(setup).choose(COMMIT, then="Delete Boot Option")
    machine.close()

    machine = start(boot, drive)
    machine.wait_for_log('Started \\EFI\\tools\\hello.efi with 26 bytes "quiet splash"')
    assert re.findall("Booting (.*)\r", machine.log) == ["My loader"]
    setup = maintenance(machine).choose("Boot Options", then="Delete Boot Option")
    setup.choose("Delete Boot Option", then=COMMIT).choose("My loader", then="[X]").choose(COMMIT, then="Add Boot")
    machine.close()

    assert boot_option_names(saved_variables(drive)) == ["Boot0000"]
    machine = start(boot, drive)
    maintenance(machine)
    assert "Started" not in machine.log


def test_a_file_boots_at_once_and_the_explorer_comes_back(boot, drive):
    machine = start(boot, drive)
    setup = find_the_loader(maintenance(machine).choose("Boot From File", then="NO VOLUME LABEL")).choose("hello.efi")
    machine.wait_for_log('Started \\EFI\\tools\\hello.efi with 0 bytes ""')
    setup.press("esc")
    setup.wait_for_page(MAIN_PAGE).press("esc")
    setup.wait_for_front_page()


def test_the_next_boot_is_taken_once(boot, drive):
    machine = start(boot, drive)
    setup = add_boot_option(maintenance(machine), "Just once", "next").choose(COMMIT, then=MAIN_PAGE)
    setup.choose("Set Boot Next Value", then=COMMIT).edit_list("Boot Next Value", "up").choose(COMMIT, then=MAIN_PAGE)
    for first in ("Just once", "EFI Hard Drive"):
        reset(setup)
        assert machine.wait_for_log(re.compile("Booting (.*)\r")).group(1) == first
        machine.wait_for_log('bytes "next"')
        setup = maintenance(machine)


def test_the_time_out_is_kept_for_the_next_visit(boot, drive):
    machine = start(boot, drive)
    setup = maintenance(machine).choose("Set Time Out Value", then=COMMIT)
    setup.move_to("Auto Boot Time-out").press("enter", "4", "2", "enter")
    setup.wait_for_page("Configuration changed").choose(COMMIT, then=MAIN_PAGE).press("esc")
    maintenance(machine).choose("Set Time Out Value", then="[42]")


def test_an_added_driver_starts_after_a_reset(boot, drive):
    machine = start(boot, drive)
    setup = maintenance(machine).choose("Driver Options", then="Change Driver Order")
    setup.choose("Add Driver Option", then="Using File").choose("Add Driver Option Using File", then="NO VOLUME LABEL")
    setup.choose("NO VOLUME LABEL", then="extra.efi").choose("extra.efi", then="[X]")
    reset(setup.fill("Input Optional Data", "debug").choose(COMMIT, then=MAIN_PAGE))
    machine.wait_for_log('Started \\extra.efi with 12 bytes "debug"')
    maintenance(machine)


@pytest.mark.parametrize("power_off", [False, True])
def test_new_console_settings_leave_the_keyboard_the_display_and_the_terminal(boot, drive, power_off):
    machine = start(boot, drive)
    setup = maintenance(machine).choose("Console Options", then="COM Attribute")
    setup.choose("Console Standard Error", then=COMMIT).choose("PciRoot", then="Configuration changed")
    setup.choose(COMMIT, then="COM Attribute").choose("COM Attribute", then=DISCARD).choose("PciRoot", then=COMMIT)
    setup.edit_list("Set COM Baud Rate", "down", "down").edit_list("Set COM Terminal Type", "down", "down", "down")
    setup.edit_list("Set COM Flow Control", "down").choose(COMMIT, then="Go Back").choose("Go Back", then=MAIN_PAGE)
    if power_off:
        machine.close()
        machine = start(boot, drive)
    else:
        reset(setup)

    maintenance(machine, keyboard=True).choose("Console Options", then="COM Attribute")
    setup = Setup(machine).choose("Console Standard Error", then=COMMIT)
    assert "".join(machine.rows).count("[X]") == 2
    setup.choose(DISCARD, then="COM Attribute").choose("COM Attribute", then="38400").choose("PciRoot", then=COMMIT)
    for value in ("<38400>", "<VT_UTF8>", "<Hardware>"):
        machine.wait_for_screen(value)
    _, _, pixels = machine.screenshot()
    assert pixels.count(0) < len(pixels) * 3 // 4, "the display shows no page"


def leave_saving(setup, *pages_on_the_way):
    """Esc up to the main page and once more there, and Y to the browser's question whether to save."""
    for page in pages_on_the_way + (MAIN_PAGE,):
        setup.press("esc")
        setup.wait_for_page(page)
    setup.press("esc")
    setup.machine.wait_for_screen("Changes have not saved")
    setup.press("y")
    setup.wait_for_front_page()


def test_saving_on_the_way_out_stores_what_commit_would(boot, drive):
    machine = start(boot, drive)
    leave_saving(maintenance(machine).choose("Set Boot Next Value", then=COMMIT).edit_list("Boot Next Value", "up"))
    setup = maintenance(machine).choose("Set Time Out Value", then=COMMIT)
    setup.move_to("Auto Boot Time-out").press("enter", "4", "2", "enter")
    leave_saving(setup.wait_for_page("Configuration changed"))
    setup = maintenance(machine).choose("Console Options", then="COM Attribute")
    setup.choose("Console Standard Error", then=COMMIT).choose("PciRoot", then="Configuration changed")
    leave_saving(setup, "COM Attribute")

    setup = maintenance(machine).choose("Set Time Out Value", then="[42]").choose(DISCARD, then=MAIN_PAGE)
    setup.choose("Console Options", then="COM Attribute").choose("Console Standard Error", then=COMMIT)
    assert "".join(machine.rows).count("[X]") == 2
    machine.close()
    saved = saved_variables(drive)
    assert saved["BootNext"].value in [numbers(int(name[4:], 16)) for name in boot_option_names(saved)]


def test_a_vt100_terminal_is_sent_ascii_alone_after_it_is_chosen(boot, drive):
    machine = start(boot, drive)
    setup = maintenance(machine).choose("Console Options", then="COM Attribute")
    setup.choose("COM Attribute", then=DISCARD).choose("PciRoot", then=COMMIT)
    setup.edit_list("Set COM Terminal Type", "down").choose(COMMIT, then="Go Back").choose("Go Back", then=MAIN_PAGE)
    reset(setup)

    since_reset = len(machine.serial_text)
    maintenance(machine).choose("Console Options", then="COM Attribute").choose("COM Attribute", then=DISCARD)
    setup.choose("PciRoot", then="<VT_100>")
    sent = machine.serial_text[since_reset:]
    assert max(sent) <= "\x7f", sorted({character for character in sent if character > "\x7f"})
    assert "+---" in sent


def test_discarding_changes_no_variable(boot, drive):
    machine = start(boot, drive)
    add_boot_option(maintenance(machine), "My loader", "kept").choose(COMMIT, then=MAIN_PAGE)
    machine.close()
    before = saved_variables(drive)

    machine = start(boot, drive)
    setup = add_boot_option(maintenance(machine), "Not wanted", "at all").choose(DISCARD, then=MAIN_PAGE)
    put_second_option_first(setup).choose(DISCARD, then="Delete Boot Option")
    setup.choose("Delete Boot Option", then=COMMIT).choose("My loader", then="[X]").choose(DISCARD, then="Go Back")
    setup.choose("Go Back", then=MAIN_PAGE).choose("Set Boot Next Value", then=COMMIT)
    setup.edit_list("Boot Next Value", "up").choose(DISCARD, then=MAIN_PAGE)
    setup.choose("Console Options", then="COM Attribute").choose("Console Input", then=COMMIT)
    setup.choose("PciRoot", then="Configuration changed").choose(DISCARD, then="COM Attribute")
    setup.choose("COM Attribute", then=DISCARD).choose("PciRoot", then=COMMIT)
    setup.edit_list("Set COM Baud Rate", "down").choose(DISCARD, then="Go Back")
    machine.close()
    assert saved_variables(drive) == before
