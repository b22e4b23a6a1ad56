"""What the display shows during start-up: the logo, and the memory test when there is memory above 4 GiB."""

import pytest

from machine import FIXTURES

BLACK, WHITE = b"\0\0\0", b"\xff\xff\xff"
TOP_TEXT, LOGO, BAR_TITLE, BAR = range(10, 29), range(29, 556), range(556, 575), range(576, 588)


@pytest.mark.parametrize("mebibytes, tested", [(256, False), (6 * 1024, True)])
def test_the_logo_is_centred_and_a_memory_test_fills_its_bar(boot, mebibytes, tested):
    machine = boot(flash=FIXTURES / "held-screen.rom", memory=mebibytes)
    machine.wait_for_log("Logo of 200 x 56 at 300, 272")
    machine.wait_for_log("Holding the screen")
    width, height, pixels = machine.screenshot()

    def row(y):
        return pixels[3 * width * y : 3 * width * (y + 1)]

    def lit(rows):
        return [(x, y) for y in rows if any(line := row(y)) for x in range(width) if line[3 * x : 3 * x + 3] != BLACK]

    columns, rows = zip(*lit(LOGO))
    assert abs(min(columns) + max(columns) - width) < 8 and abs(min(rows) + max(rows) - height) < 8
    assert bool(lit(TOP_TEXT)) == bool(lit(BAR_TITLE)) == tested
    assert {row(y) for y in BAR} == {(WHITE * 7 + BLACK) * 100 if tested else BLACK * width}
