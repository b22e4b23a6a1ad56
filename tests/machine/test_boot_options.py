"""Which disk boots, and what the NvVars file carries from one start to the next. GRUB says where it came from."""

from uuid import UUID

import pytest

from variables import (
    END_OF_PATH,
    Variable,
    boot_option_names,
    file_on_disk,
    filling,
    load_option,
    node,
    numbers,
    pack_nv_vars,
    pci_nodes,
    saved_variables,
)

CONSOLES = ("ConIn", "ConOut", "ErrOut")


def run_until(boot, text, *arguments):
    machine = boot(*arguments)
    machine.wait_for_serial(text)
    machine.close()
    return machine


def test_bootindex_chooses_the_disk_and_repeated_boots_add_no_option(boot, demo, disk):
    first, second = disk(demo.grub_saying("From disk 0")), disk(demo.grub_saying("From disk 1"))
    for indexes, winner in [((2, 1), 1), ((1, 2), 0), ((None, 1), 1), ((None, 1), 1), ((1, None), 0)]:
        machine = run_until(boot, "grub>", *first.arguments(0, indexes[0]), *second.arguments(3, indexes[1]))
        assert f"From disk {winner}" in machine.serial_text
        assert boot_option_names(saved_variables(first)) == ["Boot0000", "Boot0001"]


def test_a_kernel_that_is_none_leaves_the_boot_to_the_disk(boot, demo, disk, tmp_path):
    only_32_bit = bytearray(demo.kernel.read_bytes()[:65536])
    only_32_bit[0x236] &= ~1
    (tmp_path / "kernel").write_bytes(only_32_bit)
    drive = disk(demo.grub_saying("From the disk"))
    run_until(boot, "From the disk", "-kernel", tmp_path / "kernel", *drive.arguments())


def test_nv_vars_is_made_on_a_blank_disk_and_restored_on_a_cold_start(boot, demo, disk):
    drive = disk()
    run_until(boot, "Boot Failed. EFI Hard Drive", *drive.arguments())
    saved = saved_variables(drive)
    assert {*CONSOLES, "BootOrder", "Boot0000", "PlatformLang"} <= saved.keys()
    assert "BootCurrent" not in saved

    saved["Boot0007"] = Variable("Boot0007", load_option("Ours", file_on_disk(drive, r"\other.efi")))
    saved["BootOrder"] = Variable("BootOrder", numbers(7, 0))
    files = {**demo.grub_saying("From the file"), "NvVars": pack_nv_vars(*saved.values())}
    files["other.efi"] = files.pop("EFI/BOOT/BOOTX64.EFI")
    drive.write(files)
    machine = run_until(boot, "From the file", *drive.arguments())
    assert "Booting Ours" in machine.log and "Found LPC Bridge" not in machine.log
    assert saved.items() <= saved_variables(drive).items()


def consoles(value, attributes=7):
    return [Variable(name, value, attributes) for name in CONSOLES]


ENDLESS_PATH = b"\x01\x01\x00\x00" * 3
NOWHERE = pci_nodes(0x1E) + END_OF_PATH
NO_CONSOLE = pci_nodes(1, 1)


def crowd(size):
    """A console variable of nearly that size, which lists a device that is no console over and over."""
    instance = NO_CONSOLE + node(0x7F, 1, b"")
    return instance * (size // len(instance) - 1) + NO_CONSOLE + END_OF_PATH


HOSTILE_FILES = {
    "cut short": pack_nv_vars(Variable("BootOrder", numbers(1, 2, 3)), *consoles(NOWHERE))[:-9],
    "noise": bytes(range(1, 256)) * 8,
    "malformed values": pack_nv_vars(
        *consoles(ENDLESS_PATH),
        Variable("BootOrder", numbers(0, 1, 2, 2, 9) + b"\x01"),
        Variable("Boot0000", b"\x01\x00\x00\x00\xff\xffA"),
        Variable("Boot0001", load_option("Endless", ENDLESS_PATH)),
        Variable("Boot0002", load_option("Short node", node(4, 1, b"") + END_OF_PATH)),
        Variable("HDDP", ENDLESS_PATH, 3, UUID("fab7e9e1-39dd-4f2b-8408-e20e906cb6de")),
        Variable("PlatformLang", b"x" * 300),
        Variable("Lang", b"e"),
        Variable("BootNext", b"\x05"),
    ),
    "consoles that do not exist": pack_nv_vars(*consoles(NOWHERE)),
    "devices that are no consoles": pack_nv_vars(*consoles(NO_CONSOLE + END_OF_PATH)),
    "other attributes": pack_nv_vars(
        *consoles(NOWHERE, 3),
        Variable("BootOrder", numbers(0, 5), 3),
        Variable("Boot0000", load_option("Nowhere", NOWHERE), 6),
        Variable("BootCurrent", numbers(9)),
        Variable("ConOutDev", ENDLESS_PATH),
    ),
    "a volatile store that is full": pack_nv_vars(*filling(attributes=6)),
    "consoles that cannot grow": pack_nv_vars(*consoles(crowd(2000)), *filling()),
    "consoles of the largest size": pack_nv_vars(*consoles(crowd(32750))),
}


@pytest.mark.parametrize("fault", HOSTILE_FILES)
def test_a_hostile_nv_vars_still_ends_in_a_boot_with_a_working_console(boot, demo, disk, fault):
    drive = disk({**demo.grub_saying("From the disk"), "NvVars": HOSTILE_FILES[fault]})
    machine = boot(*drive.arguments())
    machine.wait_for_serial("From the disk")
    machine.wait_for_serial("grub>")
    machine.type("echo an''swer\r")
    machine.wait_for_serial("answer")
    machine.close()
    saved = saved_variables(drive)
    assert [saved[name].attributes for name in (*CONSOLES, "BootOrder")] == [7] * 4
