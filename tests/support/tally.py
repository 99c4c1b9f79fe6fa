"""The tally of a suite: a PASS or FAIL line per case (with its problems) and the closing
"N passed, N failed" line."""
import sys


class Tally:
    """Prints a line per case (and its problems) and the closing count."""

    def __init__(self):
        self.passed = self.failed = 0

    def record(self, name, problems, where=""):
        if problems:
            self.failed += 1
            print(f"FAIL {name}" + (f"  [{where}]" if where else ""))
            for problem in problems:
                print("    " + problem)
        else:
            self.passed += 1
            print(f"PASS {name}")
        sys.stdout.flush()

    def close(self, label):
        print(f"{label}: {self.passed} passed, {self.failed} failed")
        return 0 if self.failed == 0 else 1
