"""The window harness: Xvfb, pelmar.exe started in the background through the launcher, real
input through xdotool, and the window read back through gui_driver.exe, one driver process per
test that answers every query of that test."""
import json
import os
import pathlib
import subprocess
import time
import types

from e2e.harness import LOG, Case, Harness, log_problems, passwords_in, windows_path

# Control ids of the logon window.
LOGO, USER, PASSWORD, ACCEPT, CANCEL, ENABLE_UNSHARE, UNSHARE = 100, 102, 104, 105, 106, 107, 108


class Failed(Exception):
    pass


class State:
    def __init__(self, data):
        self.data = data

    def __getitem__(self, key):
        return self.data[key]

    def control(self, ident):
        for c in self.data["controls"]:
            if c["id"] == ident:
                return c
        raise Failed(f"no control {ident}")

    def box(self):
        boxes = self.data.get("boxes", [])
        return boxes[0] if boxes else None


class Driver:
    """One gui_driver.exe that stays running for a whole test ("serve") and answers its
    queries: each query is a request file in the driver's folder, each answer a file that the
    driver writes (Wine programs' output goes to files, never to pipes). A Wine start costs
    more than a query, so this saves one start per query."""

    def __init__(self, harness, folder):
        self.h = harness
        self.folder = folder
        self.folder.mkdir(parents=True, exist_ok=True)
        self.count = 0
        self.sink = open(folder / "driver.txt", "wb")
        self.proc = subprocess.Popen(["wine", str(harness.driver), "serve",
                                      windows_path(folder)], env=harness.env,
                                     stdout=self.sink, stderr=subprocess.STDOUT)

    def ask(self, *args, timeout=30, output=None):
        """Runs one driver command (state, resize W H N, move X Y, repaint N, quit); its
        output goes to the file `output`. Returns the command's exit code."""
        self.count += 1
        request = self.folder / f"request-{self.count}.txt"
        part = self.folder / f"request-{self.count}.part"
        part.write_text(" ".join(map(str, args)) + "\n")
        os.rename(part, request)  # the driver sees the request whole or not at all
        answer = self.folder / f"answer-{self.count}.txt"
        end = time.time() + timeout
        while not answer.exists():
            if self.proc.poll() is not None:
                raise Failed(f"the window driver ended (code {self.proc.returncode}) before "
                             f"answering {' '.join(map(str, args))}")
            if time.time() > end:
                raise subprocess.TimeoutExpired(["gui_driver", *map(str, args)], timeout)
            time.sleep(0.005)
        code, _, text = answer.read_text("utf-8", "replace").partition("\n")
        answer.unlink()
        if output is not None:
            pathlib.Path(output).write_text(text, "utf-8")
        return int(code)

    def stop(self):
        try:
            if self.proc.poll() is None:
                self.ask("quit", timeout=10)
            self.proc.wait(10)
        except (Failed, subprocess.TimeoutExpired):
            self.h.end_own("gui_driver.exe")
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.sink.close()


def centre(rect):
    return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2


