"""The PCI bus and the consoles on QEMU's devices, driven by ConsoleProbe."""

import re

import pytest

from machine import FIXTURES

FLASH = FIXTURES / "console-probe.rom"
WHITE, BLUE = b"\xff\xff\xff", b"\x00\x00\xaa"


def assert_page_on_display(machine, size):
    width, height, pixels = machine.screenshot()
    assert (width, height) == size
    block = ((width - 640) // 2 + 8, (height - 475) // 2 + 19)
    for (x, y), colour in {(0, 0): WHITE, block: WHITE, (width - 1, height // 2): BLUE}.items():
        assert pixels[3 * (y * width + x) :][:3] == colour, (x, y)


def next_key(machine):
    return tuple(map(int, machine.wait_for_log(re.compile(r"key (\d+) (\d+)\s")).groups()))


def test_text_reaches_the_terminal_and_the_display_also_after_a_change_of_mode(boot):
    machine = boot(flash=FLASH)
    machine.wait_for_log("page drawn")
    machine.wait_for_screen("corner")
    assert machine.rows[0] == "┌─┐ Héllo ←↑→↓ ▲►▼ ░█"
    assert (machine.screen.buffer[0][0].fg, machine.screen.buffer[0][0].bg) in [("white", "blue"), ("brightwhite", "blue")]
    assert_page_on_display(machine, (800, 600))

    machine.press("f9")
    machine.wait_for_screen("corner\nscrolled")
    assert machine.rows[1] == "└─┘"

    machine.press("f10")
    machine.wait_for_log("page drawn")
    machine.wait_for_screen("Héllo")
    assert_page_on_display(machine, (640, 480))


def test_keys_come_from_the_terminal_and_the_keyboard_also_when_typed_ahead(boot):
    machine = boot("-S", flash=FLASH)
    machine.type("é")
    machine.command("cont")
    assert next_key(machine) == (0, ord("é"))

    for press in machine.press, machine.press_on_keyboard:
        for key, expected in {"q": (0, 113), "enter": (0, 13), "esc": (23, 0), "pagedown": (10, 0), "f2": (12, 0)}.items():
            press(key)
            assert next_key(machine) == expected, key


@pytest.mark.parametrize("arguments, serial", [(["-vga", "none"], True), ([], False), (["-vga", "none"], False)])
def test_missing_devices_leave_the_others_working(boot, arguments, serial):
    machine = boot(*arguments, flash=FLASH, serial=serial)
    machine.wait_for_log("page drawn")
    machine.press_on_keyboard("shift-a")
    assert next_key(machine) == (0, ord("A"))
    if serial:
        machine.wait_for_screen("corner")
    if not arguments:
        assert_page_on_display(machine, (800, 600))
