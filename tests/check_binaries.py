#!/usr/bin/env python3
"""Checks the built pelmar.exe files: Windows GUI subsystem, imports from system DLLs only,
the delay-loaded DLLs (the build's list, delay_load.txt) and their link order, and the
resources (manifest, 64 x 64 32-bit icon, the version of the build's project).

    check_binaries.py BUILD_DIR [BUILD_DIR ...]

Prints a line per check and "N passed, N failed"; exits 1 on a failure."""
import pathlib
import struct
import sys

# What every start of pelmar.exe loads: the window's DLLs (the build's delay_load.txt, written
# by src/win32/CMakeLists.txt) are delay-loaded, so -version and the unattended runs never
# load them.
START_DLLS = ["kernel32.dll", "msvcrt.dll", "ws2_32.dll"]
ALLOWED_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "ole32.dll",
                "oleaut32.dll", "shell32.dll", "ws2_32.dll", "windowscodecs.dll",
                "crypt32.dll", "advapi32.dll", "msvcrt.dll", "shlwapi.dll", "uxtheme.dll"}
RT_ICON, RT_VERSION, RT_MANIFEST = 3, 16, 24


class PE:
    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        assert data[pe:pe + 4] == b"PE\0\0", "not a PE file"
        machine, sections, _, _, _, opt_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
        self.machine = machine
        opt = pe + 24
        magic = struct.unpack_from("<H", data, opt)[0]
        self.subsystem = struct.unpack_from("<H", data, opt + 68)[0]
        dirs = opt + (96 if magic == 0x10B else 112)
        self.import_rva = struct.unpack_from("<I", data, dirs + 8)[0]
        self.resource_rva = struct.unpack_from("<I", data, dirs + 16)[0]
        self.sections = []
        table = opt + opt_size
        for i in range(sections):
            name, vsize, va, rsize, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
            self.sections.append((va, max(vsize, rsize), raw))
        self.pe32plus = magic == 0x20B

    def offset(self, rva):
        for va, size, raw in self.sections:
            if va <= rva < va + size:
                return raw + rva - va
        raise ValueError(f"RVA {rva:#x} outside the sections")

    def cstring(self, rva):
        o = self.offset(rva)
        return self.data[o:self.data.index(b"\0", o)].decode()

    def imports(self):
        names, o = [], self.offset(self.import_rva)
        while True:
            entry = struct.unpack_from("<IIIII", self.data, o)
            if not any(entry):
                return names
            names.append(self.cstring(entry[3]).lower())
            o += 20

    def resources(self):
        """{type: [bytes, ...]}"""
        base = self.offset(self.resource_rva)
        found = {}

        def walk(o, depth, rtype):
            count = sum(struct.unpack_from("<HH", self.data, base + o + 12))
            for i in range(count):
                ident, target = struct.unpack_from("<II", self.data, base + o + 16 + 8 * i)
                t = ident if depth == 0 else rtype
                if target & 0x80000000:
                    walk(target & 0x7FFFFFFF, depth + 1, t)
                else:
                    rva, size = struct.unpack_from("<II", self.data, base + target)
                    found.setdefault(t, []).append(self.data[self.offset(rva):self.offset(rva) + size])
        walk(0, 0, None)
        return found


def project_version(build):
    cache = (pathlib.Path(build) / "CMakeCache.txt").read_text()
    return next(l.split("=", 1)[1] for l in cache.splitlines()
                if l.startswith("CMAKE_PROJECT_VERSION:"))


def delayed_dlls(build):
    """The DLLs that pelmar.exe delay-loads: the build's one list of them."""
    text = (pathlib.Path(build) / "delay_load.txt").read_text()
    return [line.strip() for line in text.splitlines() if line.strip()]


