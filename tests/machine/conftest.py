"""The fixtures: `boot` starts machines and always ends them, `demo` and `disk` give them something to start."""

import itertools
import shutil

import pytest

from machine import BUILD, Machine
from media import Demo, Disk


@pytest.hookimpl(tryfirst=True)
def pytest_configure(config):
    """QEMU's disks are kept under the build, which pytest empties as a run starts, and not in the system's /tmp."""
    if config.option.basetemp is None:
        config.option.basetemp = BUILD / "machine-tests"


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
def demo(tmp_path_factory, request):
    folder = tmp_path_factory.mktemp("demo")
    yield Demo(folder)
    if request.session.testsfailed == 0:
        shutil.rmtree(folder)


@pytest.fixture
def disk(tmp_path):
    """Makes a new Disk with the files given."""
    count = itertools.count()
    return lambda files=None, **options: Disk(tmp_path / f"disk{next(count)}.img", files, **options)


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    report = (yield).get_result()
    item.failed = getattr(item, "failed", False) or report.failed
    if report.failed and call.when == "call":
        for machine in getattr(item, "machines", []):
            report.sections.append(("machine", machine.report()))
    # A test's disks are kept only when it has failed, for a look at them.
    if call.when == "teardown" and not item.failed and "tmp_path" in item.funcargs:
        shutil.rmtree(item.funcargs["tmp_path"])
