"""The `boot` fixture, which starts machines and always ends them."""

import pytest

from machine import Machine


@pytest.fixture
def boot(tmp_path, request):
    """Starts a Machine with the arguments given. An assertion that it did not expect fails the test."""
    machines = request.node.machines = []

    def start(*arguments, **options):
        machines.append(Machine(tmp_path, *arguments, **options))
        return machines[-1]

    yield start
    for machine in machines:
        machine.close()
    for machine in machines:
        assert machine.expect_assertion or "ASSERT" not in machine.log, machine.report()


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    report = (yield).get_result()
    if report.failed and call.when == "call":
        for machine in getattr(item, "machines", []):
            report.sections.append(("machine", machine.report()))
