"""The form browser as other drivers find it."""

from machine import FIXTURES


def test_both_protocols_are_installed_and_answer(boot):
    machine = boot(flash=FIXTURES / "browser-probe.rom")
    machine.wait_for_log("Probe: callback Not Ready, unbinding F10 Success")
