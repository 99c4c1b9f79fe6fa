"""The property that ties pelmar-check to pelmar.exe: for every entry of pelmar-check's table
(tests/check/check_cases.py) whose file loads and whose servers all resolve, each section the
report marks "connect" is connected by `pelmar.exe -verbinden` on the same file with exactly
the net use line the report shows (password masked), in the report's order."""
import json
import pathlib
import sys

from harness import Case, quote_argument

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "check"))
import check_cases  # noqa: E402

INI = "{case}\\prog\\pelmar.ini"


def masked(argv):
    """A recorded net call as the report writes it: the password (after /USER:) masked."""
    if any(a.startswith("/USER:") for a in argv):
        argv = argv[:-1] + ["****"]
    return " ".join(quote_argument(a) for a in argv)


def check(harness, case):
    files = {"prog/pelmar.ini": case.ini}
    report_run = harness.run(Case(name=case.name, program="pelmar-check.exe",
                                  args=["-json", INI], files=files, hosts=case.hosts,
                                  code=case.code, stdout=None, secrets=case.secrets))
    problems = list(report_run.problems)
    if problems:
        return problems
    report = json.loads(report_run.stdout)
    expected = [s["command"] for s in report["sections"] if s["action"] == "connect"]
    run = harness.run(Case(name=case.name, args=["-verbinden"], files=files, hosts=case.hosts,
                           code=None, secrets=case.secrets))
    got = [masked(c["argv"]) for c in run.net_calls][:len(expected)]
    if got != expected:
        problems.append(f"pelmar.exe -verbinden ran {got}, the report shows {expected}")
    return problems + run.problems


def cases():
    """The table entries the property speaks of."""
    return [c for c in check_cases.CASES if c.code in (0, 3)]
