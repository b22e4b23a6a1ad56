"""`./run` itself: what it refuses, and what it says, before QEMU starts.

A copy of the script in a test's own folder takes that folder for its tree, so that it meets neither the tree's build
nor a `./run` that someone has open in it. Everything here happens before it would install or build.
"""

import fcntl
import os
import pty
import select
import shutil
import struct
import subprocess
import termios
import time

import pytest

from machine import DEADLINE_SECONDS, ROOT


def run_copy(folder):
    shutil.copy(ROOT / "run", folder / "run")
    (folder / "build").mkdir()
    return folder / "run"


def read_until(terminal, text):
    """What a terminal was sent, up to a text. A copy that ends first shows what it said."""
    said = b""
    deadline = time.monotonic() + DEADLINE_SECONDS
    while text not in said:
        assert time.monotonic() < deadline, said
        select.select([terminal], [], [], deadline - time.monotonic())
        try:
            said += os.read(terminal, 1 << 16)
        except OSError:  # Everyone has closed the other side.
            raise AssertionError(said) from None
    return said


Q35_WITH_OPTIONS = "accel=tcg,type=pc-q35-7.2"
ONLY_PC = "Quarvel runs on QEMU's pc machine only, which ./run starts itself.\n"


@pytest.mark.parametrize(
    "machine, refusal",
    [
        (["-M", "q35"], f'{ONLY_PC}Leave out "-M q35".'),
        (["-machine", "isapc"], f'{ONLY_PC}Leave out "-machine isapc".'),
        (["-M", Q35_WITH_OPTIONS], f'{ONLY_PC}Write "-M pc,accel=tcg" in place of "-M {Q35_WITH_OPTIONS}".'),
    ],
    ids=["q35", "isapc", "type-among-options"],
)
def test_run_refuses_a_machine_other_than_pc_and_says_what_to_write(machine, refusal):
    result = subprocess.run(
        [ROOT / "run", "--", "-m", "256", *machine],
        stdin=subprocess.DEVNULL,
        capture_output=True,
        text=True,
        timeout=DEADLINE_SECONDS,
    )
    assert (result.returncode, result.stdout, result.stderr) == (2, "", refusal + "\n")


def test_a_second_run_is_refused_and_leaves_the_first_ones_files(tmp_path):
    run = run_copy(tmp_path)
    files = {tmp_path / "build" / name: f"the first run's {name}" for name in ("debug.log", "qemu.log", "build.log")}
    for path, text in files.items():
        path.write_text(text)
    with open(tmp_path / "build" / "run.lock", "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        lock.write(f"{os.getpid()}\n")
        lock.flush()
        result = subprocess.run(
            [run, "--", "-version"], stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=DEADLINE_SECONDS
        )
    assert result.returncode == 1
    assert result.stderr == (
        f"./run is running already in this tree, as process {os.getpid()}.\n"
        "Quit it first, with Ctrl-A, then X, in its terminal: two would share its files.\n"
    )
    assert {path: path.read_text() for path in files} == files
    assert {path.name for path in (tmp_path / "build").iterdir()} == {path.name for path in files} | {"run.lock"}


def test_run_warns_of_a_terminal_smaller_than_the_firmwares_screen(tmp_path):
    run = run_copy(tmp_path)
    ours, theirs = pty.openpty()
    fcntl.ioctl(theirs, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    process = subprocess.Popen([run], stdin=theirs, stdout=theirs, stderr=theirs)
    os.close(theirs)
    try:
        said = read_until(ours, b"Ctrl-C to stop. ")
    finally:
        process.kill()
        process.wait()
        os.close(ours)
    assert said.decode() == (
        "This terminal has 80 x 24 characters, and the firmware's pages need 80 x 25.\r\n"
        "On fewer they overwrite each other: make it larger now if you can.\r\n"
        "Press Enter to go on, or Ctrl-C to stop. "
    )
