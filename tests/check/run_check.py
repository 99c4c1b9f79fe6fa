#!/usr/bin/env python3
"""pelmar-check (native, from the native build) on the table of tests/check/check_cases.py: exit
code, findings by line, the sections' actions, the encoding and line ends, the text and the
JSON report, and no password of a case in any output. Runs in a private mount namespace (as
root) whose hosts file belongs to the test, so -netz sends no query off the machine.

    run_check.py NATIVE_BUILD_DIR [--filter TEXT]... [--keep]

Prints a line per case and closes with "N passed, N failed"."""
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
sys.path.append(str(HERE.parent))  # tests/: the support


class CheckHarness:
    """A folder of the run's own, with the private host names mounted while it runs."""

    def __init__(self, build_dir):
        from support.isolation import PrivateNames

        self.program = pathlib.Path(build_dir).resolve() / "src" / "posix" / "pelmar-check"
        self.work = pathlib.Path(tempfile.mkdtemp(prefix="pelmar-check-"))
        self.names = PrivateNames(self.work)

    def start(self):
        self.names.start()

    def stop(self):
        self.names.stop()
        if os.environ.get("PELMAR_E2E_KEEP") != "1":
            shutil.rmtree(self.work, ignore_errors=True)


def check_case(program, work, case):
    problems = []
    ini = work / f"{case.name[:20].replace(' ', '_')}.ini"
    ini.write_bytes(case.ini if isinstance(case.ini, bytes) else case.ini.encode())
    flags = ["-netz"] if case.netz else []
    text = subprocess.run([program, *flags, str(ini)], capture_output=True)
    data = subprocess.run([program, "-json", *flags, str(ini)], capture_output=True)
    for run in (text, data):
        if run.returncode != case.code:
            problems.append(f"exit code {run.returncode}, expected {case.code}")
        for secret in case.secrets:
            if secret.encode() in run.stdout + run.stderr:
                problems.append(f"the password {secret!r} was written")
    if case.code == 1:
        if not text.stderr.strip():
            problems.append("no fatal line for a file that cannot be read")
        return problems
    report = json.loads(data.stdout)
    findings = [(f["line"], f["text"]) for f in report["findings"]]
    for line, piece in case.findings:
        if not any(l == line and piece in t for l, t in findings):
            problems.append(f"no finding on line {line} with {piece!r}; got {findings}")
    expected_lines = {line for line, _ in case.findings}
    for line, t in findings:
        if line not in expected_lines:
            problems.append(f"unexpected finding on line {line}: {t}")
    actions = [(s["name"], s["action"]) for s in report["sections"]]
    if actions != case.actions:
        problems.append(f"sections {actions}, expected {case.actions}")
    if (report["encoding"], report["lineEnds"]) != (case.encoding, case.line_ends):
        problems.append(f"encoding {report['encoding']!r}, line ends {report['lineEnds']!r}")
    out = text.stdout.decode()
    for line, piece in case.findings:
        where = f"Zeile {line}: " if line else "Abschnitt ["
        if not any(l.strip().startswith(where) and piece in l for l in out.splitlines()):
            problems.append(f"the text report lacks {where}…{piece}")
    return problems


def main():
    from support.runner import run_suite

    return run_suite("pelmar-check", CheckHarness, run_all, __doc__)


def run_all(harness, tally, selected):
    import check_cases as cases

    program, work = harness.program, harness.work
    for case in cases.CASES:
        if selected(case.name):
            harness.names.write(case.hosts)
            tally.record(case.name, check_case(str(program), work, case))
    # The command line and the search without a file (quick: run always, shown when picked).
    def record(name, problems):
        if selected(name):
            record(name, problems)

    bad = subprocess.run([str(program), "-bogus"], capture_output=True)
    record("an unknown flag ends with 2 and the usage",
                 [] if bad.returncode == 2 and b"Aufruf: pelmar-check" in bad.stderr
                 else [f"exit {bad.returncode}: {bad.stderr!r}"])
    folder = work / "leer"
    folder.mkdir()
    os.link(program, folder / "pelmar-check")
    none = subprocess.run([str(folder / "pelmar-check")], capture_output=True, cwd=folder)
    record("without a file it names the places it looked at and ends with 1",
                 [] if none.returncode == 1 and str(folder / "pelmar.ini").encode() in none.stderr
                 else [f"exit {none.returncode}: {none.stderr!r}"])
    (folder / "pelmar.ini").write_text(cases.DEFAULTS + "[T]\nlaufwerk = t:\nfreigabe = t\n")
    found = subprocess.run([str(folder / "pelmar-check")], capture_output=True, cwd=folder)
    record("without FILE it reads the pelmar.ini beside it",
                 [] if found.returncode == 0 and b"gesucht" in found.stdout
                 else [f"exit {found.returncode}: {found.stdout!r}"])
    # The admin guide's example report is what the program writes for its example file.
    guide = (HERE.parent.parent / "docs" / "admin-guide.md").read_text(encoding="utf-8")
    part = guide[guide.index("Beispiel, diese Datei:"):]
    ini_text = part.split("```ini\n", 1)[1].split("```", 1)[0]
    shown = part.split("ergibt:\n\n```\n", 1)[1].split("```", 1)[0]
    example = work / "beispiel"
    example.mkdir()
    (example / "pelmar.ini").write_text(ini_text, encoding="utf-8")
    real = subprocess.run([str(program), "pelmar.ini"], capture_output=True, cwd=example)
    record("the admin guide's example report is the program's",
                 [] if real.stdout.decode() == shown and real.returncode == 3
                 else [f"exit {real.returncode}; the program writes:\n{real.stdout.decode()}"])


if __name__ == "__main__":
    sys.exit(main())
