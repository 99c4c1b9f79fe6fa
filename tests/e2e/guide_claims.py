"""The admin guide's statements as end-to-end cases: each row names the guide's section it
backs (docs/admin-guide.md). When behaviour changes, the row that backs a sentence fails, and
the sentence is fixed with the code. Also: the shipped pelmar.ini.example, as it is and with
each commented-out setting uncommented, against what its comments say."""
import json
import pathlib
import re

from cases import DEFAULTS, SHARE_T, found, map_args, unshare_args
from harness import STAMP, VERSION, Case

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
HOSTS_ALL = {f"srv0{i}": [f"127.0.1.{i}"] for i in range(1, 5)}
DOCS = ROOT / "docs"
EXAMPLE = (ROOT / "docs" / "pelmar.ini.example").read_text(encoding="utf-8")
GUIDE = (ROOT / "docs" / "admin-guide.md").read_text(encoding="utf-8")
CMD = "C:\\windows\\system32\\cmd.exe"
INSTALLED = "C:\\Program Files (x86)\\Pelmar\\pelmar.exe"


def guide_section(title):
    """The text of the guide's section (## or ###) of this title, up to the next heading of
    the same or a higher level."""
    m = re.search(r"^(#+) " + re.escape(title) + r"\n", GUIDE, re.M)
    if not m:
        raise SystemExit(f"the guide has no section {title!r}")
    level = len(m.group(1))
    end = re.compile(r"^#{1,%d} " % level, re.M).search(GUIDE, m.end())
    return GUIDE[m.end():end.start() if end else len(GUIDE)]


def guide_block(title, lang):
    """The first fenced block of this language in the guide's section `title`."""
    return guide_section(title).split(f"```{lang}\n", 1)[1].split("```", 1)[0]


def as_script(block):
    """A batch block of the guide as a file beside pelmar.exe: the installed program's path
    becomes the script's own folder (%~dp0), where the case puts pelmar.exe; CR LF line ends."""
    return block.replace(INSTALLED, "%~dp0pelmar.exe").replace("\n", "\r\n")


def net_has(predicate, what):
    def check(r):
        return [] if predicate([c["argv"][1:] for c in r.net_calls]) else [
            f"net calls {[c['argv'][1:] for c in r.net_calls]}: expected {what}"]
    return check


def claim(section, statement, **case):
    case.setdefault("stderr", None)
    return Case(f"Handbuch „{section}“: {statement}", **case)


