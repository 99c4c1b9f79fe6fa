"""The runner skeleton of the suites: the private namespace, the command line (BUILD_DIR,
--filter, --keep), a harness started and always stopped, the tally and its closing line."""
import argparse
import os

from support.isolation import enter_namespace
from support.tally import Tally


def run_suite(label, make_harness, run_cases, description=None):
    """Runs a suite in the private namespace and returns its exit code (1 when a case failed).

    make_harness(build_dir) -> an object with start() and stop(); stop() runs whatever
    happened after it was made. run_cases(harness, tally, selected) records the cases;
    selected(name) says whether --filter picks a case."""
    enter_namespace()
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("build_dir")
    parser.add_argument("--filter", action="append", default=[],
                        help="run only the cases whose name holds one of these texts")
    parser.add_argument("--keep", action="store_true", help="keep the run's folders")
    args = parser.parse_args()
    if args.keep:
        os.environ["PELMAR_E2E_KEEP"] = "1"
    harness = make_harness(args.build_dir)
    tally = Tally()
    try:
        harness.start()
        run_cases(harness, tally, lambda name: not args.filter or
                  any(f in name for f in args.filter))
    finally:
        harness.stop()
    return tally.close(label)
