"""pelmar-check's cases: settings files, each with the findings it must give (line and code,
and a piece of the text where it matters), the sections' actions and the exit code. The
native runner checks them all; the end-to-end tests run `pelmar.exe -verbinden` on each file
and require the report's simulated run (its net use lines and exit code) to be the real one
(tests/e2e/check_property.py)."""
import dataclasses

DEFAULTS = "[Default]\nUser = klasse7a\nPassword = geheim\nDomain = LERNNETZ\n"


@dataclasses.dataclass
class CheckCase:
    name: str
    ini: object  # text (written as UTF-8) or bytes
    code: int
    findings: list = dataclasses.field(default_factory=list)  # (line, code[, piece of text])
    actions: list = dataclasses.field(default_factory=list)  # (section, action) in file order
    encoding: str = "UTF-8"
    line_ends: str = "LF"
    hosts: dict = dataclasses.field(default_factory=lambda: {
        f"srv0{i}": [f"127.0.1.{i}"] for i in range(1, 5)})
    netz: bool = False
    flags: list = dataclasses.field(default_factory=list)
    secrets: list = dataclasses.field(default_factory=lambda: ["geheim"])
    text: list = dataclasses.field(default_factory=list)  # pieces the text report must hold
    # False where pelmar.exe's output shows a password by design (it equals the user name), so
    # that the end-to-end run's password check cannot hold.
    property: bool = True


def lines(*items):
    return "\n".join(items) + "\n"


# A school's file as it grows: a backquoted password with "#" in it, Linux twins, several
# servers, a home drive.
REALISTIC = lines(
    "; Anmeldung Klasse 7a – gepflegt vom Netzwerkteam",
    "[Default]",
    "User = klasse7a",
    "Password = `Pausen#hof;7`",
    "Domain = LERNNETZ",
    "",
    "[Tausch]",
    "laufwerk = t:",
    "freigabe = tausch",
    "server = srv02",
    "",
    "[Tausch-linux]",
    "target = /mnt/tausch",
    "share = tausch",
    "",
    "[Programme]",
    "laufwerk = p:",
    "freigabe = programme",
    "server = srv03",
    "",
    "[Home]",
    "laufwerk = h:",
    "freigabe = home",
    "",
    "[Home-linux]",
    "target = /home/klasse7a",
    "share = home")

MANY_SECTIONS = DEFAULTS + "".join(
    f"[Raum{i}]\nlaufwerk = {chr(ord('k') + i)}:\nfreigabe = raum{i}\nbemerkung = alt\n"
    for i in range(8))

