"""Variables as an outsider sees them: the NvVars file, boot options and device paths."""

import re
import struct
from typing import NamedTuple
from uuid import UUID

GLOBAL = UUID("8be4df61-93ca-11d2-aa0d-00e098032b8c")
STRANGER = UUID("5f0c3a9e-7d42-4b86-a1c5-9e63d8b0247f")
NON_VOLATILE = 7
END_OF_PATH = b"\x7f\xff\x04\x00"


class Variable(NamedTuple):
    name: str
    value: bytes
    attributes: int = NON_VOLATILE
    vendor: UUID = GLOBAL


def ucs2(text):
    return (text + "\0").encode("utf-16-le")


def filling(name="Fill{}", attributes=NON_VOLATILE, vendor=STRANGER):
    """More variables than a store holds, ever smaller, so that no gap is left."""
    return [Variable(name.format(index), bytes(30000 >> index // 4), attributes, vendor) for index in range(60)]


def pack_nv_vars(*variables):
    data = b""
    for name, value, attributes, vendor in variables:
        data += struct.pack("<I", len(ucs2(name))) + ucs2(name) + vendor.bytes_le
        data += struct.pack("<II", attributes, len(value)) + value
    return data


def unpack_nv_vars(data):
    """Returns {name: Variable}."""
    variables = {}
    while data:
        (name_size,) = struct.unpack_from("<I", data)
        head = struct.Struct(f"<4x{name_size}s16sII")
        name, vendor, attributes, size = head.unpack_from(data)
        name = name.decode("utf-16-le").rstrip("\0")
        variables[name] = Variable(name, data[head.size : head.size + size], attributes, UUID(bytes_le=vendor))
        data = data[head.size + size :]
    return variables


def saved_variables(disk):
    return unpack_nv_vars(disk.read("NvVars"))


def boot_option_names(variables):
    return sorted(name for name in variables if re.fullmatch("Boot[0-9A-F]{4}", name))


def numbers(*values):
    """The value of BootOrder, BootNext and their like."""
    return struct.pack(f"<{len(values)}H", *values)


def node(kind, subkind, body):
    return struct.pack("<BBH", kind, subkind, 4 + len(body)) + body


def pci_nodes(device, function=0):
    return node(2, 1, struct.pack("<II", 0x0A0341D0, 0)) + node(1, 1, bytes([function, device]))


def file_on_disk(disk, name):
    """The hard-drive short form of a file on a Disk's partition."""
    with disk.path.open("rb") as image:
        image.seek(2 * 512)
        signature, first, last = struct.unpack("<16x16sQQ", image.read(48))
    partition = struct.pack("<IQQ16sBB", 1, first, last - first + 1, signature, 2, 2)
    return node(4, 1, partition) + node(4, 4, ucs2(name)) + END_OF_PATH


def load_option(description, path, optional_data=b"", attributes=1):
    return struct.pack("<IH", attributes, len(path)) + ucs2(description) + path + optional_data
