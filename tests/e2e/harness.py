"""The end-to-end harness: runs the real pelmar.exe under Wine, one case at a time, each in
its own program, profile and temporary folders, with private host names and the test-double
net.exe first on the search path."""
import dataclasses
import json
import os
import pathlib
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# The suites' shared support (tests/support), kept importable from here as before.
from support.isolation import PrivateNames, enter_namespace  # noqa: F401
from support.tally import Tally  # noqa: F401

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
# The version the program shows: the project's, from the top CMakeLists.txt.
VERSION = re.search(r"project\(pelmar VERSION ([0-9.]+)",
                    (ROOT / "CMakeLists.txt").read_text()).group(1)
# A file content that stands for a copy of the test-double net.exe.
NET_DOUBLE = object()
STAMP = re.compile(r"^(\d{4})/(\d\d)/(\d\d) (\d\d):(\d\d):(\d\d) ")
# The private host names every case starts from: only the first candidate server resolves.
DEFAULT_HOSTS = {"srv01": ["127.0.1.1"]}


@dataclasses.dataclass
class Case:
    name: str
    args: list = dataclasses.field(default_factory=list)
    # Files to create, relative to the case folder: "prog/pelmar.ini", "profile/.pelmar.ini"
    # ... A text value is written as UTF-8; bytes as they are; None makes a folder;
    # NET_DOUBLE copies the test-double net.exe there.
    files: dict = dataclasses.field(default_factory=dict)
    hosts: dict = dataclasses.field(default_factory=lambda: dict(DEFAULT_HOSTS))
    net_codes: list = dataclasses.field(default_factory=list)
    drives_in_use: list = dataclasses.field(default_factory=list)  # drive letters
    env: dict = dataclasses.field(default_factory=dict)  # None removes a variable
    start: str = "full"  # "full": quoted full path; "bare": pelmar.exe from cwd "other"
    # or "pelmar-check.exe", beside it in "prog"; or a Windows path such as
    # "C:\\windows\\system32\\cmd.exe" (a program of the prefix, e.g. to run a script)
    program: str = "pelmar.exe"
    cwd: str = "other"  # folder of the case to start in: "prog", "other", ...
    no_std_handles: bool = False
    # Called with the case folder before the start; may return a callable that runs after the
    # end (before the results are read), e.g. to undo a mount.
    setup: object = None
    # True: the log (LOCALAPPDATA\Pelmar\pelmar.log) is checked against standard error (see
    # check_log); False: the case checks the log itself.
    log: bool = True
    # Expectations; None means "not checked".
    code: int = 0
    stdout: object = ""
    stderr: object = None  # list of lines, stamps stripped; re.Pattern items match a line
    net: object = None  # list of argument lists after "net"
    net_raw: object = None  # list of raw command lines
    secrets: list = dataclasses.field(default_factory=list)
    check: object = None  # callable(result) -> list of problems


@dataclasses.dataclass
class Result:
    code: int
    stdout: str
    stderr: str
    lines: list
    net_calls: list
    folder: pathlib.Path
    problems: list
    log: str = ""  # the log file's text, "" when there is none


# The log file of a case, and the lines that begin and end each run in it.
LOG = pathlib.Path("appdata") / "Pelmar" / "pelmar.log"
USERNAME = "schueler"
HEADER = re.compile(rf"Pelmar {re.escape(VERSION)} gestartet: Modus "
                    r"(Fenster|-verbinden|-trennen|-verbinden und -trennen), Argumente (.+), "
                    rf'Benutzer "{USERNAME}", Computer "[^"]+"')


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def quote_argument(arg):
    """The platform's standard command-line quoting (the same rules pelmar uses)."""
    if arg == "":
        return '""'
    enclose = " " in arg or "\t" in arg
    if not enclose and '"' not in arg and "\\" not in arg:
        return arg
    out, slashes = '"' if enclose else "", 0
    for c in arg:
        if c == "\\":
            slashes += 1
        elif c == '"':
            out += "\\" * (slashes + 1)
            slashes = 0
        else:
            slashes = 0
        out += c
    return out + ("\\" * slashes + '"' if enclose else "")


