#!/usr/bin/env python3
"""Window tests of the real pelmar.exe under Xvfb and Wine, driven by real keyboard and mouse
input (xdotool) and checked by reading the window's controls from outside (gui_driver.exe),
the test-double net's calls, the logo file and the exit code.

    run_gui.py BUILD_DIR [--filter TEXT] [--keep]

Closes with "N passed, N failed"; exits 1 when a case failed."""
import argparse
import os
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "e2e"))


def main():
    from harness import enter_namespace

    enter_namespace()
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--filter", default="")
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
    if args.keep:
        os.environ["PELMAR_E2E_KEEP"] = "1"

    import gui_cases
    from gui import GuiHarness
    from harness import Tally

    harness = GuiHarness(args.build_dir)
    tally = Tally()
    try:
        harness.start()
        print(f"window tests in {harness.work} on display {harness.display}", flush=True)
        for name, test in gui_cases.CASES:
            if args.filter in name:
                tally.record(name, harness.run_case(test))
    finally:
        harness.stop()
    return tally.close("window tests")


if __name__ == "__main__":
    sys.exit(main())
