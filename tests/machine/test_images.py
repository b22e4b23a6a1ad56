"""What the build delivers, and that the flash file starts."""

import re
import struct

import pytest

from machine import BUILD, PRODUCT_FLASH

EXPORTS, IMPORTS, RELOCATIONS, DEBUG = 0, 1, 5, 6


@pytest.mark.parametrize("name", ["Ostrel", "Quennet", "Dorvash", "Semblar", "Halvane", "Lorimel"])
def test_image_is_relocatable_pe32_plus_with_a_debug_record_and_no_linkage(name):
    image = (BUILD / f"{name}.efi").read_bytes()
    (header,) = struct.unpack_from("<I", image, 0x3C)
    assert struct.unpack_from("<4sH18xH", image, header) == (b"PE\0\0", 0x8664, 0x20B)

    sizes = struct.unpack_from("<14I", image, header + 136)[1::2]
    assert sizes[RELOCATIONS] and sizes[DEBUG] and not sizes[EXPORTS] and not sizes[IMPORTS]
    assert re.search(b"RSDS.{20}" + name.encode() + rb"\.pdb\0", image, re.DOTALL)


def test_flash_file_is_small():
    assert PRODUCT_FLASH.stat().st_size <= 512 * 1024


def test_reset_code_prints_a_formatted_line(boot):
    boot().wait_for_log(re.compile(r"\AQuarvel: boot volume of [\d,]+ bytes at 0x00800000\r\n"))