CLAIMS = [
    claim("Wo Pelmar die Einstellungsdatei sucht",
          ".pelmar.ini neben pelmar.exe gewinnt gegen pelmar.ini im Profil",
          args=["-verbinden", "-trennen"], code=4,
          files={"prog/.pelmar.ini": DEFAULTS, "profile/pelmar.ini": DEFAULTS},
          stderr=[found("prog", ".pelmar.ini"), "Es ist nur eine Option erlaubt!"]),
    claim("Wo Pelmar die Einstellungsdatei sucht",
          "nur mit dem Namen aufgerufen, sucht Pelmar im aktuellen Ordner",
          args=["-verbinden", "-trennen"], code=4, start="bare", cwd="other",
          files={"other/pelmar.ini": DEFAULTS, "prog/pelmar.ini": DEFAULTS},
          stderr=[found("other"), "Es ist nur eine Option erlaubt!"]),
    claim("Abschnitt [Default]", "USER und PASSWORD werden nicht gelesen", args=["-verbinden"],
          files={"prog/pelmar.ini": "[Default]\nUSER = klasse7a\nPASSWORD = geheim\n" + SHARE_T},
          stderr=[found("prog")], net=[]),
    claim("Abschnitt [Default]", "kleingeschrieben (user, password) werden sie gelesen",
          args=["-verbinden"],
          files={"prog/pelmar.ini": "[Default]\nuser = klasse7a\npassword = geheim\n" + SHARE_T},
          net=[map_args("t:", "\\\\srv01\\tausch", "SCHULE\\klasse7a", "geheim")]),
    claim("Abschnitt [Default]", "[DEFAULT] liefert keine Anmeldedaten", args=["-verbinden"],
          files={"prog/pelmar.ini": "[DEFAULT]\nUser = klasse7a\nPassword = geheim\n" + SHARE_T},
          net=[]),
    claim("Abschnitt [Default]", "die Domäne nur als „Domain“ in [Default]", args=["-verbinden"],
          files={"prog/pelmar.ini": DEFAULTS + "domain = LERNNETZ\n" + SHARE_T},
          net=[map_args("t:", "\\\\srv01\\tausch", "SCHULE\\klasse7a", "geheim")]),
    claim("Abschnitt [Default]",
          "Laufwerke ohne eigenen Server gehen an srv01, nicht an den Vorgabeserver",
          args=["-verbinden"], hosts=HOSTS_ALL,
          files={"prog/pelmar.ini": DEFAULTS + "Server = srv02\n[T]\nlaufwerk = t:\n"
                                    "freigabe = tausch\n"},
          net=[map_args("t:", "\\\\srv01\\tausch", "SCHULE\\klasse7a", "geheim")]),
    claim("Laufwerksabschnitte", "share = erste, freigabe = zweite, share = dritte ergibt zweite",
          args=["-verbinden"],
          files={"prog/pelmar.ini": DEFAULTS + "[T]\nlaufwerk = t:\nshare = erste\n"
                                    "freigabe = zweite\nshare = dritte\n"},
          net=[map_args("t:", "\\\\srv01\\zweite", "SCHULE\\klasse7a", "geheim")]),
    claim("Laufwerksabschnitte", "benutzer und kennwort sind dort keine Schlüssel",
          args=["-verbinden"],
          files={"prog/pelmar.ini": DEFAULTS + SHARE_T + "benutzer = lehrer\nkennwort = anders\n"},
          net=[map_args("t:", "\\\\srv01\\tausch", "SCHULE\\klasse7a", "geheim")]),
    claim("Laufwerksabschnitte", "[default] mit Anmeldedaten wird auch als Laufwerk gelesen",
          args=["-verbinden"],
          files={"prog/pelmar.ini": "[default]\nUser = klasse7a\nPassword = geheim\n"},
          check=net_has(lambda calls: calls[:1] == [map_args("::", "\\\\srv01\\", "SCHULE\\klasse7a",
                                                             "geheim")],
                        "net use :: \\\\srv01\\ first")),
    claim("Laufwerksabschnitte", "[Daten-Berlin] ist ein Linux-Abschnitt", args=["-verbinden"],
          files={"prog/pelmar.ini": DEFAULTS + SHARE_T + "[Daten-Berlin]\nlaufwerk = d:\n"
                                    "freigabe = daten\n"},
          net=[map_args("t:", "\\\\srv01\\tausch", "SCHULE\\klasse7a", "geheim")]),
    claim("Laufwerksabschnitte",
          "ist srv01 nicht auflösbar, wird ein Laufwerk ohne eigenen Server ohne Meldung übergangen",
          args=["-verbinden"], hosts={"srv02": ["127.0.1.2"]},
          files={"prog/pelmar.ini": DEFAULTS + "Server = srv02\n[T]\nlaufwerk = t:\n"
                                    "freigabe = tausch\n"},
          code=0, net=[],
          check=lambda r: [] if not any("verfügbar" in l or "nicht verbunden" in l
                                        for l in r.lines) else [f"a message: {r.lines}"]),
    claim("Laufwerksabschnitte",
          "eingebaute Freigaben ohne Laufwerks-Abschnitt: Domäne SCHULE trotz [Default]-Domain",
          args=["-verbinden"], files={"prog/pelmar.ini": DEFAULTS + "Domain = LERNNETZ\n"},
          check=net_has(lambda calls: calls[:1] == [map_args("p:", "\\\\srv01\\pgm",
                                                             "SCHULE\\klasse7a", "geheim")],
                        "p: with SCHULE")),
    claim("Laufwerksabschnitte", "eingebaute Freigaben: der Vorgabeserver zählt nicht",
          args=["-verbinden"], hosts=HOSTS_ALL,
          files={"prog/pelmar.ini": DEFAULTS + "Server = srv02\n"},
          check=net_has(lambda calls: calls and all("\\\\srv01\\" in c[2] for c in calls),
                        "every built-in share on srv01")),
    claim("Schreibweise der Werte", "ein Kommentar in einer mit „\\“ angehängten Zeile geht an net",
          args=["-verbinden"],
          files={"prog/pelmar.ini": DEFAULTS + "[T]\nlaufwerk = t:\nfreigabe = tau\\\n"
                                    "sch ; kommentar\n"},
          net=[map_args("t:", "\\\\srv01\\tausch ; kommentar", "SCHULE\\klasse7a", "geheim")]),
    claim("Schreibweise der Werte", "doppelte Anführungszeichen schützen „#“ nicht",
          args=["-verbinden"],
          files={"prog/pelmar.ini": "[Default]\nUser = klasse7a\nPassword = \"ge#heim\"\n" + SHARE_T},
          net=[map_args("t:", "\\\\srv01\\tausch", "SCHULE\\klasse7a", "\"ge")]),
    claim("Schreibweise der Werte", "mehrzeilige Werte in Backticks behalten ihre Zeilenumbrüche",
          args=["-verbinden"],
          files={"prog/pelmar.ini": "[Default]\nUser = klasse7a\nPassword = `zeile1\nzeile2`\n"
                                    + SHARE_T},
          net=[map_args("t:", "\\\\srv01\\tausch", "SCHULE\\klasse7a", "zeile1\nzeile2")]),
    claim("Fehler in der Datei",
          "ein Backtick, der erst in einer späteren Zeile schließt, ist kein Fehler",
          args=["-verbinden"], code=0, secrets=["geheim"],
          files={"prog/pelmar.ini": "[Default]\nUser = klasse7a\nPassword = `geheim\n"
                                    "[T]\nlaufwerk = t:\nfreigabe = `tausch`\n"},
          check=net_has(lambda calls: calls and calls[0][1:3] == ["p:", "\\\\srv01\\pgm"]
                        and calls[0][-1] == "geheim\n[T]\nlaufwerk = t:\nfreigabe = `tausch",
                        "the built-in shares with everything up to the backtick as password")),
    claim("Fehler in der Datei", "eine Zeile mit falsch geschriebenem Kennwort-Schlüssel erscheint "
          "als ****", args=["-verbinden"], code=1,
          files={"prog/pelmar.ini": "[Default]\nKenwort geheim1\n"},
          stderr=[found("prog"), "key-value delimiter not found: ****", ""]),
    *[claim("Aufruf und Exit-Codes", f"„pelmar {arg}“ ist keine Option: Fenster und Exit-Code 0",
            args=[arg, "-verbinden"], env={"DISPLAY": None}, code=0,
            files={"prog/pelmar.ini": DEFAULTS + SHARE_T}, stderr=[found("prog")], net=[])
      for arg in ("/verbinden", "verbinden", "/?")],
    claim("Aufruf und Exit-Codes", "Vorgabeserver nicht auflösbar: -verbinden endet mit 0",
          args=["-verbinden"], files={"prog/pelmar.ini": DEFAULTS + "Server = weg\n" + SHARE_T},
          code=0, stderr=[found("prog"), "Server weg nicht verfügbar!"], net=[]),
    claim("Aufruf und Exit-Codes", "Exit-Code 3 beendet den Lauf; frühere Laufwerke bleiben",
          args=["-verbinden"], code=3,
          files={"prog/pelmar.ini": DEFAULTS + "[A]\nshare = a\ntarget = a:\n"
                                    "[B]\nshare = b\ntarget = b:\nserver = weg\n"
                                    "[C]\nshare = c\ntarget = c:\n"},
          net=[map_args("a:", "\\\\srv01\\a", "SCHULE\\klasse7a", "geheim")]),
    claim("Stolperfallen", "-trennen ergänzt keinen Doppelpunkt", args=["-trennen"],
          files={"prog/pelmar.ini": DEFAULTS + "[X]\nshare = x\ntarget = x\nserver = srv01\n"},
          net=[unshare_args("x")]),
    claim("Stolperfallen", "ein fehlgeschlagenes net use wird ohne Anmeldedaten wiederholt",
          args=["-verbinden"], net_codes=[2, 0], files={"prog/pelmar.ini": DEFAULTS + SHARE_T},
          net=[map_args("t:", "\\\\srv01\\tausch", "SCHULE\\klasse7a", "geheim"),
               ["use", "t:", "\\\\srv01\\tausch", "/PERSISTENT:NO"]]),
    claim("Stolperfallen", "eingebaute Freigaben: kein Hinweis bei Fehlschlag, bis zu drei Versuche",
          args=["-verbinden"], net_codes=[1] * 18, files={"prog/pelmar.ini": DEFAULTS},
          check=lambda r: ([] if len(r.net_calls) == 18 else [f"{len(r.net_calls)} net calls"])
          + ([] if not any("nicht verbunden" in l for l in r.lines) else ["a failure line"])),
    claim("Stolperfallen", "ein belegtes Laufwerk eines Laufwerksabschnitts meldet Pelmar nicht",
          args=["-verbinden"], drives_in_use=["t"], files={"prog/pelmar.ini": DEFAULTS + SHARE_T},
          net=[map_args("t:", "\\\\srv01\\tausch", "SCHULE\\klasse7a", "geheim")],
          check=lambda r: [] if not any("Benutzung" in l for l in r.lines) else [str(r.lines)]),
    claim("Fehlersuche", "„nicht verbunden“ auch, wenn kein net.exe gefunden wird",
          args=["-verbinden"], env={"PATH": "C:\\nowhere"},
          files={"prog/pelmar.ini": DEFAULTS + SHARE_T}, net=[],
          check=lambda r: [] if any(l.startswith("net nicht gefunden") for l in r.lines)
          and any("nicht verbunden" in l for l in r.lines) else [str(r.lines)]),

    # --- the box „Vorgabeserver und Standardserver“ -------------------------------------
    claim("Vorgabeserver und Standardserver",
          "Vorgabeserver nicht auflösbar: auch ein Abschnitt mit eigenem Server wird nicht verbunden",
          args=["-verbinden"], files={"prog/pelmar.ini": DEFAULTS + "Server = weg\n" + SHARE_T},
          code=0, stderr=[found("prog"), "Server weg nicht verfügbar!"], net=[]),
    claim("Vorgabeserver und Standardserver",
          "ohne Server-Schlüssel und srv01 nicht auflösbar: nichts wird verbunden, Exit-Code 0",
          args=["-verbinden"], hosts={"srv02": ["127.0.1.2"]},
          files={"prog/pelmar.ini": DEFAULTS + SHARE_T.replace("srv01", "srv02")},
          code=0, stderr=[found("prog"), "Server srv01 nicht verfügbar!"], net=[]),
    claim("Vorgabeserver und Standardserver", "-trennen prüft den Vorgabeserver nicht",
          args=["-trennen"], hosts={},
          files={"prog/pelmar.ini": DEFAULTS + "Server = weg\n" + SHARE_T},
          net=[unshare_args("t:")]),
    claim("Stolperfallen",
          "server = %(fileserver)s: der Lauf endet dort mit 3, net wird nicht aufgerufen, "
          "spätere Abschnitte nicht verbunden",
          args=["-verbinden"], code=3,
          files={"prog/pelmar.ini": "fileserver = srv01\n" + DEFAULTS + "[A]\nshare = a\n"
                 "target = a:\nserver = srv01\n[B]\nshare = b\ntarget = b:\n"
                 "server = %(fileserver)s\n[C]\nshare = c\ntarget = c:\nserver = srv01\n"},
          net=[map_args("a:", "\\\\srv01\\a", "SCHULE\\klasse7a", "geheim")],
          check=lambda r: [] if r.lines[-1] == "Server %(fileserver)s ist nicht verfügbar!"
          else [f"last line {r.lines[-1]!r}"]),
    # --- comments -----------------------------------------------------------------------
    claim("Schreibweise der Werte",
          "ein Kommentar, der mit „\\“ endet, nimmt sich und die nächste Zeile in den Wert",
          args=["-verbinden"], hosts=HOSTS_ALL,
          files={"prog/pelmar.ini": DEFAULTS + "[T]\nlaufwerk = t:\nfreigabe = tausch ; alt \\\n"
                                    "server = srv02\n"},
          net=[map_args("t:", "\\\\srv01\\tausch ; alt server = srv02", "SCHULE\\klasse7a",
                        "geheim")]),
    claim("Schreibweise der Werte",
          "eine Zeile, die nur Kommentar ist, nimmt die nächste Zeile nicht auf",
          args=["-verbinden"], hosts=HOSTS_ALL,
          files={"prog/pelmar.ini": DEFAULTS + "[T]\nlaufwerk = t:\n; alt \\\nserver = srv02\n"
                                    "freigabe = tausch\n"},
          net=[map_args("t:", "\\\\srv02\\tausch", "SCHULE\\klasse7a", "geheim")]),
    # --- the log lines (the PC log carries the same lines as standard error) ---------------
    claim("Protokollzeilen lesen",
          "das Beispiel: die Zeilen eines Laufs, dessen net use auch ohne Anmeldedaten fehlschlägt",
          args=["-verbinden"], net_codes=[2, 2], files={"prog/pelmar.ini": DEFAULTS + SHARE_T},
          stderr=[re.compile(re.escape(line[20:]).replace(
                      re.escape("C:\\Program Files (x86)\\Pelmar\\pelmar.ini"),
                      r"Z:\\.*\\prog\\pelmar\.ini"))
                  for line in guide_block("Protokollzeilen lesen", "").strip().split("\n")],
          net=[map_args("t:", "\\\\srv01\\tausch", "SCHULE\\klasse7a", "geheim"),
               ["use", "t:", "\\\\srv01\\tausch", "/PERSISTENT:NO"]],
          check=lambda r: [] if all(STAMP.match(l) for l in r.stderr.splitlines())
          else [f"a line without date and time: {r.stderr!r}"]),
    claim("Protokollzeilen lesen", "-version schreibt keine Protokollzeilen",
          args=["-version"], files={"prog/pelmar.ini": DEFAULTS + SHARE_T},
          stdout=f"Version: {VERSION}\n", stderr=[], net=[]),
    # --- security -----------------------------------------------------------------------
    claim("Sicherheit", "-verbinden verbindet mit dem einen Konto aus [Default]",
          args=["-verbinden"],
          files={"prog/pelmar.ini": DEFAULTS + SHARE_T + "[H]\nlaufwerk = h:\nfreigabe = home\n"
                                    "[L]\nlaufwerk = l:\nfreigabe = l\nuser = lehrer\n"},
          net=[map_args("t:", "\\\\srv01\\tausch", "SCHULE\\klasse7a", "geheim"),
               map_args("h:", "\\\\srv01\\klasse7a", "SCHULE\\klasse7a", "geheim"),
               map_args("l:", "\\\\srv01\\l", "SCHULE\\lehrer", "geheim")]),
    claim("Sicherheit", "-trennen trennt einen belegten Buchstaben, gleich womit er verbunden ist",
          args=["-trennen"], drives_in_use=["t", "k"],
          files={"prog/pelmar.ini": DEFAULTS + SHARE_T + "[K]\nlaufwerk = k:\nfreigabe = k\n"},
          net=[unshare_args("t:"), unshare_args("k:")]),
    claim("Zurück zu einer älteren Version", "Pelmar verbindet nie dauerhaft, auch nicht im "
          "zweiten Versuch und bei den eingebauten Freigaben",
          args=["-verbinden"], net_codes=[1, 0], files={"prog/pelmar.ini": DEFAULTS},
          check=lambda r: [] if len(r.net_calls) == 4
          and all(c["argv"][4] == "/PERSISTENT:NO" for c in r.net_calls)
          else [f"net calls {[c['argv'] for c in r.net_calls]}"]),
    # --- pelmar-check -------------------------------------------------------------------
    *[claim("Einstellungsdatei prüfen", f"Exit-Code {code}: {what}", program="pelmar-check.exe",
            args=args, files=files, code=code, stdout=None, hosts=hosts, net=[])
      for code, what, args, files, hosts in [
          (2, "eine falsche Befehlszeile geht vor einer fehlenden Datei",
           ["-bogus", "{case}\\prog\\fehlt.ini"], {}, {"srv01": ["127.0.1.1"]}),
          (1, "eine unlesbare Datei geht vor -netz", ["-netz", "{case}\\prog\\pelmar.ini"],
           {"prog/pelmar.ini": "kaputt\n"}, {}),
          (4, "4 geht vor 3, auch wenn alle Befunde akzeptiert sind",
           ["-netz", "-akzeptiere", "PC003,PC008,PC015", "{case}\\prog\\pelmar.ini"],
           {"prog/pelmar.ini": DEFAULTS + SHARE_T.replace("srv01", "weg") + "foo = x\n"},
           {"srv01": ["127.0.1.1"]}),
          (0, "-akzeptiere wirkt auf 3",
           ["-akzeptiere", "PC015", "{case}\\prog\\pelmar.ini"],
           {"prog/pelmar.ini": DEFAULTS + SHARE_T + "foo = x\n"}, {"srv01": ["127.0.1.1"]}),
          (0, "mit -vergleich ergibt -netz kein 4",
           ["-netz", "-vergleich", "{case}\\prog\\pelmar.ini", "{case}\\prog\\pelmar.ini"],
           {"prog/pelmar.ini": DEFAULTS + SHARE_T.replace("srv01", "weg")}, {"srv01": ["127.0.1.1"]}),
      ]],
    *[claim("Einstellungsdatei prüfen", f"-json bei Exit-Code {code}: ein Objekt mit {keys}",
            program="pelmar-check.exe", args=["-json", *args], files=files, code=code,
            stdout=None, net=[],
            check=lambda r, keys=keys: [] if sorted(json.loads(r.stdout)) == sorted(keys)
            else [f"JSON {r.stdout!r}"])
      for code, args, files, keys in [
          (1, ["{case}\\prog\\pelmar.ini"], {"prog/pelmar.ini": "kaputt\n"},
           ["file", "candidates", "error", "exitCode"]),
          (2, ["-bogus"], {}, ["error", "exitCode"]),
      ]],
    *[claim("Stolperfallen", f"pelmar-check meldet {code}: {what}", program="pelmar-check.exe",
            args=["-json", *flags, "{case}\\prog\\pelmar.ini"], files={"prog/pelmar.ini": ini},
            code=4 if flags else 3, stdout=None, net=[], hosts=hosts,
            check=lambda r, code=code: [] if code in [f["code"] for f in
                                                     json.loads(r.stdout)["findings"]]
            else [f"findings {r.stdout!r}"])
      for code, what, flags, ini, hosts in [
          ("PC002", "mit -netz: Vorgabeserver nicht auflösbar", ["-netz"],
           DEFAULTS + "Server = weg\n" + SHARE_T, {"srv01": ["127.0.1.1"]}),
          ("PC005", "Backtick, der zu spät schließt", [],
           "[Default]\nUser = klasse7a\nPassword = `geheim\n[T]\nlaufwerk = t:\nfreigabe = `t`\n",
           {"srv01": ["127.0.1.1"]}),
          ("PC003", "Verweis in einem Laufwerksabschnitt", [],
           "fileserver = srv01\n" + DEFAULTS + "[B]\nshare = b\ntarget = b:\n"
           "server = %(fileserver)s\n", {"srv01": ["127.0.1.1"]}),
      ]],
]


