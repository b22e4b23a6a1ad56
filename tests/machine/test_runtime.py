"""The runtime services as an operating system meets them, with nothing left at their old addresses."""

from machine import FIXTURES


def test_services_work_after_they_have_moved_and_what_they_wrote_survives_a_reset(boot):
    machine = boot("-rtc", "base=2031-07-19T21:00:00", flash=FIXTURES / "runtime-probe.rom", memory=128)
    machine.wait_for_log("Probe: 2031-7-19 at 21")
    machine.wait_for_log("Probe: remembers the operating system in 2101")
    machine.wait_for_log(f"Probe: last KiB is {128 * 1024 - 1}")
    assert machine.wait_for_exit() == 0