def stderr_lines(text):
    """Standard error split into lines; each stamp is checked and stripped."""
    lines, problems = [], []
    if not text:
        return lines, problems
    for line in text.split("\n")[:-1] if text.endswith("\n") else text.split("\n"):
        m = STAMP.match(line)
        if m:
            year, month, day, hour, minute, second = map(int, m.groups())
            if not (2000 < year < 2200 and 1 <= month <= 12 and 1 <= day <= 31 and hour < 24
                    and minute < 60 and second < 60):
                problems.append(f"implausible stamp: {line!r}")
            line = line[m.end():]
        lines.append(line)
    if text and not text.endswith("\n"):
        problems.append("standard error does not end with a line break")
    return lines, problems


PASSWORD_LINE = re.compile(
    r"^\s*[\"`]*(password|pass|passwd|passwort|kennwort)[\"`]*\s*[=:]\s*(.*?)\s*$",
    re.IGNORECASE | re.MULTILINE)


def passwords_in(files):
    """Every password that a case's settings files hold: none may reach any output."""
    found = []
    for content in files.values():
        if content is NET_DOUBLE:
            continue
        if isinstance(content, bytes):
            content = content.decode("utf-8", "replace")
        if isinstance(content, str):
            for m in PASSWORD_LINE.finditer(content):
                value = m.group(2).strip("`'\" ")
                if len(value) >= 4:
                    found.append(value)
    return found


def last_run_in_log(log):
    """The last run's part of a log: (header line, the lines between, closing line), each
    line with its stamp and line break; None when the log holds no header line."""
    lines = log.splitlines(keepends=True)
    starts = [i for i, l in enumerate(lines)
              if STAMP.match(l) and HEADER.fullmatch(l[STAMP.match(l).end():].rstrip("\n"))]
    if not starts or len(lines) - starts[-1] < 2:
        return None
    run = lines[starts[-1]:]
    return run[0], "".join(run[1:-1]), run[-1]


def log_problems(r, no_std_handles=False):
    """A run past the command line: the log's last run is its header, exactly the bytes of
    standard error (same stamps, same masking), and the closing line with the exit code."""
    parts = last_run_in_log(r.log)
    if parts is None:
        return [f"no run in the log: {r.log[-500:]!r}"]
    header, middle, closing = parts
    problems = []
    m = STAMP.match(closing)
    if not m or closing[m.end():] != f"Pelmar beendet mit Exit-Code {r.code}\n":
        problems.append(f"closing line {closing!r}, expected the exit code {r.code}")
    if not no_std_handles and middle != r.stderr:
        problems.append(f"the log's lines differ from standard error:\n      log:    {middle!r}"
                        f"\n      stderr: {r.stderr!r}")
    return problems


def match_lines(expected, actual):
    if len(expected) != len(actual):
        return False
    for e, a in zip(expected, actual):
        if isinstance(e, re.Pattern):
            if not e.fullmatch(a):
                return False
        elif e != a:
            return False
    return True


LAUNCH_FAILED = 122  # the launcher's exit code when CreateProcess fails


