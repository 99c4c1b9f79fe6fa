#!/usr/bin/env python3
"""Pelmar's benchmark: every figure a ratio of two programs measured side by side, in pairs
taken in turn (A B A B ...), each pair's ratio on its own; the table shows the medians of
both times and the median, lowest and highest of the pairwise ratios.

    python3 bench/run_bench.py   (as root; scripts/bench.sh builds what it needs first)

Under Wine, with the test-double net.exe, against yardsticks built with the tests:
1. The unattended runs from a logon script (cmd.exe /c script.bat whose one line starts the
   program) and started directly: `pelmar -verbinden` / `-trennen` against minimal_net.exe,
   a GUI-subsystem program of kernel32 alone that starts the same net command lines (null
   handles, no creation flags, waiting for each); and against a batch file that runs them
   itself.
2. `-version`, a bad flag and `-verbinden` without credentials against one_line.exe, a
   GUI-subsystem program that prints one line (kernel32 and the C runtime only).
3. Start to the logon window painted, and peak memory, against controls_window.exe (a window
   with the same controls, tool tips, menu and logo work, written plainly: the goal), and
   against minimal_window.exe (one window, one PNG painted through WIC: what the controls,
   menu and logo work cost together; no goal).
Natively: loading a 1 MB settings file against the inih library, and reading a 1 MB value of
unclosed references against a bound of 50 ms.

Every program is started by this script (through the harness's launcher, which times the
program itself); only those are ended, by process id. Prints a Markdown table.
"""
import os
import pathlib
import statistics
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.append(str(ROOT / "tests"))  # the suites' harnesses and shared support
RUNS = int(os.environ.get("PELMAR_BENCH_RUNS", "21"))
LETTERS = "defgijklmnoqrsuvwxyz"
DEFAULTS = "[Default]\nUser = klasse7a\nPassword = geheim\n"


def settings(drives):
    return DEFAULTS + "".join(
        f"[L{i}]\nlaufwerk = {LETTERS[i]}:\nfreigabe = share{i}\nserver = srv01\n"
        for i in range(drives))


def net_lines(drives, disconnect):
    """The net command lines (after the program name) that pelmar runs for the drives."""
    if disconnect:
        return [f"use {LETTERS[i]}: /DELETE /YES" for i in range(drives)]
    return [f"use {LETTERS[i]}: \\\\srv01\\share{i} /PERSISTENT:NO /HOME "
            f"/USER:SCHULE\\klasse7a geheim" for i in range(drives)]


class Bench:
    def __init__(self, h, windows_path):
        self.h = h
        self.wp = windows_path
        tests = h.build / "tests" / "e2e"
        self.minimal_net = tests / "minimal_net.exe"
        self.one_line = tests / "one_line.exe"
        self.minimal_window = tests / "minimal_window.exe"
        self.cmd = "C:\\windows\\system32\\cmd.exe"
        from e2e.harness import DEFAULT_HOSTS
        h.write_hosts(DEFAULT_HOSTS)  # srv01 resolves

    def launch(self, folder, app, cmdline, expect_net=None, code=0):
        """Starts one program through the launcher; returns its own time in seconds."""
        from e2e.harness import Case
        h, wp = self.h, self.wp
        env = h.environment(Case(name="bench"), folder)
        (folder / "net.jsonl").unlink(missing_ok=True)
        launch = folder / "launch.txt"
        launch.write_text("\n".join(
            [f"app={app}", f"cmdline={cmdline}", f"cwd={wp(folder / 'other')}",
             f"stdout={wp(folder / 'out.txt')}", f"stderr={wp(folder / 'err.txt')}",
             f"elapsed={wp(folder / 'elapsed.txt')}"] +
            [f"env={k}={v}" for k, v in env.items()]) + "\n")
        # Now and then Wine fails a process start (the yardstick's CreateProcess, exit 122):
        # such a run is taken again, once.
        for attempt in (1, 2):
            (folder / "net.jsonl").unlink(missing_ok=True)
            got = h.wine(str(h.launcher), wp(launch))
            if got == code:
                break
            if attempt == 2:
                err = (folder / "err.txt").read_text(errors="replace")
                raise RuntimeError(f"{cmdline}: exit code {got}, expected {code}: {err}")
        if expect_net is not None:
            path = folder / "net.jsonl"
            calls = path.read_text().splitlines() if path.exists() else []
            if len(calls) != expect_net:
                raise RuntimeError(f"{cmdline}: {len(calls)} net calls, expected {expect_net}")
        return int((folder / "elapsed.txt").read_text()) / 1e6

    def folder(self, files):
        folder = self.h.case_folder()
        for rel, content in files.items():
            (folder / rel).write_text(content)
        return folder

    def script(self, folder, line):
        """cmd.exe /c on a logon script whose one line is `line`."""
        (folder / "logon.bat").write_bytes(f"@echo off\r\n{line}\r\n".encode())
        return self.cmd, f"cmd.exe /c {self.wp(folder / 'logon.bat')}"

    # --- the programs -------------------------------------------------------------------
    def pelmar(self, flag, ini, via_script, code=0, expect_net=None):
        folder = self.folder({"prog/pelmar.ini": ini} if ini is not None else {})
        exe = self.wp(folder / "prog" / "pelmar.exe")
        if via_script:
            app, cmdline = self.script(folder, f'"{exe}" {flag}')
        else:
            app, cmdline = exe, f'"{exe}" {flag}'
        return lambda: self.launch(folder, app, cmdline, expect_net, code)

    def minimal(self, drives, disconnect, via_script):
        folder = self.folder({})
        net = self.h.net_dir / "net.exe"
        (folder / "lines.txt").write_text(self.wp(net) + "\n" + "".join(
            f"net {line}\n" for line in net_lines(drives, disconnect)))
        arg = self.wp(folder / "lines.txt")
        exe = self.wp(self.minimal_net)
        if via_script:
            app, cmdline = self.script(folder, f'"{exe}" {arg}')
        else:
            app, cmdline = exe, f'"{exe}" {arg}'
        return lambda: self.launch(folder, app, cmdline, drives)

    def batch(self, drives):
        folder = self.folder({})
        (folder / "connect.bat").write_bytes(("@echo off\r\n" + "".join(
            f"net {line}\r\n" for line in net_lines(drives, False))).encode())
        cmdline = f"cmd.exe /c {self.wp(folder / 'connect.bat')}"
        return lambda: self.launch(folder, self.cmd, cmdline, drives)

    def one(self):
        folder = self.folder({})
        exe = self.wp(self.one_line)
        return lambda: self.launch(folder, exe, f'"{exe}"')