# The guide's batch examples, copied as an admin copies them and run by Wine's cmd.exe (Wine's
# findstr returns 0 without a match, so the examples use find and exit codes). Pelmar's lines
# are read from the script's own file; the PC log carries the same lines.
def logon_script(name, ini, last, hosts=None):
    def check(r):
        out = r.folder / "temp" / "pelmar-anmeldung.txt"
        lines = out.read_bytes().decode("utf-8", "replace").splitlines() if out.exists() else []
        notes = [l.strip() for l in lines if not STAMP.match(l) and l.strip()]
        expected = [last] if last else []
        return [] if notes == expected else [f"the script's notes {notes}, expected {expected}; "
                                             f"file {lines}"]
    return claim("Anmeldeskript", name, program=CMD, args=["/c", "{case}\\prog\\anmeldung.cmd"],
                 files={"prog/pelmar.ini": ini,
                        "prog/anmeldung.cmd": as_script(guide_block("Anmeldeskript", "bat"))},
                 hosts=hosts or {"srv01": ["127.0.1.1"]}, code=None, stdout=None, check=check)


SCRIPT_CASES = [
    logon_script("Exit-Code 0: kein Hinweis", DEFAULTS + SHARE_T, None),
    logon_script("Vorgabeserver nicht verfügbar: „Vorgabeserver pruefen“",
                 DEFAULTS + "Server = weg\n" + SHARE_T, "Vorgabeserver pruefen"),
    logon_script("Exit-Code 3: nur der Hinweis auf den Server des Laufwerksabschnitts",
                 DEFAULTS + SHARE_T.replace("srv01", "weg"),
                 "Server eines Laufwerksabschnitts nicht aufloesbar"),
    logon_script("Exit-Code 1: „Einstellungsdatei nicht lesbar“", "kaputt\n",
                 "Einstellungsdatei nicht lesbar"),
    claim("Von Hand testen", "start /wait, dann echo %errorlevel% zeigt Pelmars Exit-Code",
          program=CMD, args=["/c", "{case}\\prog\\test.cmd"],
          files={"prog/pelmar.ini": DEFAULTS + SHARE_T.replace("srv01", "weg"),
                 "prog/test.cmd": "@echo off\r\n" + as_script(guide_block("Von Hand testen", "bat"))},
          code=None, stdout=None,
          check=lambda r: [] if r.stdout.split() == ["3"] else [f"stdout {r.stdout!r}"]),
]


