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


def ascii_json(run, problems):
    """The JSON report: one object, ASCII only."""
    if any(byte >= 0x80 for byte in run.stdout):
        problems.append("the JSON holds bytes outside ASCII")
    try:
        return json.loads(run.stdout)
    except ValueError as e:
        problems.append(f"no JSON object: {e}: {run.stdout[:200]!r}")
        return {}


def no_secrets(case_secrets, runs, problems):
    for run in runs:
        output = (run.stdout + run.stderr).decode("utf-8", "replace").lower()
        for secret in case_secrets:
            if secret.lower() in output:
                problems.append(f"the password {secret!r} was written")


def check_case(program, work, case):
    problems = []
    ini = work / ("".join(c if c.isalnum() else "_" for c in case.name[:24]) + ".ini")
    ini.write_bytes(case.ini if isinstance(case.ini, bytes) else case.ini.encode())
    flags = (["-netz"] if case.netz else []) + case.flags
    text = subprocess.run([program, *flags, str(ini)], capture_output=True)
    data = subprocess.run([program, "-json", *flags, str(ini)], capture_output=True)
    for run in (text, data):
        if run.returncode != case.code:
            problems.append(f"exit code {run.returncode}, expected {case.code}")
    no_secrets(case.secrets, (text, data), problems)
    report = ascii_json(data, problems)
    if case.code == 1:
        if not text.stderr.strip():
            problems.append("no fatal line for a file that cannot be read")
        if not report.get("error"):
            problems.append(f"no error in the JSON of a file that cannot be read: {report}")
        return problems
    if "findings" not in report:
        return problems + [f"no findings in the JSON: {report}"]
    findings = [(f["line"], f["code"], f["text"]) for f in report["findings"]]
    for f in report["findings"]:
        if f["severity"] not in ("Fehler", "Warnung", "Hinweis") or not f["section"] and f["line"]:
            problems.append(f"finding without severity or section: {f}")
    for line, code, *piece in case.findings:
        if not any(l == line and c == code and (not piece or piece[0] in t)
                   for l, c, t in findings):
            problems.append(f"no {code} on line {line} with {piece}; got {findings}")
    expected = {(line, code) for line, code, *_ in case.findings}
    for line, code, t in findings:
        if (line, code) not in expected:
            problems.append(f"unexpected {code} on line {line}: {t}")
    actions = [(s["name"], s["action"]) for s in report["sections"]]
    if actions != case.actions:
        problems.append(f"sections {actions}, expected {case.actions}")
    if (report["encoding"], report["lineEnds"]) != (case.encoding, case.line_ends):
        problems.append(f"encoding {report['encoding']!r}, line ends {report['lineEnds']!r}")
    out = text.stdout.decode()
    if "\x1b" in out:
        problems.append("a control character reached the text report")
    if not out.startswith("Einstellungsdatei: ") or "\nZusammenfassung: " not in out:
        problems.append("the text report does not begin with the file and the summary line")
    for piece in case.text:
        if piece not in out:
            problems.append(f"the text report lacks {piece!r}")
    grouped = {code for _, code, _ in findings if sum(c == code for _, c, _ in findings) > 5}
    for line, code, _ in findings:
        if code not in grouped and not any(l.strip().startswith(f"Zeile {line}: {code} ")
                                           if line else f": {code} " in l
                                           for l in out.splitlines()):
            problems.append(f"the text report lacks {code} on line {line}")
    return problems


def compare_cases(program, work, record):
    """-vergleich: the same runs end with 0; a changed, an added and a removed drive with 3."""
    import check_cases as cases
    base = cases.DEFAULTS + "[T]\nlaufwerk = t:\nfreigabe = tausch\n"
    variants = [
        ("-vergleich: the same runs, a finding more, end with 0", base,
         base + "notiz = x\n", 0, ["Befund neu: Zeile 8: PC015"]),
        ("-vergleich: a changed, an added drive and a new password source end with 3",
         base + "[H]\nlaufwerk = h:\nfreigabe = home\n",
         cases.DEFAULTS + "[T]\nlaufwerk = t:\nfreigabe = tausch2\npasswort = anders99\n"
         "[U]\nlaufwerk = u:\nfreigabe = u\n", 3,
         ["Laufwerk t: geändert: net use t: \\\\srv01\\tausch ",
          "Laufwerk t:: Kennwort jetzt aus [T] passwort (vorher [Default] Password)",
          "Laufwerk h: entfällt", "Laufwerk u: neu: net use u: "]),
    ]
    for name, before, after, code, pieces in variants:
        old, new = work / "alt.ini", work / "neu.ini"
        old.write_text(before)
        new.write_text(after)
        problems = []
        text = subprocess.run([str(program), "-vergleich", str(old), str(new)], capture_output=True)
        data = subprocess.run([str(program), "-json", "-vergleich", str(old), str(new)],
                              capture_output=True)
        report = ascii_json(data, problems)
        for run in (text, data):
            if run.returncode != code:
                problems.append(f"exit {run.returncode}, expected {code}")
        out = text.stdout.decode()
        for piece in pieces:
            if piece not in out or not any(piece in c for c in report.get("changes", [])):
                problems.append(f"no change {piece!r} in:\n{out}")
        no_secrets(["geheim", "anders99"], (text, data), problems)
        record(name, problems)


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
            tally.record(name, problems)

    bad = subprocess.run([str(program), "-bogus"], capture_output=True)
    record("an unknown flag ends with 2 and the usage",
                 [] if bad.returncode == 2 and b"Aufruf: pelmar-check" in bad.stderr
                 and b"4 geht vor 3" in bad.stderr else [f"exit {bad.returncode}: {bad.stderr!r}"])
    problems = []
    for args in (["-json", "-bogus"], ["-json", "-vergleich", "nur-eine.ini"],
                 ["-json", "-akzeptiere"]):
        run = subprocess.run([str(program), *args], capture_output=True)
        report = ascii_json(run, problems)
        if run.returncode != 2 or report.get("exitCode") != 2 or not report.get("error"):
            problems.append(f"{args}: exit {run.returncode}, JSON {report}")
    record("-json on a bad command line: one JSON object with the error, exit 2", problems)
    compare_cases(program, work, record)
    # A file name that is not UTF-8 still gives valid JSON.
    odd = work / b"pelmar-\xe4\xff.ini".decode("utf-8", "surrogateescape")
    odd.write_text(cases.DEFAULTS + "[T]\nlaufwerk = t:\nfreigabe = t\n")
    problems = []
    run = subprocess.run([str(program), "-json", str(odd)], capture_output=True)
    report = ascii_json(run, problems)
    if run.returncode != 0 or "\ufffd" not in report.get("file", ""):
        problems.append(f"exit {run.returncode}, file {report.get('file')!r}")
    record("a file name that is not UTF-8 gives valid ASCII JSON", problems)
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
