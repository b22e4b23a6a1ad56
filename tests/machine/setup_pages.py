"""Works the setup pages as a user does: by the highlighted line of the serial screen."""

import re

MENU_COLUMNS = 54
PROMPT_COLUMNS = 26
HELP_COLUMN = 57
MAX_MENU_LINES = 40
TEXT_DIALOG = "Please type in your data"


def key_at_start(folder):
    """For QEMU: a monitor that presses a key on the PS/2 keyboard as the machine starts, as in `run --setup`."""
    (folder / "key.in").write_text("sendkey spc\n")
    (folder / "key.out").touch()
    return "-monitor", f"pipe:{folder / 'key'}"


def _is_highlit(cell):
    return (cell.fg, cell.bg) == ("white", "black")


class Setup:
    """The setup pages of a machine. Keys go to the serial port or, with `keyboard`, to the PS/2 keyboard."""

    def __init__(self, machine, keyboard=False):
        self.machine = machine
        self.press = machine.press_on_keyboard if keyboard else machine.press

    @classmethod
    def enter(cls, machine):
        """Asks a machine that has just started for the front page. The key waits in the serial port."""
        machine.press("space")
        return cls(machine).wait_for_front_page()

    def wait_for_front_page(self):
        return self.wait_for_page("MB RAM")

    def wait_for_page(self, text):
        """Waits for a text that only the coming page shows, and then for that page's highlight."""
        self.machine.wait_for_screen(text)
        self.machine.wait_until(self.highlight, "a highlight")
        return self

    def highlight(self):
        """The highlighted row's number and text, without the help beside it; None while there is no such row."""
        for number, text in enumerate(self.machine.rows):
            cells = self.machine.screen.buffer[number]
            # The menu is drawn on light grey, and its highlight in light grey on black.
            if cells[78].bg == "white" and any(_is_highlit(cells[column]) for column in range(MENU_COLUMNS)):
                return None if self._is_drawing_at(number) else (number, text[:MENU_COLUMNS].strip())
        return None

    def _is_drawing_at(self, row):
        """A line that is half erased, or has lost the highlight of its first row only, is not what the user sees."""
        cursor = self.machine.screen.cursor
        return cursor.y in (row - 1, row) and cursor.x < HELP_COLUMN

    def move_to(self, text):
        """Moves the highlight down, and round, to the line that begins with the text."""
        start = re.compile(r"[►>]?\s*" + re.escape(text))
        for _ in range(MAX_MENU_LINES):
            before = self.machine.wait_until(self.highlight, "a highlight")
            if start.match(before[1]):
                return self
            self.press("down")
            self.machine.wait_until(lambda: self._has_moved_from(before), f"a line after {before}")
        raise AssertionError(f"no line {text!r}")

    def _has_moved_from(self, before):
        """Only the prompts are compared, since the value of a line that was just edited may still be redrawn."""
        now = self.highlight()
        return now and (now[0], now[1][:PROMPT_COLUMNS].strip()) != (before[0], before[1][:PROMPT_COLUMNS].strip())

    def choose(self, text, then=None):
        """Presses Enter on a line. `then` is a text of the page that this opens."""
        self.move_to(text).press("enter")
        return self.wait_for_page(then) if then else self

    def fill(self, prompt, text):
        """Types a text into the string question with that prompt."""
        self.choose(prompt).machine.wait_for_screen(TEXT_DIALOG)
        self.press(*text, "enter")
        self.machine.wait_until(lambda: TEXT_DIALOG not in "".join(self.machine.rows), "the dialog's end")
        return self.wait_for_page(text)

    def edit_list(self, prompt, *keys):
        """Opens the pop-up of a one-of question or an ordered list, presses the keys in it, and completes the entry."""
        self.choose(prompt).machine.wait_for_screen("Complete Entry")
        self.press(*keys, "enter")
        return self.wait_for_page("Select Entry")
