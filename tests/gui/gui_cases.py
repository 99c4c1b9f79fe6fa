"""The window tests: real input, the window read back from outside."""
import pathlib
import re
import struct
import subprocess
import zlib

from gui import (ACCEPT, CANCEL, ENABLE_UNSHARE, LOGO, PASSWORD, UNSHARE, USER, App, Failed,
                 case)
from e2e.harness import VERSION

DEFAULTS = "[Default]\nUser = klasse7a\nPassword = geheim\n"
SHARE = "[Tausch]\nlaufwerk = t:\nfreigabe = tausch\nserver = srv01\n"
MAP_TAUSCH = ["use", "t:", "\\\\srv01\\tausch", "/PERSISTENT:NO", "/HOME",
              "/USER:SCHULE\\klasse7a", "geheim"]
UNSHARE_BUILTIN = [["use", t, "/DELETE", "/YES"] for t in ("p:", "h:", "t:")]
FEHLER_SERVER = "Definierter Server: srv01\nim File: {}\nist nicht verfügbar!"


@case(files={"prog/pelmar.ini": DEFAULTS + SHARE}, secrets=["geheim"])
def fields_filled_from_the_settings_with_the_password_masked(app):
    s = app.window()
    app.expect(s["title"] == "Pelmar", f"title {s['title']!r}")
    app.expect(s.control(USER)["text"] == "klasse7a", "user name not filled in")
    pw = s.control(PASSWORD)
    app.expect(pw["text"] == "geheim", "password not filled in")
    app.expect(pw["password_char"] != 0, "the password field shows its text")
    app.expect(not s.control(UNSHARE)["enabled"], "disconnect button enabled at start")
    app.expect(s.control(ENABLE_UNSHARE)["text"] == "", "the check box has a caption")
    labels = [c["text"] for c in s["controls"] if c["class"] == "Static"]
    app.expect(labels == ["Benutzername: ", "Kennwort: "], f"labels {labels}")
    buttons = [c["text"] for c in s["controls"] if c["class"] == "Button"]
    app.expect(buttons == ["Verbinden", "Beenden", "", "Netzlaufwerke trennen!"],
               f"buttons {buttons}")
    width, height = s["rect"][2] - s["rect"][0], s["rect"][3] - s["rect"][1]
    app.expect(width >= 390 and height >= 320, f"window {width} x {height} below the minimum")
    app.expect(app.net_calls() == [], "net ran")


@case(files={"prog/pelmar.ini": DEFAULTS + SHARE})
def return_in_the_password_field_connects(app):
    s = app.window()
    app.click(s.control(PASSWORD)["rect"])
    app.key("Return", point_at=s.control(PASSWORD)["rect"])
    app.expect(app.exit_code() == 0, "exit code not 0")
    app.expect(app.net_calls() == [MAP_TAUSCH], f"net calls {app.net_calls()}")


@case(files={"prog/pelmar.ini": DEFAULTS + SHARE})
def return_in_the_user_field_does_nothing(app):
    s = app.window()
    app.click(s.control(USER)["rect"])
    app.key("Return", "Escape", point_at=s.control(USER)["rect"])
    app.expect(app.still_running(), "pelmar ended")
    s = app.state()
    app.expect(s["focus_id"] == USER, f"focus moved to {s['focus_id']}")
    app.expect(s.box() is None and app.net_calls() == [], "something happened")
    app.click(s.control(CANCEL)["rect"])
    app.expect(app.exit_code() == 0, "Beenden did not end with 0")
    app.expect(app.net_calls() == [], "net ran")


