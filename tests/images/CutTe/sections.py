"""Writes the sections of a module whose TE image is cut off in the last entry of its section table.

The cut comes after that entry's VirtualSize and VirtualAddress. The raw section behind it, read as the rest of the
entry, would place the entry's raw data almost 4 GiB away.
"""

import struct
import sys

TE_SIGNATURE, X64, BOOT_SERVICE_DRIVER = 0x5A56, 0x8664, 0x0B
TE_SECTION, RAW_SECTION = 0x12, 0x19
TE_HEADER_SIZE, SECTION_HEADER_SIZE = 40, 40
STRIPPED_SIZE = 0x148  # The headers of a PE32+ image with the MS-DOS header, up to its section table.
CODE = STRIPPED_SIZE + 2 * SECTION_HEADER_SIZE


def section(kind, data):
    size = 4 + len(data)
    return struct.pack("<I", size | kind << 24) + data + bytes(-size % 4)


def section_header(name, virtual_size, virtual_address):
    return struct.pack("<8sIIIIIIHHI", name, virtual_size, virtual_address, 0, 0, 0, 0, 0, 0, 0)


te = (
    struct.pack("<HHBBHIIQ16x", TE_SIGNATURE, X64, 2, BOOT_SERVICE_DRIVER, STRIPPED_SIZE, CODE, CODE, 0)
    + section_header(b".text", 0x20, CODE)
    + section_header(b".data", 0x40, CODE + 0x20)[:16]
)
with open(sys.argv[1], "wb") as output:
    output.write(section(TE_SECTION, te) + section(RAW_SECTION, struct.pack("<I", 0xE6FF_FFF0)))
