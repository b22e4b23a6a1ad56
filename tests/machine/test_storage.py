"""IDE disks and CD drives, partitions and FAT, as the DiskProbe driver sees them."""

import random
import re
import zlib

import pytest

from machine import FIXTURES
from media import MIB, make_cd, tool

FLASH = FIXTURES / "disk-probe.rom"
COPIES = ("Even copy.bin", "Odd copy.bin")


def make_volume(image, bits, mebibytes, data):
    tool("mkfs.fat", "-C", "-F", bits, image, mebibytes * 1024)
    source = image.with_suffix(".input")
    source.write_bytes(data)
    tool("mcopy", "-i", image, source, "::input.bin")
    return image


def drive(image, index):
    return "-drive", f"file={image},format=raw,index={index}"


def next_report(machine):
    """Returns each drive's (removable, size), and each copy's (checksum, status)."""
    text = machine.wait_for_log(re.compile(r"drive .*?end of report", re.DOTALL)).group()
    drives = [(int(removable), int(size)) for removable, size in re.findall(r"removable=(\d) bytes=(\d+)", text)]
    return drives, [(int(crc, 16), status) for crc, status in re.findall(r"volume crc=(\w+) (.*)\r", text)]


@pytest.mark.parametrize(
    "bits, mebibytes, size, index", [(12, 4, 700_001, 0), (16, 16, 3 * MIB, 1), (32, 64, 17 * MIB + 5, 3)]
)
def test_a_file_is_copied_on_each_kind_of_fat(boot, tmp_path, bits, mebibytes, size, index):
    data = random.Random(bits).randbytes(size)
    image = make_volume(tmp_path / "disk.img", bits, mebibytes, data)
    machine = boot(*drive(image, index), flash=FLASH)

    drives, copies = next_report(machine)
    assert sorted(drives) == [(0, mebibytes * MIB), (1, 0)]
    assert copies == [(zlib.crc32(data), "Success")] * 2
    tool("fsck.fat", "-n", image)
    for name in COPIES:
        assert tool("mtype", "-i", image, f"::{name}") == data


@pytest.mark.parametrize("bits, mebibytes", [(12, 4), (16, 16), (32, 34)])
def test_a_full_volume_refuses_a_copy_and_stays_sound(boot, tmp_path, bits, mebibytes):
    data = random.Random(bits).randbytes(mebibytes * MIB * 2 // 5)
    image = make_volume(tmp_path / "disk.img", bits, mebibytes, data)

    _, copies = next_report(boot(*drive(image, 0), flash=FLASH))
    assert [status for _, status in copies] == ["Success", "Volume Full"]
    tool("fsck.fat", "-n", image)
    assert [tool("mtype", "-i", image, f"::{name}") for name in ("input.bin", *COPIES)] == [data, data, b""]


def test_a_gpt_partition_beyond_32_bit_block_numbers(boot, tmp_path):
    data = random.Random(1).randbytes(100_000)
    volume = make_volume(tmp_path / "volume.img", 12, 4, data)
    image, start = tmp_path / "disk.img", (1 << 32) + 2048
    with image.open("wb") as disk:
        disk.truncate(start * 512 + 8 * MIB)
        disk.seek(start * 512)
        disk.write(volume.read_bytes())
    tool("sgdisk", "-n", f"1:{start}:+4M", "-t", "1:ef00", image)

    _, copies = next_report(boot(*drive(image, 0), flash=FLASH))
    assert copies == [(zlib.crc32(data), "Success")] * 2
    with image.open("rb") as disk:
        disk.seek(start * 512)
        volume.write_bytes(disk.read(4 * MIB))
    tool("fsck.fat", "-n", volume)
    assert tool("mtype", "-i", volume, f"::{COPIES[0]}") == data


def test_a_cd_is_read_and_can_be_changed(boot, tmp_path):
    first, second = (random.Random(seed).randbytes(MIB + seed) for seed in (1, 2))
    disc = make_cd(tmp_path / "first.iso", {"input.bin": first})
    machine = boot("-cdrom", disc, flash=FLASH)
    assert next_report(machine) == ([(1, disc.stat().st_size)], [(zlib.crc32(first), "Write Protected")] * 2)

    machine.command("eject", device="ide1-cd0")
    while next_report(machine) != ([(1, 0)], []):
        pass
    disc = make_cd(tmp_path / "second.iso", {"input.bin": second})
    machine.command("blockdev-change-medium", device="ide1-cd0", filename=str(disc))
    assert next_report(machine)[1] == [(zlib.crc32(second), "Write Protected")] * 2