@case(files={"prog/pelmar.ini": "[Default]\nPassword = geheim\n" + SHARE})
def verbinden_without_user_name_shows_the_ok_box(app):
    s = app.window()
    app.click(s.control(ACCEPT)["rect"])
    box = app.wait_box()
    app.expect((box["caption"], box["text"]) == ("OK", "Benutzername fehlt!"), f"box {box}")
    app.expect(box["owned_by_main"], "box not owned by the window")
    app.expect(not app.state()["enabled"], "window not disabled under its box")
    app.press_ok(box)
    s = app.wait(lambda s: s.box() is None, "the box to close")
    app.expect(app.still_running(0.3), "pelmar ended after the OK box")
    # Return in the password field with an empty user name does nothing either.
    app.click(s.control(PASSWORD)["rect"])
    app.key("Return", point_at=s.control(PASSWORD)["rect"])
    app.expect(app.still_running() and app.state().box() is None, "Return did something")
    app.click(s.control(CANCEL)["rect"])
    app.expect(app.exit_code() == 0, "exit code not 0")
    app.expect(app.net_calls() == [], "net ran")


@case(files={"prog/pelmar.ini": "[Default]\n" + SHARE}, hosts={})
def unresolvable_default_server_ends_with_3_after_the_box(app):
    s = app.window()
    app.click(s.control(ACCEPT)["rect"])
    box = app.wait_box()
    path = app.folder / "prog" / "pelmar.ini"
    from e2e.harness import windows_path
    app.expect(box["caption"] == "Fehler", f"caption {box['caption']!r}")
    app.expect(box["text"] == FEHLER_SERVER.format(windows_path(path)), f"text {box['text']!r}")
    app.expect([b["text"] for b in box["buttons"]] == ["OK"], "not one OK button")
    app.press_ok(box)
    app.expect(app.exit_code() == 3, "exit code not 3")
    app.expect(app.net_calls() == [], "net ran")


@case(files={"prog/pelmar.ini": DEFAULTS})
def the_check_box_enables_the_disconnect_button(app):
    s = app.window()
    box = s.control(ENABLE_UNSHARE)
    app.click(s.control(UNSHARE)["rect"])  # disabled: nothing happens
    app.expect(app.still_running(0.3) and app.net_calls() == [], "disabled button worked")
    for ticked in (True, False, True):
        app.click(box["rect"])
        s = app.state()
        app.expect(s.control(UNSHARE)["enabled"] == ticked,
                   f"button enabled {s.control(UNSHARE)['enabled']} with box ticked {ticked}")
    # Space on the focused check box toggles it too.
    app.key("space", point_at=box["rect"])
    app.expect(not app.state().control(UNSHARE)["enabled"], "Space did not untick")
    app.click(box["rect"])
    app.click(app.state().control(UNSHARE)["rect"])
    app.expect(app.exit_code() == 0, "exit code not 0")
    app.expect(app.net_calls() == UNSHARE_BUILTIN, f"net calls {app.net_calls()}")


@case()
def the_disconnect_run_needs_no_fields(app):
    s = app.window()
    app.expect(s.control(USER)["text"] == "" and s.control(PASSWORD)["text"] == "",
               "fields not empty")
    app.click(s.control(ENABLE_UNSHARE)["rect"])
    app.click(s.control(UNSHARE)["rect"])
    app.expect(app.exit_code() == 0, "exit code not 0")
    app.expect(app.net_calls() == UNSHARE_BUILTIN, f"net calls {app.net_calls()}")


@case(files={"prog/pelmar.ini": DEFAULTS})
def info_shows_the_about_box_and_the_version_item_does_nothing(app):
    s = app.window()
    x, y = s["menubar_point"]
    bar = [x, y, x, y]
    app.click(bar)
    app.key("Down", "Down", "Return", point_at=bar)  # the version item
    app.expect(app.still_running(0.5), "pelmar ended")
    s = app.state()
    app.expect(s.box() is None and s["popup_menus"] == 0, "the version item did something")
    app.click(bar)
    app.key("i", point_at=bar)
    box = app.wait_box()
    app.expect(box["caption"] == "About", f"caption {box['caption']!r}")
    lines = box["text"].split("\n")
    app.expect(len(lines) == 3 and lines[2] == f"Version: {VERSION}", f"text {box['text']!r}")
    app.press_ok(box)
    s = app.wait(lambda s: s.box() is None, "the About box to close")
    app.expect(app.still_running(0.3), "pelmar ended after the About box")
    app.click(s.control(CANCEL)["rect"])
    app.expect(app.exit_code() == 0 and app.net_calls() == [], "Beenden did not quit cleanly")