def guide_log_examples():
    """The example logs of the guide's section "Das Protokoll", each line as a pattern: the
    time stamp checked and stripped; the installation folder, the Windows user, the computer
    and the addresses stand for those of the test."""
    section = GUIDE.split("\n## Das Protokoll\n", 1)[1].split("\n## ", 1)[0]
    examples = []
    for block in re.findall(r"```text\n(.*?)```", section, re.S):
        patterns = []
        for line in block.splitlines():
            m = STAMP.match(line)
            assert m, f"example log line without a time stamp: {line!r}"
            text = re.escape(line[m.end():])
            for old, new in ((re.escape("C:\\Program Files (x86)\\Pelmar\\"), r"Z:\\.*\\prog\\"),
                             (r'Benutzer\ "mmuster"', r'Benutzer\ "[^"]+"'),
                             (r'Computer\ "PC\-R204\-07"', r'Computer\ "[^"]+"'),
                             (re.escape("10.1.0.5"), r"\S+"),
                             (re.escape("2.0.8"), r"[0-9.]+")):
                text = text.replace(old, new)
            patterns.append(re.compile(text))
        examples.append(patterns)
    return examples


def log_shows(patterns, whole):
    """The log's lines (stamps stripped) are the example (`whole`), or hold it in one piece."""
    def check(r):
        lines = [l[20:] for l in r.log.splitlines()]
        n = len(patterns)
        spans = [lines] if whole else [lines[i:i + n] for i in range(len(lines) - n + 1)]
        if any(len(s) == n and all(p.fullmatch(l) for p, l in zip(patterns, s)) for s in spans):
            return []
        return [f"the guide's example log is not what pelmar wrote: {lines}"]
    return check


