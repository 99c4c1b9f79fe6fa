"""pelmar-check's cases: small settings files, each with the findings (line and a piece of
their text), the sections' actions and the exit code the check must give. The native runner
checks them all; the end-to-end tests run pelmar.exe -verbinden on each and compare its net
lines with the report's (tests/e2e/cases.py)."""
import dataclasses

DEFAULTS = "[Default]\nUser = klasse7a\nPassword = geheim\nDomain = LERNNETZ\n"


@dataclasses.dataclass
class CheckCase:
    name: str
    ini: object  # text (written as UTF-8) or bytes
    code: int
    findings: list = dataclasses.field(default_factory=list)  # (line, piece of the text)
    actions: list = dataclasses.field(default_factory=list)  # (section, action) in file order
    encoding: str = "UTF-8"
    line_ends: str = "LF"
    hosts: dict = dataclasses.field(default_factory=lambda: {
        f"srv0{i}": [f"127.0.1.{i}"] for i in range(1, 5)})
    netz: bool = False
    secrets: list = dataclasses.field(default_factory=lambda: ["geheim"])


CASES = [
    CheckCase("a clean file", DEFAULTS + "[Tausch]\nlaufwerk = t:\nfreigabe = tausch\n"
              "server = srv02\n[Home]\ntarget = h:\nshare = home\n[Tausch-linux]\nshare = x\n",
              code=0, actions=[("Default", "skip-defaults"), ("Tausch", "connect"),
                               ("Home", "connect"), ("Tausch-linux", "skip-linux")]),
    CheckCase("every trap, one line each",
              "\n".join([
                  "[Default]", "User = klasse7a", "Password = geheim", "Domain = LERNNETZ",
                  "Notiz = %(nirgends)s",                    # 5: a reference to no key
                  "USER = x",                                # 6: never read: case counts
                  "[Daten-Online]", "share = d", "target = d:",  # 7: Linux by accident
                  "[A]", "laufwerk = t\\", "   :",           # 11: takes in line 12
                  "freigabe = a", "share = a2",              # 14: two keys for the share
                  "domain = %(dom)s",                        # 15: not expanded here
                  "benutzer = max", "laufwek = u:",          # 16, 17: unknown keys
                  "password = /geheim",                      # 18: read as a switch
                  "[default]", "share = p", "target = x",    # 19: a drive; not a letter
                  "[B]", "share = b", "target = x:",         # 22: x: once more
                  "[C]", "target = c:"]) + "\n",            # 25: no share: built-in shares
              code=3,
              findings=[(5, "„%(nirgends)s“"), (6, "„USER“"), (7, "[Daten-Online]"),
                        (11, "endet mit „\\“"), (14, "„freigabe“ und „share“"),
                        (15, "nicht ersetzt"), (16, "„benutzer“"), (16, "„user“"),
                        (17, "„laufwek“"), (17, "„laufwerk“"), (18, "beginnt mit „/“"),
                        (19, "[default] (klein geschrieben)"), (19, "kein Buchstabe"),
                        (22, "steht schon in [default]"), (25, "nennt keine Freigabe"),
                        (25, "eingebauten Freigaben")],
              actions=[("Default", "skip-defaults"), ("Daten-Online", "skip-linux"),
                       ("A", "connect"), ("default", "connect"), ("B", "connect"),
                       ("C", "connect")]),
    CheckCase("no share section: the built-in shares", DEFAULTS, code=3,
              findings=[(0, "keinen Laufwerks-Abschnitt")],
              actions=[("Default", "skip-defaults")]),
    CheckCase("saved in the ANSI code page",
              ("[Default]\nUser = Jürgen\nPassword = grün\n[T]\nlaufwerk = t:\nfreigabe = tausch\n")
              .encode("cp1252"), code=0, encoding="ANSI-Codepage 1252 in Zeilen 2, 3",
              actions=[("Default", "skip-defaults"), ("T", "connect")], secrets=["grün"]),
    CheckCase("byte-order mark and CR LF",
              b"\xef\xbb\xbf" + (DEFAULTS + "[T]\nlaufwerk = t:\nfreigabe = tausch\n")
              .replace("\n", "\r\n").encode(), code=0, encoding="UTF-8 mit BOM",
              line_ends="CR LF", actions=[("Default", "skip-defaults"), ("T", "connect")]),
    CheckCase("a file that cannot be read ends with 1, its password line masked",
              "[Default]\nPasswort Sup3rGeheim\n", code=1, secrets=["Sup3rGeheim"]),
    CheckCase("-netz: a server that does not resolve",
              DEFAULTS + "[T]\nlaufwerk = t:\nfreigabe = tausch\nserver = weg\n", code=4,
              netz=True, findings=[(0, "„weg“ ist nicht auflösbar")],
              actions=[("Default", "skip-defaults"), ("T", "connect")]),
    CheckCase("-netz: every server resolves",
              DEFAULTS + "[T]\nlaufwerk = t:\nfreigabe = tausch\nserver = srv03\n", code=0,
              netz=True, actions=[("Default", "skip-defaults"), ("T", "connect")]),
]
