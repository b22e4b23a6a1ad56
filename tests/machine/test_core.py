"""The stand-in's loader and core on the real processor, as a driver from the volume sees them."""

import re

import pytest

from machine import FIXTURES


@pytest.mark.parametrize("memory, top", [(16, "0x1000000"), (8192, "0x240000000")])
def test_driver_finds_the_services_and_after_a_warm_reset_its_variable(boot, memory, top):
    machine = boot(flash=FIXTURES / "core-probe.rom", memory=memory)
    machine.wait_for_log(f"Probe: RAM up to {top}\r")
    machine.wait_for_log(re.compile(r"Probe: store at 0x[1-9A-F]"))
    machine.wait_for_log("Probe: interrupted with 1122334455667788")
    machine.wait_for_log("Probe: waited with Success")
    machine.wait_for_log("failed: Aborted")
    machine.wait_for_log("No driver provides boot device selection")

    machine.reset()
    machine.wait_for_log("Probe: remembers the first start")
    machine.wait_for_log("Processor exception 14, error code 0x2")
    machine.wait_for_log("CR2 0000400000000000")
    machine.wait_for_log("RBX 0000400000000000")