LOG_EXAMPLES = guide_log_examples()
CLAIMS += [
    claim("Das Protokoll", "das Beispiel eines Laufs mit Wiederholung ohne Anmeldedaten",
          args=["-verbinden"], net_codes=[2, 0], files={"prog/pelmar.ini": DEFAULTS + SHARE_T},
          check=log_shows(LOG_EXAMPLES[0], whole=True)),
    claim("Das Protokoll", "das Beispiel der eingebauten Freigaben", args=["-verbinden"],
          files={"prog/pelmar.ini": DEFAULTS}, check=log_shows(LOG_EXAMPLES[1], whole=False)),
]


def uncommented_settings():
    """The example's commented-out settings ("; key = value"), each uncommented on its own."""
    lines = EXAMPLE.split("\n")
    for i, line in enumerate(lines):
        m = re.fullmatch(r"; ([A-Za-z]+) = (.+)", line)
        if m:
            yield m.group(1), "\n".join(lines[:i] + [line[2:]] + lines[i + 1:])


def uncommented_remarks():
    """The example's remarks (every other comment line with text), each uncommented on its
    own: the file says that Pelmar then cannot read it."""
    lines = EXAMPLE.split("\n")
    for i, line in enumerate(lines):
        if line.startswith(";") and line.strip("; ") and not re.fullmatch(r"; [A-Za-z]+ = .+", line):
            yield i + 1, "\n".join(lines[:i] + [line[1:].lstrip()] + lines[i + 1:])


