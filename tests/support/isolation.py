"""Private host names: every program of a test (or of the demonstration) that may resolve a
name runs in a private mount namespace (unshare, as root) whose /etc/hosts is the run's own
file and whose /etc/nsswitch.conf says "hosts: files": names resolve as the run says, unknown
names fail at once, and no query leaves the machine.

As a program, for scripts/run.sh's demonstration:

    python3 tests/support/isolation.py run NAME=ADDRESS ... -- COMMAND [ARG ...]

runs COMMAND in such a namespace with those names, and ends with its exit code."""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
# Set in the environment of the process that runs inside the private namespace.
INSIDE = "PELMAR_E2E_NAMESPACE"
LOCALHOST = ["127.0.0.1 localhost", "::1 localhost"]


def check_machine():
    """Mount namespaces allowed, /etc/hosts and /etc/nsswitch.conf there (made when missing):
    see namespace.sh, which says what is wrong and the usual remedy. Ends the program with 1
    when namespaces are refused."""
    if subprocess.run(["bash", str(HERE / "namespace.sh")]).returncode != 0:
        raise SystemExit(1)


def enter_namespace():
    """Re-runs this program in a private mount namespace, where PrivateNames puts a hosts file
    and nsswitch.conf of its own; checks the machine first."""
    if os.environ.get(INSIDE) != "1":
        check_machine()
        sys.stdout.flush()
        env = dict(os.environ, **{INSIDE: "1"})
        os.execvpe("unshare", ["unshare", "--mount", "--fork", sys.executable, *sys.argv], env)


class PrivateNames:
    """The run's own hosts file and nsswitch.conf, in `folder`, mounted over the system's."""

    def __init__(self, folder):
        self.folder = pathlib.Path(folder)
        self.hosts = self.folder / "hosts"
        self.nsswitch = self.folder / "nsswitch.conf"
        self.mounted = []

    def start(self, hosts=None):
        if os.environ.get(INSIDE) != "1":
            raise SystemExit("private host names need the private namespace: call "
                             "enter_namespace() first")
        self.write(hosts or {})
        self.nsswitch.write_text("hosts: files\n")
        for source, target in ((self.hosts, "/etc/hosts"), (self.nsswitch, "/etc/nsswitch.conf")):
            done = subprocess.run(["mount", "--bind", str(source), target], capture_output=True,
                                  text=True)
            if done.returncode != 0:
                raise SystemExit(f"cannot put the private {target} in place: "
                                 f"{done.stderr.strip() or done.returncode}")
            self.mounted.append(target)

    def write(self, hosts):
        """`hosts`: {name: [address, ...]}; the localhost lines come first."""
        lines = list(LOCALHOST)
        for name, addresses in hosts.items():
            lines += [f"{address} {name}" for address in addresses]
        with open(self.hosts, "w") as f:  # in place: the bind mount keeps the same file
            f.write("\n".join(lines) + "\n")

    def stop(self):
        for target in reversed(self.mounted):
            subprocess.run(["umount", target], check=False)
        self.mounted = []


def main(argv):
    if len(argv) < 3 or argv[0] != "run" or "--" not in argv:
        print(__doc__, file=sys.stderr)
        return 2
    split = argv.index("--")
    names, command = argv[1:split], argv[split + 1:]
    hosts = {}
    for pair in names:
        name, _, address = pair.partition("=")
        hosts.setdefault(name, []).append(address)
    enter_namespace()
    folder = pathlib.Path(tempfile.mkdtemp(prefix="pelmar-names-"))
    names = PrivateNames(folder)
    try:
        names.start(hosts)
        return subprocess.run(command).returncode
    finally:
        names.stop()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