@case(files={"prog/pelmar.ini": DEFAULTS + SHARE})
def leaving_the_password_field_for_beenden_connects(app):
    s = app.window()
    app.click(s.control(PASSWORD)["rect"])
    app.click(s.control(CANCEL)["rect"])
    app.expect(app.exit_code() == 0, "exit code not 0")
    app.expect(app.net_calls() == [MAP_TAUSCH], f"net calls {app.net_calls()}")


@case(files={"prog/pelmar.ini": DEFAULTS + SHARE}, net_codes=[1, 1])
def a_failure_box_during_a_run_starts_no_second_run(app):
    failure_box_run(app)


# The same run with a log that cannot be written (LOCALAPPDATA names a missing folder): the
# same box, exit code, net calls and lines; nothing about the log.
@case(files={"prog/pelmar.ini": DEFAULTS + SHARE}, net_codes=[1, 1], log=False,
      env={"LOCALAPPDATA": "{case}\\gone"})
def a_log_that_cannot_be_written_changes_nothing_in_the_window(app):
    failure_box_run(app)
    app.expect(not (app.folder / "gone").exists(), "the missing folder was made")


FAILURE_BOX_LINES = [
    "Filename is: {ini}", "load settings from file: {ini}", "Verwende domain: SCHULE",
    "Verwende Benutzername von Eingabefeld, Username: klasse7a", "Share MapDevice",
    "net use t: \\\\srv01\\tausch /PERSISTENT:NO",
    "Freigabe: tausch am Server: srv01 nicht verbunden, evtl. Benutzer oder Passwort falsch!"]


def failure_box_run(app):
    s = app.window()
    app.click(s.control(PASSWORD)["rect"])
    app.key("Return", point_at=s.control(PASSWORD)["rect"])
    box = app.wait_box()
    app.expect(box["caption"] == "Fehler" and box["text"].startswith("Freigabe: tausch am"),
               f"box {box}")
    app.press_ok(box)
    app.expect(app.exit_code() == 0, "exit code not 0")
    calls = app.net_calls()
    app.expect(len(calls) == 2 and calls[0] == MAP_TAUSCH, f"net calls {calls}")
    from e2e.harness import windows_path
    ini = windows_path(app.folder / "prog" / "pelmar.ini")
    expected = [line.format(ini=ini) for line in FAILURE_BOX_LINES]
    app.expect(app.stderr_lines() == expected, f"stderr {app.stderr_lines()}")


@case(files={"prog/pelmar.ini": DEFAULTS + SHARE})
def closing_with_the_focus_in_the_password_field_quits(app):
    s = app.window()
    app.click(s.control(PASSWORD)["rect"])
    app.key("alt+F4", point_at=s.control(PASSWORD)["rect"])
    app.expect(app.exit_code() == 0, "exit code not 0")
    app.expect(app.net_calls() == [], f"net ran: {app.net_calls()}")


@case(files={"prog/pelmar.ini": "[Default]\nUser = klasse7a\n"})
def tab_moves_through_the_controls_in_order(app):
    # Without a password, leaving the password field starts nothing.
    s = app.window()
    app.click(s.control(USER)["rect"])
    order = []
    for _ in range(5):
        app.key("Tab", point_at=s.control(USER)["rect"])
        order.append(app.state()["focus_id"])
    app.expect(order == [PASSWORD, ACCEPT, CANCEL, ENABLE_UNSHARE, USER], f"focus order {order}")
    app.expect(app.net_calls() == [] and app.still_running(0.1), "something ran")


