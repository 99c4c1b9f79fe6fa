#!/usr/bin/env python3
"""End-to-end tests of the real pelmar.exe under Wine.

    run_e2e.py BUILD_DIR [--filter TEXT]... [--keep]

BUILD_DIR is the win64 build. The tests run in a private mount namespace (unshare, as root)
where /etc/hosts is the test's own and nsswitch.conf asks nothing but that file. Prints a
line per case and closes with "N passed, N failed"; exits 1 when a case failed.
"""
import pathlib
import sys

sys.path.append(str(pathlib.Path(__file__).resolve().parent.parent))  # tests/: the support


def run_cases(harness, tally, selected):
    import cases
    import check_property
    import guide_claims
    from harness import windows_path

    print(f"end-to-end tests in {harness.work}", flush=True)
    report = harness.work / "roundtrip.txt"
    ok = harness.wine(str(harness.build / "tests" / "e2e" / "quote_roundtrip.exe"),
                      output=report) == 0
    tally.record("quoting round trip through CommandLineToArgvW: " +
                 report.read_text().strip().replace("\n", "; "),
                 [] if ok else ["some argument lists came back changed"])
    for case in (cases.CASES + guide_claims.CLAIMS + guide_claims.SCRIPT_CASES
                 + guide_claims.EXAMPLE_CASES):
        if selected(case.name):
            result = harness.run(case)
            tally.record(case.name, result.problems, windows_path(result.folder))
    name = "two runs at once leave only whole lines in one log"
    if selected(name):
        tally.record(name, cases.two_runs_at_once(harness))
    for name, check in guide_claims.TEXT_CLAIMS:
        if selected(name):
            tally.record(name, check())
    for case in check_property.cases():
        name = f"pelmar-check's report is what -verbinden runs: {case.name}"
        if selected(name):
            tally.record(name, check_property.check(harness, case))


def main():
    from harness import Harness
    from support.runner import run_suite

    return run_suite("end-to-end", Harness, run_cases, __doc__)


if __name__ == "__main__":
    sys.exit(main())
