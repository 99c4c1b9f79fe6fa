#!/usr/bin/env python3
"""End-to-end tests of the real pelmar.exe under Wine.

    run_e2e.py BUILD_DIR [--filter TEXT]... [--keep]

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
    parser.add_argument("--filter", action="append", default=[],
                        help="run only the cases whose name holds one of these texts")
    parser.add_argument("--keep", action="store_true", help="keep the case folders")
    args = parser.parse_args()
    if args.keep:
        os.environ["PELMAR_E2E_KEEP"] = "1"

    import cases
    import check_property
    import guide_claims
    from harness import Harness, Tally, windows_path

    harness = Harness(args.build_dir)
    tally = Tally()
    try:
        harness.start()
        print(f"end-to-end tests in {harness.work}", flush=True)
        report = harness.work / "roundtrip.txt"
        ok = harness.wine(str(harness.build / "tests" / "e2e" / "quote_roundtrip.exe"),
                          output=report) == 0
        tally.record("quoting round trip through CommandLineToArgvW: " +
                     report.read_text().strip().replace("\n", "; "),
                     [] if ok else ["some argument lists came back changed"])
        for case in (cases.CASES + guide_claims.CLAIMS + guide_claims.SCRIPT_CASES
                     + guide_claims.EXAMPLE_CASES):
            if not args.filter or any(f in case.name for f in args.filter):
                result = harness.run(case)
                tally.record(case.name, result.problems, windows_path(result.folder))
        name = "two runs at once leave only whole lines in one log"
        if not args.filter or any(f in name for f in args.filter):
            tally.record(name, cases.two_runs_at_once(harness))
        for name, check in guide_claims.TEXT_CLAIMS:
            if not args.filter or any(f in name for f in args.filter):
                tally.record(name, check())
        for case in check_property.cases():
            name = f"pelmar-check's report is what -verbinden runs: {case.name}"
            if not args.filter or any(f in name for f in args.filter):
                tally.record(name, check_property.check(harness, case))
    finally:
        harness.stop()
    return tally.close("end-to-end")


if __name__ == "__main__":
    sys.exit(main())
