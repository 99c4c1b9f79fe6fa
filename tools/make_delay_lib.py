#!/usr/bin/env python3
"""Makes a delay-load import library from a MinGW import library: the program then loads the
DLL at its first call into it, not at start.

    make_delay_lib.py NM DLLTOOL IMPORT_LIB DLL_NAME OUTPUT [--kill-at]

Every symbol the import library imports ("__imp_NAME") becomes an export of the .def file
that dlltool turns into the delay library; a name without a code thunk is data. --kill-at is
for i686, whose import names carry no "@N" while the symbols do.
"""
import pathlib
import subprocess
import sys

nm, dlltool, import_lib, dll_name, output = sys.argv[1:6]
kill_at = "--kill-at" in sys.argv[6:]
prefix = "__imp__" if kill_at else "__imp_"  # i686 symbols carry a leading underscore
code_prefix = "_" if kill_at else ""

symbols = subprocess.run([nm, "-g", "--defined-only", import_lib], capture_output=True,
                         text=True, check=True).stdout.split("\n")
code, imports = set(), []
for line in symbols:
    parts = line.split()
    if len(parts) != 3:
        continue
    kind, name = parts[1], parts[2]
    if kind == "I" and name.startswith(prefix):
        imports.append(name[len(prefix):])
    elif kind == "T":
        code.add(name)
lines = ["EXPORTS"]
for name in sorted(set(imports)):
    lines.append(name if code_prefix + name in code else f"{name} DATA")
definition = pathlib.Path(output).with_suffix(".def")
definition.write_text("\n".join(lines) + "\n")
command = [dlltool, "--input-def", str(definition), "--output-delaylib", output,
           "--dllname", dll_name]
if kill_at:
    command.append("--kill-at")
subprocess.run(command, check=True)