def link_order(build, dlls):
    """pelmar.exe's link line names each DLL's delay-load library before any ordinary import
    library of that DLL (CMake's implicit -luser32 ... come last): the linker takes a symbol
    from the first library that has it."""
    ninja = (pathlib.Path(build) / "build.ninja").read_text()
    start = ninja.find("\nbuild src/win32/pelmar.exe:")
    if start < 0:
        return ["no link step of src/win32/pelmar.exe in build.ninja"]
    step = ninja[start + 1:].split("\n\n", 1)[0]
    libs = next((l.split("=", 1)[1].split() for l in step.splitlines()
                 if l.strip().startswith("LINK_LIBRARIES =")), None)
    if libs is None:
        return ["no LINK_LIBRARIES in pelmar.exe's link step"]
    problems = []
    for dll in dlls:
        name = dll[:-len(".dll")]
        delay = [i for i, lib in enumerate(libs) if lib.endswith(f"lib{name}_delay.a")]
        plain = [i for i, lib in enumerate(libs) if lib == f"-l{name}" or
                 lib.endswith(f"/lib{name}.a")]
        if not delay:
            problems.append(f"the link line has no delay-load library of {dll}")
        elif plain and min(plain) < delay[0]:
            problems.append(f"the link line names {libs[min(plain)]} before {libs[delay[0]]}: "
                            f"{dll} would load at start")
    return problems


def common(pe, subsystem, expect_64bit):
    """Subsystem, architecture, and imports of only what every start needs."""
    problems = []
    if pe.subsystem != subsystem:
        problems.append(f"subsystem {pe.subsystem}, not {subsystem} "
                        f"({'Windows GUI' if subsystem == 2 else 'Windows console'})")
    if pe.pe32plus != expect_64bit:
        problems.append("wrong architecture")
    bad = [d for d in pe.imports() if d not in ALLOWED_DLLS]
    if bad:
        problems.append(f"imports outside the system DLLs: {bad}")
    if sorted(pe.imports()) != START_DLLS:
        problems.append(f"loads {sorted(pe.imports())} at start, not only {START_DLLS}")
    return problems


def check(path, expect_64bit, version, build):
    pe = PE(path.read_bytes())
    problems = common(pe, 2, expect_64bit)
    lower = pe.data.lower()
    dlls = delayed_dlls(build)
    if not dlls:
        problems.append("the build's delay_load.txt names no DLL")
    missing = [d for d in dlls if b"\0" + d.encode() + b"\0" not in lower]
    if missing:
        problems.append(f"no delay-load entry for {missing}")
    problems += link_order(build, dlls)
    res = pe.resources()
    manifest = b"".join(res.get(RT_MANIFEST, [])).decode("utf-8", "replace")
    if f'name="Pelmar.Pelmar" version="{version}.0"' not in manifest:
        problems.append(f"manifest does not say version {version}.0")
    for needed in ('name="Microsoft.Windows.Common-Controls" version="6.0.0.0"', 'level="asInvoker"',
                   "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "PerMonitorV2"):
        if needed.split()[0] not in manifest or needed.split()[-1] not in manifest:
            problems.append(f"manifest lacks {needed}")
    icons = res.get(RT_ICON, [])
    sizes = [struct.unpack_from("<IiiHH", i, 0) for i in icons]
    if not any(w == 64 and h == 128 and bpp == 32 for _, w, h, _, bpp in sizes):
        problems.append(f"no 64 x 64 32-bit icon (icons: {sizes})")
    resource = b"".join(res.get(RT_VERSION, []))
    major, minor, patch = map(int, version.split("."))
    if (version.encode("utf-16-le") not in resource or
            struct.pack("<HHHH", minor, major, 0, patch) not in resource):
        problems.append(f"version resource does not say {version}")
    return problems


def check_checker(path, expect_64bit, version=None, build=None):
    """pelmar-check.exe: a console program that loads only what every start needs."""
    return common(PE(path.read_bytes()), 3, expect_64bit)


def main():
    passed = failed = 0
    for build in sys.argv[1:]:
        folder = pathlib.Path(build) / "src" / "win32"
        for exe, checker in ((folder / "pelmar.exe", check),
                             (folder / "pelmar-check.exe", check_checker)):
            problems = checker(exe, expect_64bit="win64" in build, version=project_version(build),
                               build=build)
            print(("PASS " if not problems else "FAIL ") + str(exe))
            for p in problems:
                print("    " + p)
            passed, failed = passed + (not problems), failed + bool(problems)
    print(f"binaries: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
