#!/usr/bin/env python3
"""Takes the screenshot of the logon window for the docs: docs/logon-window.png.

    python3 tests/gui/screenshot.py build/win64   (as root; see scripts/screenshot.sh)
"""
import os
import pathlib
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.append(str(HERE.parent))  # tests/: the support


def main():
    from support.isolation import enter_namespace

    enter_namespace()
    from gui import App, GuiHarness
    from e2e.harness import Case

    harness = GuiHarness(sys.argv[1])
    target = HERE.parent.parent / "docs" / "logon-window.png"
    try:
        harness.start()
        app = App(harness, Case(name="screenshot", files={
            "prog/pelmar.ini": "[Default]\nUser = klasse7a\nPassword = geheim\n"}))
        app.start()
        s = app.window()
        left, top, right, bottom = s["rect"]
        subprocess.run(["import", "-window", "root", "-crop",
                        f"{right - left}x{bottom - top}+{left}+{top}", "+repage", str(target)],
                       env=harness.env, check=True)
        app.stop()
    finally:
        harness.stop()
    print(f"wrote {target}")


if __name__ == "__main__":
    main()
