#!/usr/bin/env python3
"""Pelmar's benchmark: every figure a ratio measured side by side in the same run.

    python3 bench/run_bench.py   (as root; scripts/bench.sh builds what it needs first)

1. `pelmar -verbinden` for 3 and 20 drives against a batch file running the same `net use`
   commands through cmd.exe (under Wine, with the test-double net.exe).
2. Start to the logon window painted against a minimal Win32 program that opens one window
   and paints one PNG through WIC.
3. Loading a 1 MB settings file natively against the inih library, and reading a 1 MB value
   of unclosed references against a bound of 50 ms.
4. Peak memory of the window process against the same minimal window program.
Prints a Markdown table."""
import os
import pathlib
import statistics
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
sys.path.insert(0, str(ROOT / "tests" / "gui"))
RUNS = int(os.environ.get("PELMAR_BENCH_RUNS", "7"))
LETTERS = "defgijklmnoqrsuvwxyz"


def settings(drives):
    text = "[Default]\nUser = klasse7a\nPassword = geheim\n"
    for i in range(drives):
        text += f"[L{i}]\nlaufwerk = {LETTERS[i]}:\nfreigabe = share{i}\nserver = srv01\n"
    return text


def batch(drives):
    return "@echo off\r\n" + "".join(
        f"net use {LETTERS[i]}: \\\\srv01\\share{i} /PERSISTENT:NO /HOME "
        f"/USER:SCHULE\\klasse7a geheim\r\n" for i in range(drives))


def timed(fn):
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        fn()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def connect_ratio(h, Case, windows_path, drives):
    case = Case(name="bench", args=["-verbinden"], files={"prog/pelmar.ini": settings(drives)})

    def run_pelmar():
        r = h.run(case)
        assert r.code == 0 and len(r.net_calls) == drives, r.problems

    def run_batch():
        folder = h.case_folder()
        (folder / "connect.bat").write_bytes(batch(drives).encode())
        env = h.environment(case, folder)
        launch = folder / "launch.txt"
        cmd = "C:\\windows\\system32\\cmd.exe"
        launch.write_text("\n".join([f"app={cmd}",
                                   f"cmdline=cmd.exe /c {windows_path(folder / 'connect.bat')}",
                                   f"cwd={windows_path(folder / 'other')}",
                                   f"stdout={windows_path(folder / 'out.txt')}",
                                   f"stderr={windows_path(folder / 'err.txt')}"] +
                                  [f"env={k}={v}" for k, v in env.items()]) + "\n")
        assert h.wine(str(h.launcher), windows_path(launch)) == 0
        calls = (folder / "net.jsonl").read_text().splitlines()
        assert len(calls) == drives, calls

    return timed(run_pelmar), timed(run_batch)


def window_figures(h, Case, windows_path):
    """Seconds to the first paint and peak resident memory (KB) of both programs."""
    from gui import App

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

    results = {"pelmar": [], "minimal": []}
    picture = ROOT / "assets" / "logo-windows.png"
    for _ in range(RUNS):
        app = App(h, Case(name="bench", files={
            "prog/pelmar.ini": "[Default]\nUser = klasse7a\nPassword = geheim\n"}))
        results["pelmar"].append(measure(
            lambda: (app.start(), app.proc)[1],
            lambda: (app.folder / "temp" / ".pelmar_logo.png").exists(), "pelmar.exe"))
        app.sink.close()
        marker = h.work / f"painted-{time.time_ns()}"
        minimal = h.build / "tests" / "e2e" / "minimal_window.exe"
        with open(os.devnull, "wb") as sink:
            results["minimal"].append(measure(
                lambda: subprocess.Popen(["wine", str(minimal), windows_path(picture),
                                          windows_path(marker)], env=h.env, stdout=sink,
                                         stderr=sink),
                marker.exists, "minimal_window.exe"))
    med = lambda name, i: statistics.median(r[i] for r in results[name])
    return med("pelmar", 0), med("minimal", 0), med("pelmar", 1), med("minimal", 1)


def main():
    from harness import enter_namespace

    enter_namespace()
    from gui import GuiHarness
    from harness import Case, windows_path

    h = GuiHarness(ROOT / "build" / "win64")
    rows = []
    try:
        h.start()
        for drives in (3, 20):
            p, b = connect_ratio(h, Case, windows_path, drives)
            rows.append((f"`pelmar -verbinden`, {drives} drives vs. batch file via cmd.exe",
                         f"{p * 1000:.0f} ms", f"{b * 1000:.0f} ms", p / b, 1.0))
        tp, tm, mp, mm = window_figures(h, Case, windows_path)
        rows.append(("start to logon window painted vs. minimal WIC window",
                     f"{tp * 1000:.0f} ms", f"{tm * 1000:.0f} ms", tp / tm, 1.3))
        rows.append(("peak memory of the window process vs. minimal WIC window",
                     f"{mp / 1024:.1f} MB", f"{mm / 1024:.1f} MB", mp / mm, 1.5))
    finally:
        h.stop()
    out = subprocess.run([str(ROOT / "build" / "bench" / "bench" / "settings_bench")],
                         capture_output=True, text=True, check=True).stdout.split()
    pelmar_ms, inih_ms, size = float(out[0]), float(out[1]), int(out[2])
    rows.append((f"loading a {size / 1e6:.1f} MB settings file (10,000 sections) vs. inih",
                 f"{pelmar_ms:.2f} ms", f"{inih_ms:.2f} ms", pelmar_ms / inih_ms, 2.0))
    references_ms = float(out[4])
    rows.append(("reading a 1 MB value of unclosed references (`%(%(%(…)s`) vs. 50 ms",
                 f"{references_ms:.2f} ms", "50 ms", references_ms / 50, 1.0))

    print(f"Median of {RUNS} runs, measured {time.strftime('%Y-%m-%d')} on this machine "
          f"({os.cpu_count()} cores), Wine with the test-double net.exe.\n")
    print("| measurement | Pelmar | yardstick | ratio | goal | met |")
    print("|---|---|---|---|---|---|")
    for name, a, b, ratio, goal in rows:
        print(f"| {name} | {a} | {b} | {ratio:.2f} | ≤ {goal:g} | {'yes' if ratio <= goal else 'no'} |")


if __name__ == "__main__":
    main()
