"""What a machine boots from: disks, CDs, and Debian's GRUB and kernel to put on them.

Files are given as {name: contents}, where the contents are bytes, text or the Path of a file.
"""

import os
import re
import subprocess
from pathlib import Path

from machine import ROOT

MIB = 1 << 20
DEFAULT_LOADER = "EFI/BOOT/BOOTX64.EFI"
GRUB_SCRIPT = "EFI/BOOT/grub.cfg"


def tool(*words):
    """Runs a program, and returns its output."""
    environment = {**os.environ, "PATH": os.environ["PATH"] + ":/usr/sbin:/sbin"}
    result = subprocess.run([str(word) for word in words], env=environment, capture_output=True)
    assert result.returncode == 0, (result.stdout + result.stderr).decode(errors="replace")
    return result.stdout


class Demo:
    """The demo disk, freshly made, and its parts."""

    def __init__(self, folder):
        tool(ROOT / "tools" / "demo-disk", folder)
        self.disk = folder / "disk.img"
        self.kernel = folder / "files" / "vmlinuz"
        self.ram_disk = folder / "files" / "initrd.img"
        self.grub = folder / "files" / DEFAULT_LOADER

    def kernel_arguments(self):
        """For QEMU: the direct boot to a shell."""
        return "-kernel", self.kernel, "-initrd", self.ram_disk, "-append", "console=ttyS0"

    def grub_saying(self, text, then=""):
        """The files of a GRUB that prints the text and runs a command: "exit" returns to the firmware."""
        return {DEFAULT_LOADER: self.grub, GRUB_SCRIPT: f"echo {text}\n{then}\n"}

    def grub_and_linux(self):
        """The files of a GRUB that starts Linux at once."""
        start = "linux /vmlinuz console=ttyS0\ninitrd /initrd.img\nboot"
        return {**self.grub_saying("Starting Linux", start), "vmlinuz": self.kernel, "initrd.img": self.ram_disk}


class Disk:
    """A GPT disk with one FAT system partition. Read and write it only while no machine runs on it."""

    START, SIZE = MIB, 62 * MIB

    def __init__(self, path, files=None, copy_of=None):
        self.path = Path(path)
        self._volume = f"{self.path}@@{self.START}"
        if copy_of:
            tool("cp", "--sparse=always", copy_of, self.path)
        else:
            tool("truncate", "--size", self.START + self.SIZE + MIB, self.path)
            tool("sgdisk", f"--new=1:{self.START // 512}:+{self.SIZE // MIB}M", "--typecode=1:ef00", self.path)
            tool("mformat", "-i", self._volume, "-T", self.SIZE // 512, "-h", 64, "-s", 32, "-F", "::")
        self.write(files or {})

    def write(self, files):
        _copy_to_fat(self._volume, files, self.path.with_suffix(".files"))

    def read(self, name):
        return tool("mtype", "-i", self._volume, f"::{name}")

    def fill(self):
        """Takes all the space that is left, with one file."""
        free = re.search(rb"([\d ]+) bytes free", tool("mdir", "-i", self._volume, "::")).group(1)
        self.write({"FILLER": bytes(int(free.replace(b" ", b"")))})

    def arguments(self, index=0, bootindex=None, options=None):
        """For QEMU: as IDE drive 0 to 3. The machine then has no CD drive unless it is given one.

        `options` replace those that name the drive's file and format.
        """
        name = f"disk{index}"
        device = f"ide-hd,drive={name},bus=ide.{index // 2},unit={index % 2}"
        device += "" if bootindex is None else f",bootindex={bootindex}"
        options = options or f"file={self.path},format=raw"
        return "-drive", f"{options},if=none,id={name}", "-device", device


def make_cd(path, files):
    """Returns the path of a CD image that has the files both in its FAT boot image and on the disc itself."""
    tree = path.with_suffix(".files")
    boot_image = path.with_suffix(".fat")
    tool("mkfs.fat", "-C", boot_image, 16 * 1024)
    _copy_to_fat(boot_image, files, tree)
    boot_image.rename(tree / "boot.img")
    tool("xorriso", "-as", "mkisofs", "-R", "-e", "boot.img", "-no-emul-boot", "-o", path, tree)
    return path


def _copy_to_fat(volume, files, tree):
    for name, contents in files.items():
        contents = contents.read_bytes() if isinstance(contents, Path) else contents
        (tree / name).parent.mkdir(parents=True, exist_ok=True)
        (tree / name).write_bytes(contents.encode() if isinstance(contents, str) else contents)
    for top in {Path(name).parts[0] for name in files}:
        tool("mcopy", "-i", volume, "-s", "-o", tree / top, "::")