def example_net(home_user="klasse7a", home_password="geheim#1", home_domain="LERNNETZ"):
    return [map_args("t:", "\\\\srv01\\tausch", "LERNNETZ\\klasse7a", "geheim#1"),
            map_args("h:", f"\\\\srv01\\{home_user}", f"{home_domain}\\{home_user}",
                     home_password)]


# What the example's comments say each commented-out setting does ("user" also changes what
# "share = home" connects).
EXAMPLE_EXPECTED = {
    "user": example_net(home_user="lehrer"),
    "password": example_net(home_password="anderes"),
    "domain": example_net(home_domain="VERWALTUNG"),
}

EXAMPLE_CASES = [
    Case("pelmar.ini.example as shipped connects t: and h: and skips the Linux section",
         args=["-verbinden"], files={"prog/pelmar.ini": EXAMPLE}, net=example_net(),
         check=lambda r: [] if "Linux Section: [Tauschlaufwerk linux]" in r.lines
         else [str(r.lines)]),
    *[Case(f"pelmar.ini.example with „{key}“ uncommented", args=["-verbinden"],
           files={"prog/pelmar.ini": text}, net=EXAMPLE_EXPECTED.get(key, ["(no expectation)"]))
      for key, text in uncommented_settings()],
    *[Case(f"pelmar.ini.example with the remark of line {number} uncommented: exit code 1",
           args=["-verbinden"], files={"prog/pelmar.ini": text}, code=1, net=[],
           stderr=[found("prog"), re.compile(r"(key-value delimiter not found|"
                                             r"error creating new key): .*"), ""])
      for number, text in uncommented_remarks()],
]