class App:
    """One started pelmar.exe and what a test does with it."""

    def __init__(self, harness, case, beside=None):
        """`beside`: another started App whose case folder (program, profile, TEMP) this one
        shares: a second start of the same user; its output files carry the suffix 2."""
        self.h = harness
        self.case = case
        self.beside = beside
        self.tag = "2" if beside else ""
        self.folder = None
        self.proc = None
        self.problems = []
        self.ended_by_test = False  # the harness ended pelmar: its run has no closing line
        self.own_driver = None

    def start(self):
        h, case = self.h, self.case
        if self.beside:
            folder = self.folder = self.beside.folder
        else:
            folder = self.folder = h.case_folder()
            for rel, content in case.files.items():
                path = folder / rel
                if content is None:  # a folder
                    path.mkdir(parents=True, exist_ok=True)
                    continue
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_bytes(content if isinstance(content, bytes) else content.encode())
            h.write_hosts(case.hosts)
        launch = folder / f"launch{self.tag}.txt"
        launch.write_text(h.launch_file(case, folder, h.environment(case, folder), self.tag))
        self.sink = open(folder / f"wine{self.tag}.txt", "wb")
        self.proc = subprocess.Popen(["wine", str(h.launcher), windows_path(launch)], env=h.env,
                                     stdout=self.sink, stderr=subprocess.STDOUT)
        return self

    def drive(self, *args, timeout=120, output=None):
        """Runs a command of the test's window driver (see Driver.ask), started at the first
        command; a second start beside another shares that one's driver."""
        if self.beside:
            return self.beside.drive(*args, timeout=timeout, output=output)
        if self.own_driver is None:
            self.own_driver = Driver(self.h, self.folder / "driver")
        return self.own_driver.ask(*args, timeout=timeout, output=output)

    def state(self):
        out = self.folder / "state.json"
        self.drive("state", output=out, timeout=30)
        try:
            return State(json.loads(out.read_text()))
        except ValueError:
            return State({"found": False})

    def wait(self, predicate, what, timeout=20):
        end = time.time() + timeout
        while time.time() < end:
            s = self.state()
            if s["found"] and predicate(s):
                return s
            if self.proc.poll() is not None:
                raise Failed(f"pelmar ended (code {self.proc.returncode}) while waiting for {what}")
            time.sleep(0.2)
        raise Failed(f"timed out waiting for {what}")

    def window(self):
        return self.wait(lambda s: s.control(USER)["visible"], "the window")

    def wait_box(self):
        return self.wait(lambda s: s.box() is not None, "a message box").box()

    def xdo(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.h.env, check=True)

    def move(self, x, y):
        """Moves the pointer to x, y and waits until it is there. xdotool's --sync waits for
        the pointer to move, which it never does when it is there already (xdotool gives up
        after about 15 s): a pointer that is there already stays where it is."""
        where = subprocess.run(["xdotool", "getmouselocation", "--shell"], env=self.h.env,
                               capture_output=True, text=True, check=True).stdout.split()
        if f"X={x}" in where and f"Y={y}" in where:
            return
        self.xdo("mousemove", "--sync", x, y)

    def click(self, rect):
        x, y = centre(rect)
        self.move(x, y)
        time.sleep(0.1)
        self.xdo("click", 1)
        time.sleep(0.3)

    def key(self, *keys, point_at=None):
        if point_at is not None:  # keystrokes go to the window under the pointer
            self.move(*centre(point_at))
        self.xdo("key", *keys)
        time.sleep(0.3)

    def type(self, text):
        self.xdo("type", "--delay", 30, text)
        time.sleep(0.2)

    def press_ok(self, box):
        self.click(box["buttons"][0]["rect"])

    def exit_code(self, timeout=30):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failed("pelmar did not end")

    def still_running(self, seconds=1.0):
        time.sleep(seconds)
        return self.proc.poll() is None

    def net_calls(self):
        path = self.folder / "net.jsonl"
        if not path.exists():
            return []
        return [json.loads(l)["argv"][1:] for l in path.read_text().splitlines() if l]

    def stderr_lines(self):
        from e2e.harness import stderr_lines
        path = self.folder / f"err{self.tag}.txt"
        return stderr_lines(path.read_text("utf-8", "replace") if path.exists() else "")[0]

    def expect(self, condition, message):
        if not condition:
            self.problems.append(message)

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.ended_by_test = True
            self.h.end_own("pelmar.exe")  # the launcher then ends by itself
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        if self.proc:
            self.sink.close()
        if self.own_driver:
            self.own_driver.stop()
            self.own_driver = None


class GuiHarness(Harness):
    def __init__(self, build_dir):
        super().__init__(build_dir)
        self.driver = self.build / "tests" / "gui" / "gui_driver.exe"
        self.xvfb = None

    def start(self):
        self.start_xvfb()
        super().start()
        self.logo_letters = blue_letters(self.build.parent.parent / "assets" / "logo-windows.png")

    def start_xvfb(self):
        """Starts Xvfb on a display it picks itself (-displayfd): a free one, never another
        run's. Xvfb writes the display's number once it accepts connections."""
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0",
                                      "1024x768x24", "-nolisten", "tcp"], pass_fds=(write,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as answer:
            number = answer.readline().strip()
        if not number.isdigit():
            raise SystemExit("Xvfb did not start")
        self.display = ":" + number
        self.env["DISPLAY"] = self.display

    def stop(self):
        super().stop()
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()

    def run_case(self, test):
        case_args = getattr(test, "case", {})
        app = App(self, Case(name=test.__name__, **case_args))
        try:
            app.start()
            test(app)
        except Failed as e:
            app.problems.append(str(e))
        except subprocess.TimeoutExpired as e:
            app.problems.append(f"timed out: {e}")
        except (KeyError, IndexError, ValueError) as e:
            app.problems.append(f"unexpected window state: {e!r}")
        finally:
            app.stop()
        read = lambda p: p.read_text("utf-8", "replace") if p.is_file() else ""
        err, log = read(app.folder / "err.txt"), read(app.folder / LOG)
        for secret in case_args.get("secrets", []) + passwords_in(case_args.get("files", {})):
            for name, text in (("output", err), ("log", log)):
                if secret in text or secret.lower() in text.lower():
                    app.problems.append(f"the password {secret!r} was written to the {name}")
        # A window run that ended by itself: the log is its header, standard error's lines
        # and the closing line with the exit code.
        if app.proc is not None and not app.ended_by_test and case_args.get("log", True):
            run = types.SimpleNamespace(code=app.proc.returncode, stderr=err, log=log)
            app.problems.extend(log_problems(run))
            if "Modus Fenster, Argumente keine," not in log:
                app.problems.append(f"the log's header does not name the window: {log[:300]!r}")
        return app.problems


def blue_letters(png):
    """Left, right and top of the logo's blue letters in the picture itself."""
    raw = subprocess.run(["convert", str(png), "-depth", "8", "rgb:-"], capture_output=True,
                         check=True).stdout
    blue = [i // 3 for i in range(0, len(raw), 3)
            if abs(raw[i] - 43) < 40 and abs(raw[i + 1] - 128) < 40 and raw[i + 2] > 170]
    return min(b % 350 for b in blue), max(b % 350 for b in blue), min(b // 350 for b in blue)


def case(**kwargs):
    """Attaches the case's files, hosts and environment to a test function."""
    def wrap(fn):
        fn.case = kwargs
        return fn
    return wrap