CASES = [
    # --- clean files ----------------------------------------------------------------------
    CheckCase("a realistic file: backquoted password, Linux twins, several servers", REALISTIC,
              code=0, secrets=["Pausen#hof;7", "Pausen"],
              actions=[("Default", "skip-defaults"), ("Tausch", "connect"),
                       ("Tausch-linux", "skip-linux"), ("Programme", "connect"),
                       ("Home", "connect"), ("Home-linux", "skip-linux")]),
    CheckCase("no share section: the built-in shares are a Hinweis", DEFAULTS, code=0,
              findings=[(0, "PC030", "keinen Laufwerksabschnitt")],
              actions=[("Default", "skip-defaults")]),
    CheckCase("saved in the ANSI code page",
              ("[Default]\nUser = Jürgen\nPassword = grün\n[T]\nlaufwerk = t:\nfreigabe = tausch\n")
              .encode("cp1252"), code=0, encoding="ANSI-Codepage 1252 in Zeilen 2, 3",
              actions=[("Default", "skip-defaults"), ("T", "connect")], secrets=["grün"]),
    CheckCase("byte-order mark and CR LF",
              b"\xef\xbb\xbf" + (DEFAULTS + "[T]\nlaufwerk = t:\nfreigabe = tausch\n")
              .replace("\n", "\r\n").encode(), code=0, encoding="UTF-8 mit BOM",
              line_ends="CR LF", actions=[("Default", "skip-defaults"), ("T", "connect")]),
    CheckCase("-netz: every server resolves",
              DEFAULTS + "[T]\nlaufwerk = t:\nfreigabe = tausch\nserver = srv03\n", code=0,
              netz=True, actions=[("Default", "skip-defaults"), ("T", "connect")]),

    # --- the traps that empty a logon -------------------------------------------------------
    CheckCase("a misspelled password key in [Default]: -verbinden connects nothing",
              lines("[Default]", "User = klasse7a", "Kenwort = Sonne2024", "[Home]",
                    "laufwerk = h:", "freigabe = home", "[Tausch]", "laufwerk = t:",
                    "freigabe = tausch"),
              code=3, secrets=["Sonne2024"],
              findings=[(3, "PC001", "gemeint ist wohl „Kennwort“"), (3, "PC013", "„Kenwort“")],
              text=["verbindet nichts (Kennwort fehlt!)",
                    "Abschnitte (Anmeldefenster, mit eingetippten Anmeldedaten)"],
              actions=[("Default", "skip-defaults"), ("Home", "connect"), ("Tausch", "connect")]),
    CheckCase("a backquoted password that closes 13 lines later takes sections with it",
              lines("[Default]", "User = klasse7a", "Password = `Pausenhof#7", "Domain = LERNNETZ",
                    "[Tausch]", "laufwerk = t:", "freigabe = tausch", "[Programme]",
                    "laufwerk = p:", "freigabe = programme", "server = srv02", "; alt",
                    "; alt", "; alt", "notiz = `alt`", "[Home]", "laufwerk = h:",
                    "freigabe = home"),
              code=3, secrets=["Pausenhof#7", "Pausenhof"],
              findings=[(3, "PC005", "Abschnittsköpfe in den Zeilen 5 und 8"),
                        (3, "PC005", "Schlüsselzeilen in den Zeilen 4, 6, 7, 9, 10, 11 und 15"),
                        (3, "PC005", "erst in Zeile 15 schließt")],
              actions=[("Default", "skip-defaults"), ("Home", "connect")]),
    CheckCase("a reference as a share section's server stops the run there",
              DEFAULTS + lines("fileserver = srv02", "[Tausch]", "laufwerk = t:",
                               "freigabe = tausch", "[Daten]", "laufwerk = d:",
                               "freigabe = daten", "server = %(fileserver)s", "[Home]",
                               "laufwerk = h:", "freigabe = home"),
              code=3,
              findings=[(12, "PC004", "nie aufgelöst"),
                        (12, "PC003", "Nicht erreicht: [Home]")],
              actions=[("Default", "skip-defaults"), ("Tausch", "connect"),
                       ("Daten", "stopped"), ("Home", "not-reached")]),
    CheckCase("-netz: a server that does not resolve stops the run",
              DEFAULTS + "[T]\nlaufwerk = t:\nfreigabe = tausch\nserver = weg\n"
              "[U]\nlaufwerk = u:\nfreigabe = u\n", code=4, netz=True,
              findings=[(8, "PC003", "„weg“ ist nicht auflösbar")],
              text=["weg: nicht auflösbar"],
              actions=[("Default", "skip-defaults"), ("T", "stopped"), ("U", "not-reached")]),
    CheckCase("a drive whose \\ takes in the password line",
              DEFAULTS + lines("[Lehrer]", "freigabe = lehrer", "laufwerk = K:\\",
                               "passwort = Kreide2024", "[Tausch]", "laufwerk = t:",
                               "freigabe = tausch"),
              code=3, secrets=["Kreide2024", "geheim"],
              findings=[(7, "PC006", "Kennwortzeile 8")],
              actions=[("Default", "skip-defaults"), ("Lehrer", "refused"),
                       ("Tausch", "connect")]),
    CheckCase("a section copied twice and a key written twice",
              DEFAULTS + lines("[Tausch]", "laufwerk = t:", "freigabe = tausch",
                               "laufwerk = u:", "[Home]", "laufwerk = h:", "freigabe = home",
                               "[Tausch]", "server = srv02"),
              code=3,
              findings=[(8, "PC012", "2-mal (zuerst in Zeile 6): es gilt der Wert aus Zeile 8"),
                        (12, "PC011", "Zeilen 5 und 12")],
              actions=[("Default", "skip-defaults"), ("Tausch", "connect"), ("Home", "connect")]),
    CheckCase("a password cut at # and a misspelled password key in a share section",
              lines("[Default]", "User = klasse7a", "passwort = Lehrer#Zimmer12",
                    "[Kollegium]", "laufwerk = l:", "freigabe = kollegium", "user = kollege",
                    "Kenwort = Tafel99"),
              code=3, secrets=["Lehrer#Zimmer12", "Zimmer12", "Tafel99"],
              findings=[(3, "PC010", "endet vor „#“"),
                        (8, "PC014", "für den Benutzer „kollege“")],
              actions=[("Default", "skip-defaults"), ("Kollegium", "connect")]),
    # What the secrets hide in: each file's password in another line, never shown.
    CheckCase("a key that the password refers to is not used, nor shown",
              lines("[Default]", "User = Zx9Geheim2", "Password = %(User)s", "[T]",
                    "laufwerk = t:", "freigabe = t"),
              code=3, secrets=["Zx9Geheim2"],
              findings=[(2, "PC007"), (1, "PC001")],
              actions=[("Default", "skip-defaults"), ("T", "connect")]),
    CheckCase("a commented password line taken in by a \\ refuses the drive",
              DEFAULTS + lines("[K]", "laufwerk = K:\\", "; Passwort = Zx9Geheim4a",
                               "freigabe = k"),
              code=3, secrets=["Zx9Geheim4a", "geheim"],
              findings=[(6, "PC006")],
              actions=[("Default", "skip-defaults"), ("K", "refused")]),
    CheckCase("a misspelled password line taken into the default server",
              lines("[Default]", "User = u", "Password = p1p1", "Server = srv01\\",
                    "Paßwort = Zx9Geheim4c", "[T]", "laufwerk = t:", "freigabe = t"),
              code=3, secrets=["Zx9Geheim4c", "p1p1"],
              findings=[(4, "PC006")],
              actions=[("Default", "skip-defaults"), ("T", "connect")]),
    CheckCase("a password written into a key name and a section header",
              lines("[Default]", "User = u", "Passwort Zx9Geheim8=ab", "[Passwort = Zx9Geheim7]",
                    "laufwerk = t:", "freigabe = t"),
              code=3, secrets=["Zx9Geheim8", "Zx9Geheim7"],
              findings=[(3, "PC013"), (1, "PC001")],
              actions=[("Default", "skip-defaults"), ("Passwort = ****", "connect")]),
    CheckCase("a password that is the user name",
              lines("[Default]", "User = klasse7a", "Password = Klasse7A", "[T]", "laufwerk = t:",
                    "freigabe = t", "user = lehrer", "passwort = lehrer"),
              code=3, secrets=[], findings=[(3, "PC029"), (8, "PC029")], property=False,
              actions=[("Default", "skip-defaults"), ("T", "connect")]),
    CheckCase("a share name too long for a net command line",
              DEFAULTS + "[T]\nlaufwerk = t:\nfreigabe = " + "s" * 32800 + "\n", code=3,
              findings=[(5, "PC009", "das Laufwerk wird nicht verbunden")],
              actions=[("Default", "skip-defaults"), ("T", "connect")]),
    CheckCase("a password of * and a server with a port",
              lines("[Default]", "User = u", "Password = *", "[T]", "laufwerk = t:",
                    "freigabe = t", "server = srv02:445", "[U]", "laufwerk = u:",
                    "freigabe = u"),
              code=3, secrets=[],
              findings=[(3, "PC027"), (7, "PC004"), (7, "PC003", "Nicht erreicht: [U]")],
              actions=[("Default", "skip-defaults"), ("T", "stopped"), ("U", "not-reached")]),
    CheckCase("eight findings of one kind are one line of the text report", MANY_SECTIONS,
              code=3, findings=[(4 + 4 * i + 4, "PC015") for i in range(8)],
              text=["PC015 Warnung, 8-mal, Zeilen 8, 12, 16, 20, 24 …"],
              actions=[("Default", "skip-defaults")] + [(f"Raum{i}", "connect")
                                                        for i in range(8)]),
    CheckCase("-akzeptiere leaves the accepted codes out of the exit code", MANY_SECTIONS,
              code=0, flags=["-akzeptiere", "PC015,PC999"],
              findings=[(4 + 4 * i + 4, "PC015") for i in range(8)],
              text=["PC015 Warnung (akzeptiert), 8-mal"],
              actions=[("Default", "skip-defaults")] + [(f"Raum{i}", "connect")
                                                        for i in range(8)]),
    CheckCase("earlier traps, each on its line",
              lines("[Default]", "User = klasse7a", "Password = geheim", "Domain = LERNNETZ",
                    "Notiz = %(nirgends)s", "USER = x",
                    "[Daten-Online]", "share = d", "target = d:",
                    "[A]", "laufwerk = t\\", "   :",
                    "freigabe = a", "share = a2",
                    "domain = %(dom)s",
                    "benutzer = max", "laufwek = u:",
                    "password = /geheim",
                    "[default]", "share = p", "target = x",
                    "[B]", "share = b", "target = x:",
                    "[C]", "target = c:"),
              code=3,
              findings=[(5, "PC013"), (5, "PC024", "„%(nirgends)s“"), (6, "PC026", "„USER“"),
                        (7, "PC019"), (11, "PC017", "endet mit „\\“"), (14, "PC016"),
                        (15, "PC018"), (16, "PC015", "„user“"), (17, "PC015", "„laufwerk“"),
                        (18, "PC025"), (19, "PC020"), (19, "PC022"), (22, "PC023"),
                        (25, "PC021"), (25, "PC030")],
              actions=[("Default", "skip-defaults"), ("Daten-Online", "skip-linux"),
                       ("A", "connect"), ("default", "connect"), ("B", "connect"),
                       ("C", "connect")]),

    # --- files that cannot be checked, and hostile ones -------------------------------------
    CheckCase("a file that cannot be read ends with 1, its password line masked",
              "[Default]\nPasswort Sup3rGeheim\n", code=1, secrets=["Sup3rGeheim"]),
    CheckCase("a reference of 10,000 characters in [Default]",
              DEFAULTS + "Server = %(" + "x" * 10000 + ")s\n[T]\nlaufwerk = t:\nfreigabe = t\n",
              code=3, findings=[(5, "PC002"), (5, "PC024")],
              actions=[("Default", "not-reached"), ("T", "not-reached")]),
    CheckCase("terminal control sequences in a section name are escaped",
              DEFAULTS + "[Alt \x1b[1A \x1b[2K \x1b[8m]\nlaufwerk = t:\nfreigabe = t\n", code=0,
              text=["[Alt \\u001b[1A \\u001b[2K \\u001b[8m]"],
              actions=[("Default", "skip-defaults"), ("Alt \x1b[1A \x1b[2K \x1b[8m", "connect")]),
]
