"""The form browser on real consoles, with the sample driver's forms."""

import pytest

from machine import FIXTURES
from setup_pages import Setup

FLASH = FIXTURES / "sample-forms.rom"


def open_sample_forms(machine, keyboard=False):
    Setup.enter(machine)
    return Setup(machine, keyboard).choose("Device Manager", then="Sample Settings").choose("Sample Settings", "Turbo")


def wait_for_value(machine, prompt, value):
    machine.wait_until(lambda: any(prompt in row and value in row for row in machine.rows), f"{prompt} {value}")


@pytest.mark.parametrize("keyboard", [False, True])
def test_questions_are_edited_refused_saved_and_reset(boot, keyboard):
    machine = boot(flash=FLASH)
    setup = open_sample_forms(machine, keyboard)
    setup.press("d")
    machine.wait_for_screen("Line 26")

    setup.press("space", "down", "down", "enter")
    machine.wait_for_screen("│ Fast")
    machine.screenshot("pick-list")
    setup.press("down", "enter")
    wait_for_value(machine, "Speed", "<Fast>")

    setup.press("down", "enter", "1", "9", "9", "backspace", "3", "enter")
    machine.wait_for_screen("Not thirteen")
    setup.press("enter", "enter", "7", "enter")
    wait_for_value(machine, "Retries", "[7]")
    machine.wait_for_screen("Configuration changed")

    setup.press("f10")
    machine.wait_for_log("Sample: turbo 1, speed 3, retries 7, order 123")
    setup.press("f9", "esc")
    machine.wait_for_screen("Save Changes and exit?")
    machine.screenshot("question")
    setup.press("y")
    machine.wait_for_log("Sample: turbo 0, speed 2, retries 3, order 123")


def test_passwords_links_scrolling_and_refresh(boot):
    machine = boot(flash=FLASH)
    setup = open_sample_forms(machine).choose("More", then="Stored password")

    setup.choose("Driver password").press(*"abc")
    machine.wait_for_screen("│*** ")
    setup.press("enter", *"abc", "enter", "enter", *"abd", "enter")
    machine.wait_for_screen("Incorrect password")
    setup.press("enter", "down", "down", "down", "enter")

    wait_for_value(machine, "Ticks", "[2]")
    setup.press("esc", "down", "enter", "up")
    machine.wait_for_screen("That is all")
    setup.press("esc", "down", "enter")
    machine.wait_for_screen("Read this first")
    setup.press("esc", "enter", "down", "down", "down", "enter")
    wait_for_value(machine, "Lights", "[ ]")
