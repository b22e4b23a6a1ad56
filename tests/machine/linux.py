"""The shell of the demo's RAM disk, on a machine's serial port."""

import re
import struct

from variables import GLOBAL, Variable

PROMPT = "quarvel# "
EFIVARS = "/sys/firmware/efi/efivars"


class Linux:
    """Waits for the next start of Linux on the machine."""

    def __init__(self, machine):
        self.machine = machine
        machine.wait_for_serial(PROMPT)

    def run(self, command):
        """Returns the output of a command, which has to succeed."""
        # The empty quotes keep the terminal's echo of the marks apart from the marks.
        self.machine.type(f"echo BE''GIN; {command}; echo EN''D $?\n")
        output, status = self.machine.wait_for_serial(re.compile(r"BEGIN\r\n(.*?)END (\d+)\r\n", re.DOTALL)).groups()
        self.machine.wait_for_serial(PROMPT)
        assert status == "0", output
        return output.replace("\r", "").strip()

    def read_variable(self, name, vendor=GLOBAL):
        data = bytes.fromhex(self.run(f"xxd -p {EFIVARS}/{name}-{vendor}"))
        return Variable(name, data[4:], *struct.unpack_from("<I", data), vendor)

    def write_variable(self, variable):
        """efivarfs wants the attributes and the value in one write."""
        data = struct.pack("<I", variable.attributes) + variable.value
        self.run(f"echo {data.hex()} | xxd -r -p >/tmp/value")
        self.run(f"dd if=/tmp/value of={EFIVARS}/{variable.name}-{variable.vendor} bs=64k")

    def variable_names(self):
        return [name[: -len(f"-{GLOBAL}")] for name in self.run(f"ls {EFIVARS} | cat").split()]

    def reboot(self):
        """Without ACPI Linux cannot power off. Under -no-reboot this ends QEMU."""
        self.machine.type("reboot -f\n")
