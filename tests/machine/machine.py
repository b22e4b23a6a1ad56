"""A QEMU machine under test: its debug port, serial screen, keyboard and display.

Everything waits for an event, up to a deadline; nothing sleeps.
"""

import json
import os
import re
import select
import socket
import subprocess
import time
from pathlib import Path

import pyte

ROOT = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("QUARVEL_FIRMWARE_BUILD", ROOT / "build" / "firmware"))
PRODUCT_FLASH = BUILD / "quarvel.rom"
FIXTURES = BUILD / "tests" / "images"

# Generous, because it only ends a test that has failed already, and the emulator may share its processor.
DEADLINE_SECONDS = 120

INTERRUPT_ENABLE = 1 << 9

# For each key: what an xterm sends, and QEMU's name for it on the PS/2 keyboard.
KEYS = {
    "enter": ("\r", "ret"),
    "esc": ("\x1b", "esc"),
    "space": (" ", "spc"),
    "backspace": ("\x7f", "backspace"),
    "up": ("\x1b[A", "up"),
    "down": ("\x1b[B", "down"),
    "right": ("\x1b[C", "right"),
    "left": ("\x1b[D", "left"),
    "pageup": ("\x1b[5~", "pgup"),
    "pagedown": ("\x1b[6~", "pgdn"),
    "f1": ("\x1bOP", "f1"),
    "f2": ("\x1bOQ", "f2"),
    "f9": ("\x1b[20~", "f9"),
    "f10": ("\x1b[21~", "f10"),
}


