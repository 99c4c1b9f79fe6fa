"""The admin guide's statements as end-to-end cases: each row names the guide's section it
backs (docs/admin-guide.md). When behaviour changes, the row that backs a sentence fails, and
the sentence is fixed with the code. Also: the shipped pelmar.ini.example, as it is and with
each commented-out setting uncommented, against what its comments say."""
import pathlib
import re

from cases import DEFAULTS, SHARE_T, found, map_args, unshare_args
from harness import STAMP, Case

HOSTS_ALL = {f"srv0{i}": [f"127.0.1.{i}"] for i in range(1, 5)}
DOCS = pathlib.Path(__file__).resolve().parent.parent.parent / "docs"
EXAMPLE = (DOCS / "pelmar.ini.example").read_text(encoding="utf-8")
GUIDE = (DOCS / "admin-guide.md").read_text(encoding="utf-8")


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
    claim("Laufwerks-Abschnitte", "share = erste, freigabe = zweite, share = dritte ergibt zweite",
          args=["-verbinden"],
          files={"prog/pelmar.ini": DEFAULTS + "[T]\nlaufwerk = t:\nshare = erste\n"
                                    "freigabe = zweite\nshare = dritte\n"},
          net=[map_args("t:", "\\\\srv01\\zweite", "SCHULE\\klasse7a", "geheim")]),
    claim("Laufwerks-Abschnitte", "benutzer und kennwort sind dort keine Schlüssel",
          args=["-verbinden"],
          files={"prog/pelmar.ini": DEFAULTS + SHARE_T + "benutzer = lehrer\nkennwort = anders\n"},
          net=[map_args("t:", "\\\\srv01\\tausch", "SCHULE\\klasse7a", "geheim")]),
    claim("Laufwerks-Abschnitte", "[default] mit Anmeldedaten wird auch als Laufwerk gelesen",
          args=["-verbinden"],
          files={"prog/pelmar.ini": "[default]\nUser = klasse7a\nPassword = geheim\n"},
          check=net_has(lambda calls: calls[:1] == [map_args("::", "\\\\srv01\\", "SCHULE\\klasse7a",
                                                             "geheim")],
                        "net use :: \\\\srv01\\ first")),
    claim("Laufwerks-Abschnitte", "[Daten-Berlin] ist ein Linux-Abschnitt", args=["-verbinden"],
          files={"prog/pelmar.ini": DEFAULTS + SHARE_T + "[Daten-Berlin]\nlaufwerk = d:\n"
                                    "freigabe = daten\n"},
          net=[map_args("t:", "\\\\srv01\\tausch", "SCHULE\\klasse7a", "geheim")]),
    claim("Laufwerks-Abschnitte",
          "ist srv01 nicht auflösbar, wird ein Laufwerk ohne eigenen Server ohne Meldung übergangen",
          args=["-verbinden"], hosts={"srv02": ["127.0.1.2"]},
          files={"prog/pelmar.ini": DEFAULTS + "Server = srv02\n[T]\nlaufwerk = t:\n"
                                    "freigabe = tausch\n"},
          code=0, net=[],
          check=lambda r: [] if not any("verfügbar" in l or "nicht verbunden" in l
                                        for l in r.lines) else [f"a message: {r.lines}"]),
    claim("Laufwerks-Abschnitte",
          "eingebaute Freigaben ohne Laufwerks-Abschnitt: Domäne SCHULE trotz [Default]-Domain",
          args=["-verbinden"], files={"prog/pelmar.ini": DEFAULTS + "Domain = LERNNETZ\n"},
          check=net_has(lambda calls: calls[:1] == [map_args("p:", "\\\\srv01\\pgm",
                                                             "SCHULE\\klasse7a", "geheim")],
                        "p: with SCHULE")),
    claim("Laufwerks-Abschnitte", "eingebaute Freigaben: der Vorgabeserver zählt nicht",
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
    claim("Fehler in der Datei", "ein falsch geschriebener Kennwort-Schlüssel wird zitiert",
          args=["-verbinden"], code=1, files={"prog/pelmar.ini": "[Default]\nKenwort geheim1\n"},
          stderr=[found("prog"), "key-value delimiter not found: Kenwort geheim1", ""]),
    *[claim("Aufruf und Exit-Codes", f"„pelmar {arg}“ ist keine Option: Fenster und Code 0",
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
    claim("Fallen", "-trennen ergänzt keinen Doppelpunkt", args=["-trennen"],
          files={"prog/pelmar.ini": DEFAULTS + "[X]\nshare = x\ntarget = x\nserver = srv01\n"},
          net=[unshare_args("x")]),
    claim("Fallen", "ein fehlgeschlagenes net use wird ohne Anmeldedaten wiederholt",
          args=["-verbinden"], net_codes=[2, 0], files={"prog/pelmar.ini": DEFAULTS + SHARE_T},
          net=[map_args("t:", "\\\\srv01\\tausch", "SCHULE\\klasse7a", "geheim"),
               ["use", "t:", "\\\\srv01\\tausch", "/PERSISTENT:NO"]]),
    claim("Fallen", "eingebaute Freigaben: kein Hinweis bei Fehlschlag, bis zu drei Versuche",
          args=["-verbinden"], net_codes=[1] * 18, files={"prog/pelmar.ini": DEFAULTS},
          check=lambda r: ([] if len(r.net_calls) == 18 else [f"{len(r.net_calls)} net calls"])
          + ([] if not any("nicht verbunden" in l for l in r.lines) else ["a failure line"])),
    claim("Fallen", "ein belegtes Laufwerk eines Laufwerks-Abschnitts meldet Pelmar nicht",
          args=["-verbinden"], drives_in_use=["t"], files={"prog/pelmar.ini": DEFAULTS + SHARE_T},
          net=[map_args("t:", "\\\\srv01\\tausch", "SCHULE\\klasse7a", "geheim")],
          check=lambda r: [] if not any("Benutzung" in l for l in r.lines) else [str(r.lines)]),
    claim("Fehlersuche", "„nicht verbunden“ auch, wenn kein net.exe gefunden wird",
          args=["-verbinden"], env={"PATH": "C:\\nowhere"},
          files={"prog/pelmar.ini": DEFAULTS + SHARE_T}, net=[],
          check=lambda r: [] if any(l.startswith("net nicht gefunden") for l in r.lines)
          and any("nicht verbunden" in l for l in r.lines) else [str(r.lines)]),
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


def example_net(home_user="klasse7a", home_password="geheim#1", home_domain="LERNNETZ"):
    return [map_args("t:", "\\\\srv01\\tausch", "LERNNETZ\\klasse7a", "geheim#1"),
            map_args("h:", f"\\\\srv01\\{home_user}", f"{home_domain}\\{home_user}",
                     home_password)]


# What the example's comments say each commented-out setting does.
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
]
