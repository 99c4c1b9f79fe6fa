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

    harness = GuiHarness(args.build_dir)
    passed = failed = 0
    try:
        harness.start()
        print(f"window tests in {harness.work} on display {harness.display}", flush=True)
        for name, test in gui_cases.CASES:
            if args.filter not in name:
                continue
            problems = harness.run_case(test)
            if problems:
                failed += 1
                print(f"FAIL {name}")
                for p in problems:
                    print("    " + p)
            else:
                passed += 1
                print(f"PASS {name}")
            sys.stdout.flush()
    finally:
        harness.stop()
    print(f"window tests: {passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