class Machine:
    """A QEMU machine, `pc` unless another is named, on a flash file. `arguments` go to QEMU; `serial=False` leaves
    the serial port out."""

    def __init__(
        self, folder, *arguments, machine="pc", flash=PRODUCT_FLASH, memory=256, serial=True, expect_assertion=False
    ):
        self.folder = Path(folder)
        self.expect_assertion = expect_assertion
        self.log = ""
        self.serial_text = ""
        self.screen = pyte.Screen(80, 25)
        self.ended = False
        self._terminal = pyte.ByteStream(self.screen)
        self._log_position = 0
        self._serial_position = 0

        pairs = {name: socket.socketpair() for name in ("debug", "serial", "monitor")}
        self._debug, self._serial, monitor = (ours for ours, _ in pairs.values())
        command = ["qemu-system-x86_64", "-M", machine, "-m", memory, "-bios", flash]
        command += ["-display", "none", "-nic", "none"]
        for name, (_, theirs) in pairs.items():
            command += ["-chardev", f"socket,id={name},fd={theirs.fileno()}"]
        command += ["-device", "isa-debugcon,iobase=0x402,chardev=debug", "-mon", "monitor,mode=control"]
        command += ["-serial", "chardev:serial" if serial else "none", *arguments]

        self._process = subprocess.Popen(
            [str(word) for word in command],
            stdin=subprocess.DEVNULL,
            pass_fds=[theirs.fileno() for _, theirs in pairs.values()],
        )
        for _, theirs in pairs.values():
            theirs.close()
        self._monitor = monitor
        self._monitor_lines = b""
        self._monitor_is_ready = False

    def close(self):
        self._process.kill()
        self._process.wait()
        while not self.ended:
            self._receive(DEADLINE_SECONDS)
        for channel in (self._debug, self._serial, self._monitor):
            channel.close()

    # Waiting

    def wait_until(self, condition, what):
        """Returns the first true value of `condition()`, which is asked again whenever the machine says something."""
        deadline = time.monotonic() + DEADLINE_SECONDS
        while not (result := condition()):
            assert self.expect_assertion or not self.assertion(), f"{self.assertion()}, waiting for {what}"
            assert not self.ended, f"QEMU ended, waiting for {what}"
            assert time.monotonic() < deadline, f"no {what} in time"
            self._receive(deadline - time.monotonic())
        return result

    def wait_for_log(self, text):
        """Waits for a text or compiled pattern on the debug port, behind the last one waited for. Returns the match."""
        match = self.wait_until(lambda: _pattern(text).search(self.log, self._log_position), f"{text!r} in the log")
        self._log_position = match.end()
        return match

    def wait_for_serial(self, text):
        """The same for the serial port's stream, which also holds what has scrolled off the screen."""
        match = self.wait_until(
            lambda: _pattern(text).search(self.serial_text, self._serial_position), f"{text!r} on the serial port"
        )
        self._serial_position = match.end()
        return match

    def wait_for_screen(self, text):
        """Waits until the serial screen shows a text or compiled pattern. Returns the match."""
        return self.wait_until(lambda: _pattern(text).search("\n".join(self.rows)), f"{text!r} on the screen")

    def wait_for_halt(self):
        """Waits until the processor has stopped for good: halted, with interrupts off. It says nothing once it has,
        so the monitor is asked until it answers so. Returns the registers."""
        deadline = time.monotonic() + DEADLINE_SECONDS
        while True:
            registers = self.registers()
            flags = int(re.search(r"[ER]FL=(\w+)", registers).group(1), 16)
            if "HLT=1" in registers and not flags & INTERRUPT_ENABLE:
                return registers
            assert time.monotonic() < deadline, "no halted processor in time"

    def wait_for_exit(self):
        """Returns QEMU's exit status."""
        self.wait_until(lambda: self.ended, "the end of QEMU")
        return self._process.wait()

    # Looking

    @property
    def rows(self):
        return [row.rstrip() for row in self.screen.display]

    def assertion(self):
        """The first failed assertion in the log, if any."""
        match = re.search(r"ASSERT .*\n", self.log)
        return match and match.group().strip()

    def screenshot(self, name="screen"):
        """Saves the display as <name>.png in the machine's folder. Returns (width, height, RGB bytes)."""
        self.command("screendump", filename=str(self.folder / f"{name}.png"), format="png")
        path = self.folder / f"{name}.ppm"
        self.command("screendump", filename=str(path))
        _, size, _, pixels = path.read_bytes().split(b"\n", 3)
        width, height = map(int, size.split())
        return width, height, pixels

    def registers(self):
        """The processor's registers, as QEMU's monitor lists them."""
        return self.command("human-monitor-command", **{"command-line": "info registers"})

    def report(self):
        return "\n".join(["The debug log ends:", *self.log.splitlines()[-30:], "", "The serial screen:", *self.rows])

    # Acting

    def type(self, text):
        self._serial.sendall(text.encode())

    def press(self, *keys):
        """Presses keys on the serial terminal: names from KEYS, or single characters."""
        for key in keys:
            self.type(KEYS[key][0] if key in KEYS else key)

    def press_on_keyboard(self, *keys):
        """Presses keys on the PS/2 keyboard: names from KEYS or QEMU's own, joined by "-" when held together."""
        for key in keys:
            codes = [KEYS[name][1] if name in KEYS else name for name in key.split("-")]
            self.command("send-key", keys=[{"type": "qcode", "data": code} for code in codes], **{"hold-time": 10})

    def reset(self, pressing=None):
        """A warm reset: memory keeps its contents. The key to be pressed waits in the serial port from the start."""
        self.command("stop")
        self.command("system_reset")
        while self.command("query-status")["status"] != "prelaunch":
            pass
        if pressing:
            self.press(pressing)
        self.command("cont")

    def command(self, name, **arguments):
        """Runs a command of QEMU's machine protocol, and returns its result."""
        if not self._monitor_is_ready:
            self._monitor_is_ready = True
            self.command("qmp_capabilities")
        self._monitor.sendall(json.dumps({"execute": name, "arguments": arguments}).encode() + b"\n")
        while True:
            self.wait_until(lambda: b"\n" in self._monitor_lines, f"an answer to {name}")
            line, self._monitor_lines = self._monitor_lines.split(b"\n", 1)
            answer = json.loads(line)
            assert "error" not in answer, answer
            if "return" in answer:
                return answer["return"]

    def _receive(self, timeout):
        ready, _, _ = select.select([self._debug, self._serial, self._monitor], [], [], max(timeout, 0))
        received = {channel: _drain(channel) for channel in ready}
        self.log += received.get(self._debug, b"").decode("latin-1")
        self._monitor_lines += received.get(self._monitor, b"")
        self.serial_text += received.get(self._serial, b"").decode("latin-1")
        self._terminal.feed(received.get(self._serial, b""))
        self.ended = len(ready) == 3 and not any(received.values())


def _pattern(text):
    return text if isinstance(text, re.Pattern) else re.compile(re.escape(text))


def _drain(channel):
    try:
        return channel.recv(1 << 16)
    except ConnectionResetError:
        return b""
