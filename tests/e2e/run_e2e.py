#!/usr/bin/env python3
"""End-to-end tests of the real pelmar.exe under Wine.

    run_e2e.py BUILD_DIR [--filter TEXT] [--keep]

BUILD_DIR is the win64 build. The tests run in a private mount namespace (unshare, as root)
where /etc/hosts is the test's own and nsswitch.conf asks nothing but that file. Prints a
line per case and closes with "N passed, N failed"; exits 1 when a case failed.
"""
import argparse
import os
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))


def main():
    from harness import enter_namespace

    enter_namespace()

    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--filter", default="")
    parser.add_argument("--keep", action="store_true", help="keep the case folders")
    args = parser.parse_args()
    if args.keep:
        os.environ["PELMAR_E2E_KEEP"] = "1"

    import cases
    from harness import Harness, windows_path

    harness = Harness(args.build_dir)
    passed = failed = 0
    try:
        harness.start()
        print(f"end-to-end tests in {harness.work}", flush=True)
        report = harness.work / "roundtrip.txt"
        ok = harness.wine(str(harness.build / "tests" / "e2e" / "quote_roundtrip.exe"),
                          output=report) == 0
        print(("PASS" if ok else "FAIL") + " quoting round trip through CommandLineToArgvW: " +
              report.read_text().strip().replace("\n", "; "))
        passed, failed = passed + ok, failed + (not ok)
        for case in cases.CASES:
            if args.filter not in case.name:
                continue
            result = harness.run(case)
            if result.problems:
                failed += 1
                print(f"FAIL {case.name}  [{windows_path(result.folder)}]")
                for problem in result.problems:
                    print("    " + problem)
            else:
                passed += 1
                print(f"PASS {case.name}")
            sys.stdout.flush()
    finally:
        harness.stop()
    print(f"end-to-end: {passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
