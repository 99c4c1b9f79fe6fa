#!/usr/bin/env python3
"""Window tests of the real pelmar.exe under Xvfb and Wine, driven by real keyboard and mouse
input (xdotool) and checked by reading the window's controls from outside (gui_driver.exe),
the test-double net's calls, the logo file and the exit code.

    run_gui.py BUILD_DIR [--filter TEXT]... [--keep]

Closes with "N passed, N failed"; exits 1 when a case failed."""
import pathlib
import sys

sys.path.append(str(pathlib.Path(__file__).resolve().parent.parent))  # tests/: the support


def run_cases(harness, tally, selected):
    import gui_cases

    print(f"window tests in {harness.work} on display {harness.display}", flush=True)
    for name, test in gui_cases.CASES:
        if selected(name):
            tally.record(name, harness.run_case(test))


def main():
    from gui import GuiHarness
    from support.runner import run_suite

    return run_suite("window tests", GuiHarness, run_cases, __doc__)


if __name__ == "__main__":
    sys.exit(main())