def png_info(path):
    data = pathlib.Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failed("not a PNG file")
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    chunks, pos = [], 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise Failed(f"bad CRC in chunk {kind}")
        chunks.append(kind.decode())
        pos += 12 + length
    return width, height, depth, colour, chunks


@case(files={"prog/pelmar.ini": DEFAULTS})
def the_logo_file_is_a_fresh_png_without_alpha(app):
    s = app.window()
    logo = app.folder / "temp" / ".pelmar_logo.png"
    app.expect(logo.exists(), "no logo file in TEMP")
    if logo.exists():
        width, height, depth, colour, chunks = png_info(logo)
        app.expect((width, height, depth, colour) == (350, 83, 8, 2),
                   f"logo {width} x {height}, depth {depth}, colour type {colour}")
        app.expect("tIME" not in chunks and "tEXt" not in chunks, f"chunks {chunks}")
    check_logo_centred(app, s)
    app.click(s.control(CANCEL)["rect"])
    app.expect(app.exit_code() == 0, "exit code not 0")


def check_logo_centred(app, s):
    """The logo area on screen holds the picture at ((w - 350) / 2, (h - 83) / 2)."""
    area = s.control(LOGO)["rect"]
    w, h = area[2] - area[0], area[3] - area[1]
    shot = app.folder / "shot.rgb"
    subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{area[0]}+{area[1]}",
                    "-depth", "8", f"rgb:{shot}"], env=app.h.env, check=True)
    pixels = shot.read_bytes()
    blue = [(i // 3) % w for i in range(0, len(pixels), 3)
            if abs(pixels[i] - 43) < 40 and abs(pixels[i + 1] - 128) < 40
            and pixels[i + 2] > 170]
    rows = [(i // 3) // w for i in range(0, len(pixels), 3)
            if abs(pixels[i] - 43) < 40 and abs(pixels[i + 1] - 128) < 40
            and pixels[i + 2] > 170]
    if not blue:
        app.expect(False, "no blue pixel in the logo area")
        return
    # The wordmark's blue letters, measured in the source picture, shifted by the offset.
    x0, y0 = int((w - 350) / 2), int((h - 83) / 2)  # truncated toward zero
    left, right, top = min(blue), max(blue), min(rows)
    expected = app.h.logo_letters
    app.expect((left - x0, right - x0, top - y0) == expected,
               f"blue letters at {(left - x0, right - x0, top - y0)} relative to the "
               f"centred picture, expected {expected}")


@case(files={"prog/pelmar.ini": DEFAULTS}, env={"TEMP": None}, cwd="other")
def without_temp_the_logo_goes_to_the_current_folder(app):
    s = app.window()
    app.expect((app.folder / "other" / ".pelmar_logo.png").exists(),
               "no logo file in the current folder")
    app.click(s.control(CANCEL)["rect"])
    app.expect(app.exit_code() == 0, "exit code not 0")


@case(files={"prog/pelmar.ini": DEFAULTS}, env={"TEMP": "{case}\\gone"})
def a_missing_temp_folder_ends_with_1_at_the_first_paint(app):
    code = app.exit_code()
    app.expect(code == 1, f"exit code {code}, not 1")
    lines = app.stderr_lines()
    app.expect(len(lines) == 2 and lines[1].startswith("open ") and
               "\\gone\\.pelmar_logo.png: " in lines[1], f"stderr {lines}")


@case(files={"prog/pelmar.ini": DEFAULTS, "temp/.pelmar_logo.png": None})
def a_folder_in_place_of_the_logo_file_ends_with_1_and_leaves_nothing_behind(app):
    code = app.exit_code()
    app.expect(code == 1, f"exit code {code}, not 1")
    lines = app.stderr_lines()
    app.expect(len(lines) == 2 and lines[1].startswith("open ") and
               re.search(r"\\temp\\\.pelmar_logo\.png: Access (is )?denied\.$", lines[1]),
               f"stderr {lines}")
    left = sorted(p.name for p in (app.folder / "temp").iterdir())
    app.expect(left == [".pelmar_logo.png"], f"the temporary folder holds {left}")


# The two windows share one log, their runs interleaved: the end-to-end row "two runs at once"
# checks such a log.
@case(files={"prog/pelmar.ini": DEFAULTS}, log=False)
def two_windows_of_one_user_repainted_300_times_each_both_stay(app):
    # A pupil who double-clicks twice: two windows with the same TEMP, painting at once.
    app.window()
    alone = app.stderr_lines()
    other = App(app.h, app.case, beside=app).start()
    try:
        app.wait(lambda s: s["windows"] == 2, "the second window")
        report = app.folder / "repaint.json"
        code = app.drive("repaint", "300", output=report, timeout=900)
        text = report.read_text("utf-8", "replace").strip()
        app.expect(code == 0 and '"unpainted": 0}' in text, f"repainting: exit {code}, {text}")
        for name, a in (("first", app), ("second", other)):
            app.expect(a.proc.poll() is None, f"the {name} window ended (code {a.proc.poll()})")
            lines = a.stderr_lines()
            app.expect(lines == alone and not any(l.startswith("open ") for l in lines),
                       f"the {name} window wrote {lines}, a window alone {alone}")
        logo = app.folder / "temp" / ".pelmar_logo.png"
        width, height, depth, colour, _ = png_info(logo)
        app.expect((width, height, depth, colour) == (350, 83, 8, 2),
                   f"logo {width} x {height}, depth {depth}, colour type {colour}")
        left = sorted(p.name for p in (app.folder / "temp").iterdir())
        app.expect(left == [".pelmar_logo.png"], f"the temporary folder holds {left}")
        check_logo_centred(app, app.state())  # the last paint drew the picture
    finally:
        other.stop()


@case(files={"prog/pelmar.ini": DEFAULTS})
def repainting_500_times_keeps_memory_flat(app):
    s = app.window()
    w, h = s["rect"][2] - s["rect"][0], s["rect"][3] - s["rect"][1]
    pid = app.h.own_processes("pelmar.exe")
    if not pid:
        raise Failed("no pelmar process found")
    rss = lambda: int([l for l in open(f"/proc/{pid[0]}/status") if l.startswith("VmRSS")][0]
                      .split()[1])
    app.drive("resize", w, h, 100)  # warm up caches
    before = rss()
    app.drive("resize", w, h, 500, timeout=300)
    after = rss()
    app.expect(after - before < 5000, f"resident memory grew by {after - before} KB over 500 "
                                      f"repaints (a leaked logo bitmap costs about 115 KB)")
    app.expect(app.still_running(0.1), "pelmar ended while repainting")
    app.click(app.state().control(CANCEL)["rect"])
    app.expect(app.exit_code() == 0, "exit code not 0")


CASES = [(fn.__name__.replace("_", " "), fn) for fn in [
    fields_filled_from_the_settings_with_the_password_masked,
    return_in_the_password_field_connects,
    return_in_the_user_field_does_nothing,
    verbinden_without_user_name_shows_the_ok_box,
    unresolvable_default_server_ends_with_3_after_the_box,
    the_check_box_enables_the_disconnect_button,
    the_disconnect_run_needs_no_fields,
    info_shows_the_about_box_and_the_version_item_does_nothing,
    leaving_the_password_field_for_beenden_connects,
    a_failure_box_during_a_run_starts_no_second_run,
    a_log_that_cannot_be_written_changes_nothing_in_the_window,
    closing_with_the_focus_in_the_password_field_quits,
    tab_moves_through_the_controls_in_order,
    the_logo_file_is_a_fresh_png_without_alpha,
    without_temp_the_logo_goes_to_the_current_folder,
    a_missing_temp_folder_ends_with_1_at_the_first_paint,
    a_folder_in_place_of_the_logo_file_ends_with_1_and_leaves_nothing_behind,
    two_windows_of_one_user_repainted_300_times_each_both_stay,
    repainting_500_times_keeps_memory_flat,
]]