def pairs(a, b, runs=None):
    """`runs` (RUNS) pairs A B, in turn after one warm-up pair: (median A, median B, ratios)."""
    a(), b()
    times_a, times_b, ratios = [], [], []
    for _ in range(runs or RUNS):
        ta, tb = a(), b()
        times_a.append(ta)
        times_b.append(tb)
        ratios.append(ta / tb)
    return statistics.median(times_a), statistics.median(times_b), ratios


def window_pairs(h, windows_path):
    """Start to first paint (s) and peak resident memory (KB) of pelmar's window, of the window
    with the same controls and of the minimal WIC window, in turn: ([pelmar], [same controls],
    [minimal]) for each."""
    from gui.gui import App
    from e2e.harness import Case

    def measure(start, painted, program):
        begin = time.perf_counter()
        proc = start()
        while not painted():
            if time.perf_counter() - begin > 30:
                raise RuntimeError("never painted")
            time.sleep(0.002)
        elapsed = time.perf_counter() - begin
        time.sleep(0.5)
        pid = h.own_processes(program)
        peak = int([l for l in open(f"/proc/{pid[0]}/status") if l.startswith("VmHWM")][0]
                   .split()[1])
        h.end_own(program)
        proc.wait()
        return elapsed, peak

    def pelmar():
        app = App(h, Case(name="bench", files={"prog/pelmar.ini": DEFAULTS}))
        try:
            return measure(lambda: (app.start(), app.proc)[1],
                           lambda: (app.folder / "temp" / ".pelmar_logo.png").exists(),
                           "pelmar.exe")
        finally:
            app.sink.close()

    def yardstick(program):
        def start():
            marker = h.work / f"painted-{time.time_ns()}"
            picture = windows_path(ROOT / "assets" / "logo-windows.png")
            exe = h.build / "tests" / "e2e" / program
            with open(os.devnull, "wb") as sink:
                return measure(lambda: subprocess.Popen(
                    ["wine", str(exe), picture, windows_path(marker)], env=h.env, stdout=sink,
                    stderr=sink), marker.exists, program)
        return start

    controls, minimal = yardstick("controls_window.exe"), yardstick("minimal_window.exe")
    pelmar(), controls(), minimal()  # warm-up
    results = [(pelmar(), controls(), minimal()) for _ in range(RUNS)]
    paint = [[r[k][0] for r in results] for k in range(3)]
    memory = [[r[k][1] for r in results] for k in range(3)]
    return paint, memory