# Claims that no end-to-end row can run here. A window claim names the window test that backs it
# (tests/gui/gui_cases.py); the others are checked against the text: the row holds the guide's
# words (and, where the project has them, the installer's), so that the row fails when either
# drifts. Group Policy, icacls, the x86 package and an interactive cmd cannot run under Wine here.
GUI_CASES = (ROOT / "tests" / "gui" / "gui_cases.py").read_text(encoding="utf-8")
WXS = (ROOT / "installer" / "pelmar.wxs").read_text(encoding="utf-8")
INSTALLER = (ROOT / "installer" / "CMakeLists.txt").read_text(encoding="utf-8")


def by_window_test(section, statement, test, words):
    def check():
        problems = [] if words in guide_section(section) else [f"the guide lacks {words!r}"]
        listed = re.search(r"^CASES = \[.*?^\]\]", GUI_CASES, re.M | re.S)
        if not (re.search(rf"^def {test}\(", GUI_CASES, re.M) and listed
                and re.search(rf"^\s+{test},$", listed.group(0), re.M)):
            problems.append(f"no window test {test}")
        return problems
    return (f"Handbuch „{section}“: {statement} (Fenstertest „{test.replace('_', ' ')}“)", check)


def by_text(section, statement, *words, also=()):
    """`also`: (text, words) pairs that must agree with the guide, e.g. the installer's."""
    def check():
        text = guide_section(section)
        problems = [f"the guide lacks {w!r}" for w in words if w not in text]
        problems += [f"{where} lacks {w!r}" for where, source, w in also if w not in source]
        return problems
    return (f"Handbuch „{section}“: {statement} (am Text geprüft)", check)


