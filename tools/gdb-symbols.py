"""A gdb script that loads the symbols of every image that build/symbols/debug.log names. See docs/debugging.md."""

import re
import struct
from pathlib import Path

import gdb

SYMBOLS = Path(__file__).resolve().parents[1] / "build" / "symbols"

# The lines that say where an image went: by its entry point in the pre-memory phase, by its base after it.
PLACEMENTS = [
    r"entering the PEI foundation at (?P<entry>0x\w+)",
    r"EntryPoint=(?P<entry>0x\w+) (?P<name>\w+)\.efi",
    r"Image at (?P<base>0x\w+), symbols: (?P<name>\w+)\.pdb",
]


def linked_entry_and_base(path):
    image = path.read_bytes()
    (header,) = struct.unpack_from("<I", image, 0x3C)
    entry, base = struct.unpack_from("<I4xQ", image, header + 40)
    return base + entry, base


def placements(log):
    """Each placement once, although a warm reset repeats them all."""
    found = (match.groupdict() for pattern in PLACEMENTS for match in re.finditer(pattern, log))
    return {(each.get("name", "Ostrel"), each.get("entry"), each.get("base")) for each in found}


gdb.execute("set architecture i386:x86-64")
gdb.execute("set osabi Windows")  # Which is how gdb comes to read the unwind tables of a PE image.
for name, entry, base in placements((SYMBOLS / "debug.log").read_text("latin-1")):
    for path in SYMBOLS.rglob(f"{name}.efi"):
        linked_entry, linked_base = linked_entry_and_base(path)
        shift = int(entry, 16) - linked_entry if entry else int(base, 16) - linked_base
        gdb.execute(f"add-symbol-file {path} -o {shift % 2**64:#x}", to_string=True)
