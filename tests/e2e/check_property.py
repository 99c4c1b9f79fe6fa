"""The property that ties pelmar-check to pelmar.exe: for every settings file of pelmar-check's
table (tests/check/check_cases.py) that loads, the run the report simulates with -netz, in the
same private namespace and hosts file, is the run `pelmar.exe -verbinden` really makes with the
test double's net succeeding: the same net use lines in the same order (password masked) and
the same exit code, including a stop with exit code 3 and a run that connects nothing."""
import json

from check import check_cases
from harness import Case, quote_argument

INI = "{case}\\prog\\pelmar.ini"


def masked(argv):
    """A recorded net call as the report writes it: the password (after /USER:) masked."""
    if any(a.startswith("/USER:") for a in argv):
        argv = argv[:-1] + ["****"]
    return " ".join(quote_argument(a) for a in argv)


def check(harness, case):
    files = {"prog/pelmar.ini": case.ini}
    report_run = harness.run(Case(name=case.name, program="pelmar-check.exe",
                                  args=["-json", "-netz", INI], files=files, hosts=case.hosts,
                                  code=None, stdout=None, secrets=case.secrets))
    problems = list(report_run.problems)
    try:
        report = json.loads(report_run.stdout)
    except ValueError:
        return problems + [f"no JSON: {report_run.stdout!r}"]
    run = harness.run(Case(name=case.name, args=["-verbinden"], files=files, hosts=case.hosts,
                           code=None, secrets=case.secrets))
    got = [masked(c["argv"]) for c in run.net_calls]
    if got != report["run"]["commands"]:
        problems.append(f"pelmar.exe -verbinden ran {got}, the report shows "
                        f"{report['run']['commands']}")
    if run.code != report["run"]["exitCode"]:
        problems.append(f"pelmar.exe -verbinden ended with {run.code}, the report says "
                        f"{report['run']['exitCode']}")
    return problems + run.problems


def cases():
    """The table entries the property speaks of: every file that loads."""
    return [c for c in check_cases.CASES if c.code != 1 and c.property]