def row(name, unit, a, b, ratios, goal):
    scale, fmt = (1000, "{:.0f} ms") if unit == "s" else (1 / 1024, "{:.1f} MB")
    med = statistics.median(ratios)
    return (name, fmt.format(a * scale), fmt.format(b * scale),
            f"{med:.2f} ({min(ratios):.2f}–{max(ratios):.2f})", goal,
            None if goal is None else med <= goal)


def main():
    from support.isolation import enter_namespace

    enter_namespace()
    from gui.gui import GuiHarness
    from e2e.harness import windows_path

    h = GuiHarness(ROOT / "build" / "win64")
    rows = []
    try:
        h.start()
        b = Bench(h, windows_path)
        for via_script, how in ((True, "from a logon script"), (False, "started directly")):
            for drives, goal in ((3, 1.05), (20, 1.02 if via_script else 1.05)):
                rows.append(row(f"`-verbinden`, {drives} drives, {how} vs. minimal net starter",
                                "s", *pairs(b.pelmar("-verbinden", settings(drives), via_script,
                                                     expect_net=drives),
                                            b.minimal(drives, False, via_script)), goal))
            if via_script:
                rows.append(row("`-trennen`, 3 drives, from a logon script vs. minimal net "
                                "starter", "s",
                                *pairs(b.pelmar("-trennen", settings(3), True, expect_net=3),
                                       b.minimal(3, True, True)), 1.05))
                for drives, goal in ((3, 1.2), (20, 1.0)):
                    rows.append(row(f"`-verbinden`, {drives} drives, from a logon script vs. "
                                    f"batch file running the net lines", "s",
                                    *pairs(b.pelmar("-verbinden", settings(drives), True,
                                                    expect_net=drives),
                                           b.batch(drives)), goal))
        for name, flag, ini, code in (
                ("`-version`", "-version", None, 0), ("a bad flag", "-bogus", None, 2),
                ("`-verbinden` without credentials", "-verbinden", "[Default]\nUser = x\n", 0)):
            # Programs of about 10 ms: one Wine start varies by more than that, so these
            # rows take three times the pairs.
            rows.append(row(f"{name} vs. one-line program", "s",
                            *pairs(b.pelmar(flag, ini, False, code=code, expect_net=0),
                                   b.one(), 3 * RUNS), 1.2))
        (paint_p, paint_c, paint_m), (mem_p, mem_c, mem_m) = window_pairs(h, windows_path)
        same = "a window with the same controls, tool tips, menu and logo work"
        bare = "minimal WIC window (what the controls, menu and logo work cost together)"
        for name, unit, pelmar_values, goal in (
                ("start to logon window painted", "s", paint_p, 1.3),
                ("peak memory of the window process", "KB", mem_p, 1.2)):
            other_c, other_m = (paint_c, paint_m) if unit == "s" else (mem_c, mem_m)
            rows.append(row(f"{name} vs. {same}", unit, statistics.median(pelmar_values),
                            statistics.median(other_c),
                            [p / c for p, c in zip(pelmar_values, other_c)], goal))
            rows.append(row(f"{name} vs. {bare}", unit, statistics.median(pelmar_values),
                            statistics.median(other_m),
                            [p / m for p, m in zip(pelmar_values, other_m)], None))
    finally:
        h.stop()
    out = subprocess.run([str(ROOT / "build" / "bench" / "bench" / "settings_bench")],
                         capture_output=True, text=True, check=True).stdout.split()
    pelmar_ms, inih_ms, size, references_ms = float(out[0]), float(out[1]), int(out[2]), float(out[4])
    rows.append((f"loading a {size / 1e6:.1f} MB settings file (10,000 sections) vs. inih",
                 f"{pelmar_ms:.2f} ms", f"{inih_ms:.2f} ms", f"{pelmar_ms / inih_ms:.2f}", 1.0,
                 pelmar_ms <= inih_ms))
    rows.append(("reading a 1 MB value of unclosed references (`%(%(%(…)s`) vs. 50 ms",
                 f"{references_ms:.2f} ms", "50 ms", f"{references_ms / 50:.2f}", 1.0,
                 references_ms <= 50))

    print(f"{RUNS} pairs each, measured {time.strftime('%Y-%m-%d')} on this machine "
          f"({os.cpu_count()} cores), Wine with the test-double net.exe. Ratio: median of the "
          f"pairwise ratios (lowest–highest).\n")
    print("| measurement | Pelmar | yardstick | ratio | goal | met |")
    print("|---|---|---|---|---|---|")
    for name, a, b, ratio, goal, met in rows:
        shown_goal = "–" if goal is None else f"≤ {goal:g}"
        shown_met = "–" if met is None else ("yes" if met else "no")
        print(f"| {name} | {a} | {b} | {ratio} | {shown_goal} | {shown_met} |")


if __name__ == "__main__":
    main()
