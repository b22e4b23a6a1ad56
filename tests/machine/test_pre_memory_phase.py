"""The whole pre-memory phase, on guests of many sizes."""

import pytest

from machine import FIXTURES
from media import MIB


@pytest.mark.parametrize(
    "memory, low_top", [(64, 64), (128, 128), (257, 257), (2111, 2111), (3583, 3583), (3584, 3072), (8192, 3072)]
)
def test_permanent_memory_is_the_top_of_low_memory(boot, memory, low_top):
    length = min(low_top - 14, 64) * MIB
    machine = boot(memory=memory)
    machine.wait_for_log(f"PeiInstallPeiMemory MemoryBegin 0x{low_top * MIB - length:X}, MemoryLength 0x{length:X}\r\n")
    machine.wait_for_log(f"Reserved variable store memory: 0x{low_top * MIB - 0x20000:X}; size: 128kb\r\n")
    machine.wait_for_log("DXE IPL Entry")


def test_quennet_waits_for_dorvash_behind_it_in_the_volume(boot):
    machine = boot(flash=FIXTURES / "reordered.rom")
    for text in ("Dorvash.efi", "Quennet.efi", "DXE IPL Entry"):
        machine.wait_for_log(text)


def test_a_module_whose_te_image_is_cut_short_is_refused_and_the_phase_goes_on(boot):
    machine = boot(flash=FIXTURES / "cut-te.rom")
    machine.wait_for_log("The image of PEIM 6E1F4A52-93B7-4D08-A6C1-2F70D5E8B933 cannot be loaded: Load Error\r\n")
    for text in ("Quennet.efi", "DXE IPL Entry"):
        machine.wait_for_log(text)
    assert machine.log.count("The 0th FV start address") == 1