MSI_X86 = f"pelmar-{VERSION}-x86.msi"
DOWNGRADE = "Eine neuere Version von Pelmar ist bereits installiert."
TEXT_CLAIMS = [
    by_window_test("Das Fenster", "Eingabetaste im gefüllten Kennwortfeld verbindet",
                   "return_in_the_password_field_connects",
                   "| Eingabetaste im Kennwortfeld | verbindet die Laufwerke"),
    by_window_test("Das Fenster", "„Beenden“ aus dem gefüllten Kennwortfeld verbindet zuerst",
                   "leaving_the_password_field_for_beenden_connects",
                   "auf „Beenden“\noder auf das Kontrollkästchen klickt"),
    by_window_test("Das Fenster", "Alt+F4 aus dem gefüllten Kennwortfeld verbindet nicht",
                   "closing_with_the_focus_in_the_password_field_quits",
                   "| Schließfeld (×) in der Titelleiste, Alt+F4 | beendet Pelmar mit Exit-Code 0, "
                   "ohne zu verbinden"),
    by_window_test("Das Fenster", "Vorgabeserver nicht auflösbar: „Fehler“ und Exit-Code 3",
                   "unresolvable_default_server_ends_with_3_after_the_box",
                   "Meldungsfenster „Fehler“ und endet mit\nExit-Code 3"),
    by_window_test("Das Fenster", "„Verbinden“ ohne Benutzername: ein Hinweis, das Fenster bleibt",
                   "verbinden_without_user_name_shows_the_ok_box",
                   "erscheint ein Hinweis, und das Fenster bleibt offen"),
    by_window_test("Das Fenster", "Trennen braucht keine gefüllten Felder",
                   "the_disconnect_run_needs_no_fields", "die Felder dürfen leer sein"),
    by_window_test("Das Fenster", "„Info“ zeigt Autor, Rechte und Version",
                   "info_shows_the_about_box_and_the_version_item_does_nothing",
                   "zeigt Autor, Rechte und Version"),
    by_window_test("Aufruf und Exit-Codes", "Exit-Code 3 auch im Fenster",
                   "unresolvable_default_server_ends_with_3_after_the_box",
                   "Im Fenster auch: der Vorgabeserver ist nicht auflösbar"),
    by_text("Das Fenster", "das Kontrollkästchen und „Info“ aus dem gefüllten Kennwortfeld "
            "verbinden und beenden Pelmar",
            "auf das Kontrollkästchen klickt oder „Info“ wählt, verbindet also zuerst, und Pelmar\nendet"),
    by_text("Von Hand testen", "eine Eingabeaufforderung wartet nicht auf ein Programm mit Fenster",
            "wartet eine Eingabeaufforderung nicht auf ein Programm mit Fenster"),
    by_text("Verteilen per Gruppenrichtlinie", "das x86-Paket ist das ausgelieferte Programm, "
            "das x64-Paket gibt es auch",
            f"`{MSI_X86}` enthält das ausgelieferte 32-Bit-Programm",
            f"`pelmar-{VERSION}-x64.msi` mit dem\n64-Bit-Programm",
            also=[("installer/CMakeLists.txt", INSTALLER, "set(msi_arch x86)"),
                  ("installer/CMakeLists.txt", INSTALLER, "set(msi_arch x64)"),
                  ("installer/CMakeLists.txt", INSTALLER,
                   "pelmar-${PROJECT_VERSION}-${msi_arch}.msi")]),
    by_text("Verteilen per Gruppenrichtlinie", "das MSI den Computern zuweisen",
            "Softwareinstallation →\nNeu → Paket", "als *Zugewiesen* bereitstellen"),
    by_text("Verteilen per Gruppenrichtlinie", "pelmar.ini verteilen", "Windows-Einstellungen →\nDateien"),
    by_text("Verteilen per Gruppenrichtlinie", "wohin das Anmeldeskript gehört",
            "Skripts\n(Anmelden/Abmelden) → Anmelden"),
    by_text("Verteilen per Gruppenrichtlinie", "die Verzögerung der Anmeldeskripts",
            "„Verzögerung für Anmeldeskripts konfigurieren“"),
    by_text("Zurück zu einer älteren Version", "das MSI lehnt ein älteres Paket ab",
            DOWNGRADE, also=[("installer/pelmar.wxs", WXS, f'DowngradeErrorMessage="{DOWNGRADE}"')]),
    # The package installs no pelmar.ini and removes no file it did not install.
    by_text("Zurück zu einer älteren Version", "pelmar.ini bleibt beim Deinstallieren",
            "sie bleibt beim Deinstallieren erhalten",
            also=[("installer/pelmar.wxs without pelmar.ini and RemoveFile",
                   "ok" if 'Name="pelmar.ini"' not in WXS and "RemoveFile " not in WXS else "",
                   "ok")]),
    by_text("Sicherheit", "icacls mit den SIDs der Administratoren und von SYSTEM, mit einer "
            "Gruppe der Lehrkräfte", "*S-1-5-32-544:F", "*S-1-5-18:F", "Lehrkraefte:R"),
]