class Harness:
    def __init__(self, build_dir, display=None):
        self.build = pathlib.Path(build_dir).resolve()
        self.pelmar = self.build / "src" / "win32" / "pelmar.exe"
        self.checker = self.build / "src" / "win32" / "pelmar-check.exe"
        self.launcher = self.build / "tests" / "e2e" / "launcher.exe"
        self.net_double = self.build / "tests" / "e2e" / "net.exe"
        self.work = pathlib.Path(tempfile.mkdtemp(prefix="pelmar-e2e-"))
        self.prefix = self.work / "prefix"
        self.names = PrivateNames(self.work)
        self.hosts = self.names.hosts
        self.display = display
        self.counter = 0
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith("WINE") and k != "DISPLAY"}
        self.env.update(WINEPREFIX=str(self.prefix), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="winemenubuilder.exe=d")
        if display:
            self.env["DISPLAY"] = display

    # --- set-up -----------------------------------------------------------------------
    def start(self):
        self.isolate_names()
        self.net_dir = self.work / "netbin"
        self.net_dir.mkdir()
        shutil.copy(self.net_double, self.net_dir / "net.exe")
        subprocess.run(["wineboot", "-i"], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=self.env, check=True)
        subprocess.Popen(["wineserver", "-p"], env=self.env)

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)
        self.names.stop()
        if os.environ.get("PELMAR_E2E_KEEP") != "1":
            shutil.rmtree(self.work, ignore_errors=True)

    def isolate_names(self):
        """Names resolve from a hosts file of the test's own, and nothing but that file is
        asked: no query leaves the machine. Needs the private mount namespace."""
        self.names.start()

    def own_processes(self, program):
        """Process ids of the Windows program `program` (a file name such as "pelmar.exe")
        running in this run's own Wine prefix. Wine hands the processes it starts to init, so
        they are told apart by the prefix, which only this run uses; nothing else matches."""
        mine = f"WINEPREFIX={self.prefix}".encode()
        found = []
        for entry in pathlib.Path("/proc").iterdir():
            if not entry.name.isdigit():
                continue
            try:
                argv0 = (entry / "cmdline").read_bytes().split(b"\0")[0].decode("utf-8", "replace")
                environ = (entry / "environ").read_bytes().split(b"\0")
            except OSError:
                continue
            name = re.split(r"[\\/]", argv0)[-1]
            if name.lower() == program.lower() and mine in environ:
                found.append(int(entry.name))
        return found

    def end_own(self, program):
        """Ends the run's own processes of `program` (see own_processes), by process id."""
        for pid in self.own_processes(program):
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass

    def write_hosts(self, hosts):
        self.names.write(hosts)

    def wine(self, *args, timeout=120, output=None):
        """Runs a Windows program. Its output goes to a file, never to a pipe: Wine's
        background processes would hold a pipe open long after the program ended."""
        with open(output or os.devnull, "wb") as sink:
            return subprocess.run(["wine", *args], env=self.env, timeout=timeout,
                                  stdout=sink, stderr=subprocess.STDOUT).returncode

    # --- one case ---------------------------------------------------------------------
    def case_folder(self):
        self.counter += 1
        folder = self.work / "cases" / f"{self.counter:03d}"
        for sub in ("prog", "profile", "temp", "other", "appdata"):
            (folder / sub).mkdir(parents=True)
        os.link(self.pelmar, folder / "prog" / "pelmar.exe")
        os.link(self.checker, folder / "prog" / "pelmar-check.exe")
        return folder

    def environment(self, case, folder):
        env = {
            "SystemRoot": "C:\\windows",
            "windir": "C:\\windows",
            "PATH": windows_path(self.net_dir) + ";C:\\windows\\system32;C:\\windows",
            "USERPROFILE": windows_path(folder / "profile"),
            "TEMP": windows_path(folder / "temp"),
            "TMP": windows_path(folder / "temp"),
            "LOCALAPPDATA": windows_path(folder / "appdata"),
            "USERNAME": USERNAME,
            "PELMAR_TEST_NETLOG": windows_path(folder / "net.jsonl"),
            "PELMAR_TEST_NETCODES": ",".join(str(c) for c in case.net_codes),
        }
        for key, value in case.env.items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value.replace("{case}", windows_path(folder))
        return env

    def launch_file(self, case, folder, env, tag=""):
        """The launcher's file; `tag` names a second start's output files (out2.txt ...)."""
        exe = (case.program if re.match(r"[A-Za-z]:\\", case.program)
               else windows_path(folder / "prog" / case.program))
        first = case.program if case.start == "bare" else quote_argument(exe)
        args = [a.replace("{case}", windows_path(folder)) for a in case.args]
        cmdline = " ".join([first] + [quote_argument(a) for a in args])
        launch = [f"app={exe}", f"cmdline={cmdline}", f"cwd={windows_path(folder / case.cwd)}",
                f"stdout={windows_path(folder / f'out{tag}.txt')}",
                f"stderr={windows_path(folder / f'err{tag}.txt')}"]
        if case.no_std_handles:
            launch.append("noconsole=1")
        launch += [f"env={k}={v}" for k, v in env.items()]
        return "\n".join(launch) + "\n"

    def run(self, case, timeout=120):
        folder, launch, finish = self.prepare(case)
        try:
            # Now and then Wine fails the launcher's CreateProcess (exit 122, the program never
            # started, nothing written): such a start is taken again, once.
            for attempt in (1, 2):
                code = self.wine(str(self.launcher), windows_path(launch), timeout=timeout)
                if code != LAUNCH_FAILED:
                    break
        except subprocess.TimeoutExpired:
            code = None
        finally:
            finish()
        return self.collect(case, folder, code)

    def run_together(self, cases, timeout=120):
        """Starts the cases' programs at once and waits for all; a result per case."""
        started = []
        for case in cases:
            folder, launch, finish = self.prepare(case)
            started.append((case, folder, launch, finish))
        procs = []
        with open(os.devnull, "wb") as sink:
            for case, folder, launch, finish in started:
                procs.append(subprocess.Popen(["wine", str(self.launcher), windows_path(launch)],
                                              env=self.env, stdout=sink, stderr=sink))
            codes = []
            for proc in procs:
                try:
                    codes.append(proc.wait(timeout))
                except subprocess.TimeoutExpired:
                    codes.append(None)
        for (case, folder, launch, finish), proc in zip(started, procs):
            if proc.poll() is None:  # the launcher of a case that timed out, by its id
                proc.kill()
                proc.wait()
            finish()
        return [self.collect(case, folder, code)
                for (case, folder, launch, finish), code in zip(started, codes)]

    def prepare(self, case):
        """The case folder, its files, hosts, drive links and launch file; returns the folder,
        the launch file and a callable that undoes what the case set up."""
        folder = self.case_folder()
        for rel, content in case.files.items():
            path = folder / rel
            if content is None:
                path.mkdir(parents=True, exist_ok=True)
                continue
            path.parent.mkdir(parents=True, exist_ok=True)
            if content is NET_DOUBLE:
                shutil.copy(self.net_double, path)
                continue
            path.write_bytes(content if isinstance(content, bytes) else content.encode())
        self.write_hosts(case.hosts)
        links = []
        for letter in case.drives_in_use:
            target = folder / f"drive-{letter}"
            target.mkdir()
            link = self.prefix / "dosdevices" / f"{letter.lower()}:"
            link.symlink_to(target)
            links.append(link)
        launch = folder / "launch.txt"
        launch.write_text(self.launch_file(case, folder, self.environment(case, folder)))
        teardown = case.setup(folder) if case.setup is not None else None

        def finish():
            for link in links:
                link.unlink()
            if teardown is not None:
                teardown()
        return folder, launch, finish

    def collect(self, case, folder, code):
        read = lambda p: p.read_bytes().decode("utf-8", "replace") if p.is_file() else ""
        out, err = read(folder / "out.txt"), read(folder / "err.txt")
        lines, problems = stderr_lines(err)
        calls = []
        if (folder / "net.jsonl").exists():
            calls = [json.loads(l) for l in read(folder / "net.jsonl").splitlines() if l]
        result = Result(code, out, err, lines, calls, folder, problems, read(folder / LOG))
        self.check(case, result)
        return result

    def check_log(self, case, r):
        """pelmar-check never writes a log, nor do pelmar.exe's -version, usage and command-line
        errors (exit code 2): not even its folder. Every other run of pelmar.exe leaves its
        header, standard error's lines and the closing line."""
        folder = r.folder / LOG.parent
        if case.program.lower().endswith("cmd.exe"):
            return []  # a script: its own lines are on standard error, the runs' in the log
        if case.program != "pelmar.exe" or r.code == 2 or r.stdout.startswith("Version:"):
            return [f"a log was written: {sorted(p.name for p in folder.iterdir())}"] \
                if folder.exists() else []
        return log_problems(r, case.no_std_handles)

    def check(self, case, r):
        p = r.problems
        if r.code is None:
            p.append("timed out")
        elif case.code is not None and r.code != case.code:
            p.append(f"exit code {r.code}, expected {case.code}")
        if case.stdout is not None and r.stdout != case.stdout:
            p.append(f"stdout {r.stdout!r}, expected {case.stdout!r}")
        if case.stderr is not None and not match_lines(case.stderr, r.lines):
            p.append("stderr lines differ:\n      got:      " +
                     "\n                "
                     .join(repr(l) for l in r.lines) + "\n      expected: " +
                     "\n                ".join(repr(e.pattern if isinstance(e, re.Pattern) else e)
                                               for e in case.stderr))
        for call in r.net_calls:
            if call["argv"][:1] != ["net"]:
                p.append(f"net started with first argument {call['argv'][:1]}")
            if call["std"] != ["char", "char", "char"]:
                p.append(f"net's standard handles are {call['std']}, not the null device")
        if case.net is not None:
            got = [c["argv"][1:] for c in r.net_calls]
            if got != case.net:
                p.append(f"net calls {got}, expected {case.net}")
        if case.net_raw is not None:
            got = [c["raw"] for c in r.net_calls]
            if got != case.net_raw:
                p.append(f"net command lines {got}, expected {case.net_raw}")
        for secret in case.secrets + passwords_in(case.files):
            for name, text in (("output", r.stdout + r.stderr), ("log", r.log)):
                if secret and secret.lower() in text.lower():
                    p.append(f"the password {secret!r} was written to the {name}")
        if case.log and r.code is not None:
            p.extend(self.check_log(case, r))
        if case.check is not None:
            p.extend(case.check(r) or [])
