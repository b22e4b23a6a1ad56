"""The fixtures: `boot` starts machines and always ends them, `demo` and `disk` give them something to start."""

import itertools

import pytest

from machine import Machine
from media import Demo, Disk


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


@pytest.fixture(scope="session")
def demo(tmp_path_factory):
    return Demo(tmp_path_factory.mktemp("demo"))


@pytest.fixture
def disk(tmp_path):
    """Makes a new Disk with the files given."""
    count = itertools.count()
    return lambda files=None, **options: Disk(tmp_path / f"disk{next(count)}.img", files, **options)


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    report = (yield).get_result()
    if report.failed and call.when == "call":
        for machine in getattr(item, "machines", []):
            report.sections.append(("machine", machine.report()))
